// Exceptions, strings and number formatting of the component layer.
#pragma once

#include <exception>
#include <string>

// Text is UTF-8 throughout the layer; it becomes a QString only at Qt's edge.
using String = std::string;

// The base of every error the layer raises. Code catches Exception& and
// shows Message; anything else that escapes is shown with an empty text.
class Exception : public std::exception {
public:
    explicit Exception(String message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    String Message;
};

// A picture, sound or other binary resource that cannot be read.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A form description that cannot be read or applied.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// "%1.0f km/h"-style formatting: only the "%<w>.<p>f" conversion with
// literal text around it is supported, which is all the program uses.
// Rounds halves away from zero and never writes "-0". Both write a decimal
// point under every locale.
String Format(const String& pattern, double value);

// General format with 15 significant digits, as the axis numbers need.
String FloatToStr(double value);
