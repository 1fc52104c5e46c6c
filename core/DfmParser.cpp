/*
 * Turns the text of a form description into a tree of objects, properties and values in one
 * forward pass. Document reads the root object; Object calls itself for children and Value for
 * each property, and these use the small scanning helpers. All of them share the position pos_ and
 * the line counter line_, which have to move together whenever a newline is passed. The first
 * problem throws EReadError and no partial tree is returned.
 */
#include "core/DfmParser.h"

#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace core {
namespace {

// std::from_chars of a double. Where the standard library has none
// (Emscripten's libc++), strtod: that C library (musl) keeps '.' as the
// decimal point in every locale it accepts, so the user's locale cannot
// change what it reads. It would also take hexadecimal, which from_chars
// does not. Nowhere else is this branch compiled.
std::from_chars_result DoubleFromChars(const char* first, const char* last, double& value)
{
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    // strtod needs a terminated string, and the range given here points into the middle of the
    // description, hence the copy.
    const std::string text(first, last);
    // Refuses what strtod would accept but from_chars does not, such as leading blanks or a plus
    // sign.
    if (text.empty() || text.find_first_of("xX \t\n") != std::string::npos || text[0] == '+')
        return {first, std::errc::invalid_argument};
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
    // be mistaken for a new one.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return {first, std::errc::invalid_argument};
    if (errno == ERANGE)
        return {first + (end - text.c_str()), std::errc::result_out_of_range};
    value = v;
    return {first + (end - text.c_str()), std::errc()};
#endif
}

// Expects a valid code point; StringValue rejects surrogates and values above 0x10FFFF beforehand.
// For example 382 (0x17E) takes the two-byte form: 0xC0 | 5 gives C5, and 0x80 | 0x3E gives BE.
void AppendUtf8(String& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Serves for a single parse, as nothing resets its position. It holds a view of the text and a
// reference to the source name, so both must outlive it. pos_ never exceeds s_.size(), which the
// substr calls rely on.
class Parser {
public:
    Parser(std::string_view text, const String& source) : s_(text), source_(source) {}

    DfmObject Document()
    {
        SkipSpace();
        DfmObject root = Object();
        SkipSpace();
        if (pos_ < s_.size())
            Fail("unexpected text after the final 'end'");
        return root;
    }

private:
    // Reports the line the scan has reached, which can lie well below the cause: a missing 'end'
    // is noticed only at the end of the text.
    [[noreturn]] void Fail(const String& problem) const
    {
        throw EReadError(source_ + ", line " + std::to_string(line_) + ": " + problem);
    }

    // Treats // comments as space. The newline that ends a comment is left for the next turn of
    // the loop, so it is counted like any other.
    void SkipSpace()
    {
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == '\n') { ++line_; ++pos_; }
            else if (c == ' ' || c == '\t' || c == '\r') ++pos_;
            else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
            } else break;
        }
    }

    // ASCII only, whatever the locale: the C library's isalpha() takes the
    // letters above 127 of an 8-bit locale too.
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IdentChar(char c) { return IdentStart(c) || IsDigit(c); }

    String Identifier(bool dotted)
    {
        SkipSpace();
        if (pos_ >= s_.size() || !IdentStart(s_[pos_]))
            Fail(pos_ >= s_.size() ? "unexpected end of the description" : "identifier expected");
        const size_t start = pos_;
        // A dot is taken only when a name follows it, so "Font.Name" is one identifier while a
        // trailing dot stays unread.
        while (pos_ < s_.size() && (IdentChar(s_[pos_]) || (dotted && s_[pos_] == '.' && pos_ + 1 < s_.size() && IdentStart(s_[pos_ + 1]))))
            ++pos_;
        return String(s_.substr(start, pos_ - start));
    }

    void Expect(char c)
    {
        SkipSpace();
        if (pos_ >= s_.size() || s_[pos_] != c)
            Fail(String("'") + c + "' expected");
        ++pos_;
    }

    // Looks ahead without consuming the word; the caller advances past it. The character after it
    // must not continue an identifier, so a property called "endpoint" is not taken for "end".
    bool PeekWord(std::string_view word)
    {
        SkipSpace();
        if (s_.substr(pos_, word.size()) != word) return false;
        const size_t after = pos_ + word.size();
        return after >= s_.size() || !IdentChar(s_[after]);
    }

    DfmObject Object()
    {
        if (!PeekWord("object"))
            Fail("'object' expected");
        DfmObject obj;
        obj.line = line_;
        // Steps over the six letters of "object", which PeekWord left in place.
        pos_ += 6;
        obj.name = Identifier(false);
        Expect(':');
        obj.className = Identifier(false);
        for (;;) {
            SkipSpace();
            if (pos_ >= s_.size())
                Fail("'end' expected for object " + obj.name);
            if (PeekWord("end")) { pos_ += 3; return obj; }
            if (PeekWord("object")) {
                // A bound on nesting keeps a damaged description from
                // exhausting the stack.
                if (++depth_ > kMaxDepth)
                    Fail("objects nested more than " + std::to_string(kMaxDepth) + " deep");
                obj.children.push_back(Object());
                --depth_;
                continue;
            }
            // Tested before the property branch, which would otherwise read these words as
            // property names and complain about a missing '='.
            if (PeekWord("inherited") || PeekWord("inline"))
                Fail("inherited and inline objects are not supported");
            DfmProperty p;
            p.line = line_;
            p.name = Identifier(true);
            Expect('=');
            p.value = Value();
            obj.properties.push_back(std::move(p));
        }
    }

    DfmValue Value()
    {
        SkipSpace();
        DfmValue v;
        v.line = line_;
        if (pos_ >= s_.size())
            Fail("value expected");
        const char c = s_[pos_];
        if (c == '\'' || c == '#') {
            v.kind = DfmValue::Kind::String;
            v.text = StringValue();
        } else if (c == '[') {
            v.kind = DfmValue::Kind::Set;
            ++pos_;
            SkipSpace();
            // The empty set needs its own exit because the loop below demands an identifier first.
            // For the same reason "[a,]" is an error.
            if (pos_ < s_.size() && s_[pos_] == ']') { ++pos_; return v; }
            for (;;) {
                v.items.push_back(Identifier(false));
                SkipSpace();
                if (pos_ < s_.size() && s_[pos_] == ',') { ++pos_; continue; }
                Expect(']');
                break;
            }
        } else if (c == '{') {
            v.kind = DfmValue::Kind::Binary;
            ++pos_;
            // Holds the first digit of a pair, or -1 when none is pending. It survives blanks and
            // newlines, so a pair may be split across lines. "4D" gives 4 * 16 + 13 = 77.
            int nibble = -1;
            for (;;) {
                if (pos_ >= s_.size()) Fail("'}' expected");
                const char h = s_[pos_++];
                if (h == '}') break;
                // This loop does not go through SkipSpace, so it must count lines itself; a //
                // comment is not allowed here either.
                if (h == '\n') { ++line_; continue; }
                if (h == ' ' || h == '\r' || h == '\t') continue;
                int d;
                if (h >= '0' && h <= '9') d = h - '0';
                else if (h >= 'A' && h <= 'F') d = h - 'A' + 10;
                else if (h >= 'a' && h <= 'f') d = h - 'a' + 10;
                else Fail("hexadecimal digit expected in binary data");
                if (nibble < 0) nibble = d;
                else { v.data.push_back(static_cast<std::uint8_t>(nibble * 16 + d)); nibble = -1; }
            }
            if (nibble >= 0) Fail("odd number of hexadecimal digits in binary data");
        } else if (c == '-' || c == '+' || IsDigit(c)) {
            size_t end = pos_ + 1;
            bool real = false;
            // The token runs over letters too, so "12x" is one bad number.
            while (end < s_.size() && (IdentChar(s_[end]) || s_[end] == '.'
                                       || ((s_[end] == '-' || s_[end] == '+') && (s_[end - 1] == 'e' || s_[end - 1] == 'E')))) {
                // A point or an exponent makes the number a Float; without one it is an Integer. A
                // sign inside the token is accepted only straight after an e, as in "1e-5".
                if (s_[end] == '.' || s_[end] == 'e' || s_[end] == 'E') real = true;
                ++end;
            }
            std::string_view tok = s_.substr(pos_, end - pos_);
            // from_chars accepts a minus sign but no plus, so the plus is dropped here. The error
            // text below still quotes the token as written.
            if (tok.front() == '+') tok.remove_prefix(1);
            const char* first = tok.data();
            const char* last = tok.data() + tok.size();
            std::from_chars_result r;
            if (real) { v.kind = DfmValue::Kind::Float; r = DoubleFromChars(first, last, v.real); }
            else { v.kind = DfmValue::Kind::Integer; r = std::from_chars(first, last, v.integer); }
            // The whole token must be used up. An integer too large for 64 bits also ends here,
            // through the error code.
            if (r.ec != std::errc() || r.ptr != last)
                Fail("invalid number '" + String(s_.substr(pos_, end - pos_)) + "'");
            pos_ = end;
        } else if (IdentStart(c)) {
            v.kind = DfmValue::Kind::Identifier;
            v.text = Identifier(true);
        } else if (c == '<' || c == '(') {
            Fail("collections and lists are not supported");
        } else {
            Fail(String("unexpected character '") + c + "'");
        }
        return v;
    }

    // 'text'#382'more' pieces, and '+' to continue on the next line.
    String StringValue()
    {
        String out;
        for (;;) {
            if (pos_ < s_.size() && s_[pos_] == '\'') {
                ++pos_;
                for (;;) {
                    if (pos_ >= s_.size() || s_[pos_] == '\n')
                        Fail("unterminated string");
                    if (s_[pos_] == '\'') {
                        // Two quotes in a row stand for one: 'it''s' reads as it's.
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') { out += '\''; pos_ += 2; continue; }
                        ++pos_;
                        break;
                    }
                    out += s_[pos_++];
                }
            } else if (pos_ < s_.size() && s_[pos_] == '#') {
                ++pos_;
                std::uint32_t cp = 0;
                const size_t start = pos_;
                // Seven digits are enough for the largest code point, 1114111, and keep cp far
                // from overflowing 32 bits.
                while (pos_ < s_.size() && IsDigit(s_[pos_]) && pos_ - start < 7)
                    cp = cp * 10 + static_cast<std::uint32_t>(s_[pos_++] - '0');
                if (pos_ == start || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                    Fail("invalid character code in string");
                AppendUtf8(out, cp);
            } else {
                break;
            }
            // A '+' joins the next piece, possibly on the next line.
            const size_t save = pos_;
            const int saveLine = line_;
            SkipSpace();
            if (pos_ < s_.size() && s_[pos_] == '+') {
                ++pos_;
                SkipSpace();
                if (pos_ >= s_.size() || (s_[pos_] != '\'' && s_[pos_] != '#'))
                    Fail("string expected after '+'");
            } else {
                // With no '+', the skipped space is given back together with its line count.
                // Pieces without '+' must therefore touch: 'a'#66 is one string, but in 'a' #66
                // the string ends after the first piece.
                pos_ = save;
                line_ = saveLine;
            }
        }
        return out;
    }

    // The root is not counted, so 32 levels of children may lie below it.
    static constexpr int kMaxDepth = 32;
    std::string_view s_;
    const String& source_;
    int depth_ = 0;
    size_t pos_ = 0;
    int line_ = 1;
};

} // namespace

DfmObject ParseDfm(std::string_view text, const String& source)
{
    return Parser(text, source).Document();
}

} // namespace core
