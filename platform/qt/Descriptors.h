// How many more files the process may open under its limit (ulimit -n).
// Qt, GLib, libxcb and libpulse each fail badly when a descriptor is refused
// midway (GLib aborts, libxcb waits for a reply that never comes, libpulse
// writes its own lines): the layer counts first, before the window system
// starts and before each sound's connection, and says so or stays silent.
#pragma once

#include <cerrno>

#include <fcntl.h>
#include <sys/resource.h>

namespace platform {

// What start-up takes at its peak, with room to spare: 7 to draw the window
// plainly, 9 with the accessibility bus (measured), and more for an input
// method or a session bus.
constexpr int kStartUpDescriptors = 16;

// The soft limit on open files; -1 for none.
inline long DescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return static_cast<long>(limit.rlim_cur);
}

// The descriptor numbers under the limit that are not in use, counted up to
// enough (a limit may be in the millions; the count stops there).
inline int FreeDescriptors(int enough)
{
    const long limit = DescriptorLimit();
    if (limit < 0)
        return enough;
    int free = 0;
    for (long fd = 0; fd < limit && free < enough; ++fd)
        if (fcntl(static_cast<int>(fd), F_GETFD) == -1 && errno == EBADF)
            ++free;
    return free;
}

} // namespace platform
