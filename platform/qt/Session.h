// How the program ends when its session does: the X display going away
// (a logout, a display server restart), a termination signal (SIGTERM,
// SIGINT, SIGHUP), or a window system that cannot be brought up at all.
// Each ends the process promptly, with one line on stderr where the user
// must learn something, and never by a crash or behind a black screen.
#pragma once

namespace platform {

// Before the application object exists: Qt's own messages pass through the
// layer from here on, so a window system that fails at start-up ends the
// program with a clear line instead of Qt's abort; and memory that runs out
// ends it with a line too (Qt cannot go on after a failed allocation, nor
// could an exception box be shown).
void GuardStartUp();

// Before anything of the window system opens a file: where the limit on
// open files (ulimit -n) leaves too few for start-up, ends the program with
// a line that says so.
void CheckDescriptorsForStartUp();

// Ends the process at once with status 1, after writing the line (which
// ends in a newline) to stderr: for what the program cannot go on from.
[[noreturn]] void EndWithMessage(const char* line);

// Once the application object exists: watches for the signals and for the
// window system ending the process from inside Qt.
void WatchSession();

// Tells the watch that a window of the program's has been drawn: failures
// before that point are failures to start, and Qt's messages held until
// then are passed on.
void WindowsDrawn();

// Tells that one of the program's windows has been active, and asks it.
void ProgramActivated();
bool ProgramHasBeenActive();

// The program's own objects are gone: whatever exits from here on is the
// ordinary end. With a termination signal pending, the process then ends
// by that signal's default action, so its parent sees the usual status.
void ProgramEnded();

} // namespace platform
