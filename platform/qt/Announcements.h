// The route of a short message to the screen reader: said at once, about a
// window, without moving the focus (see Announcements.cpp for how).
#pragma once

#include <QString>

class QWidget;

namespace platform::accessibility {

// Has the screen reader say the message now; the window is the one the
// message is about.
void Say(QWidget* window, const QString& message);

} // namespace platform::accessibility
