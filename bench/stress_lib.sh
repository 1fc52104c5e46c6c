# Sourced by the stress scripts that start an X server per run
# (session_end_stress.sh, wm_start_stress.sh, ulimit_steps.sh): a fresh Xvfb
# and window manager on demand, bounded polls, the program's windows as
# xdotool sees them, and clean-up of everything started.
#
# The caller sets `work` (a private folder) and traps EXIT to stress_cleanup
# (plus its own clean-up). Every background job runs in a process group of
# its own (set -m), so a group is ended as a whole.

set -m
# Bash reports each job that a signal ended ("[3]+  Killed ...", "...: line
# 30: 1234 Hangup ..."); the scripts count those statuses themselves.
exec 2> >(grep --line-buffered -v -E '^\[[0-9]+\][-+ ] +[A-Z][a-z]|: line [0-9]+: +[0-9]+ [A-Z][a-z]' >&2)

# The main window is 800x600, centred on the 1280x1024 screen: client (0, 0)
# is screen (240, 212).
SCREEN_W=1280 SCREEN_H=1024
MAIN_X=240 MAIN_Y=212 MAIN_W=800 MAIN_H=600

xvfb="" xvfb_display="" wm=""

stress_tools() {
    local tool
    for tool in Xvfb xdotool xprop xdpyinfo "$@"; do
        command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh bench)" >&2; exit 2; }
    done
}

# Polls "$@" every 50 ms for up to $1 tenths of a second.
poll() {
    local tenths=$1 i
    shift
    for ((i = 0; i < tenths * 2; i++)); do "$@" && return 0; sleep 0.05; done
    return 1
}

stop_group() { # pid
    [[ -n $1 ]] || return 0
    kill -TERM -- "-$1" 2>/dev/null || true
    local i
    for ((i = 0; i < 30; i++)); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# A fresh Xvfb 1280x1024x24 (display number picked by the server); sets
# DISPLAY. -noreset: otherwise the server resets whenever its last client
# leaves, and a client connecting meanwhile (the window manager, between two
# polls of the root window) is refused.
start_x() {
    rm -f "$work/display"
    Xvfb -displayfd 3 -screen 0 ${SCREEN_W}x${SCREEN_H}x24 -noreset -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    poll 100 test -s "$work/display" || { echo "Xvfb did not start" >&2; return 1; }
    xvfb_display=$(head -n 1 "$work/display")
    export DISPLAY=:$xvfb_display
    poll 50 xdpyinfo_ok || { echo "Xvfb on $DISPLAY does not answer: $(tail -n 2 "$work/xvfb.log" | tr '\n' ' ')" >&2; return 1; }
}
xdpyinfo_ok() { xdpyinfo >/dev/null 2>&1; }

# Ends the server; a server killed with SIGKILL leaves its lock and socket.
stop_x() {
    [[ -n $xvfb ]] || return 0
    stop_group "$wm"
    wm=""
    stop_group "$xvfb"
    if [[ -n $xvfb_display ]] && [[ $(tr -d ' ' 2>/dev/null <"/tmp/.X$xvfb_display-lock") == "$xvfb" ]]; then
        rm -f "/tmp/.X$xvfb_display-lock" "/tmp/.X11-unix/X$xvfb_display"
    fi
    xvfb="" xvfb_display=""
}

# Starts a window manager (openbox, fluxbox) with an empty configuration of
# its own, so that the package's defaults apply; does not wait for it.
# Fluxbox's default style sets a wallpaper with ImageMagick's `display`,
# which fails here and opens an xmessage that takes the focus: no wallpaper.
start_wm() { # name
    rm -rf "$work/wmhome"
    mkdir -p "$work/wmhome/.fluxbox"
    echo 'background: none' >"$work/wmhome/.fluxbox/overlay"
    HOME=$work/wmhome XDG_CONFIG_HOME=$work/wmhome/.config "$1" >"$work/wm.log" 2>&1 &
    wm=$!
}
wm_announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Prints "ID X Y W H" for each visible window of the process.
windows_of() { # pid
    local id g X Y WIDTH HEIGHT SCREEN WINDOW
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        g=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null) || continue
        eval "$(grep -E '^(X|Y|WIDTH|HEIGHT)=' <<<"$g")"
        echo "$id $X $Y $WIDTH $HEIGHT"
    done
}

# The id of the process's visible 800x600 window; with $2 = centred, only
# one at the screen's centre.
main_window() { # pid [centred]
    local id x y w h
    while read -r id x y w h; do
        ((w == MAIN_W && h == MAIN_H)) || continue
        [[ ${2:-} != centred ]] || ((x == MAIN_X && y == MAIN_Y)) || continue
        echo "$id"
        return 0
    done < <(windows_of "$1")
    return 1
}
main_window_centred() { main_window "$1" centred >/dev/null; }

# (No --sync: it waits for the pointer to move, forever when it is already there.)
click_client() { xdotool mousemove $((MAIN_X + $1)) $((MAIN_Y + $2)) click 1; }

screen_hash() { import -window root rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }

alive() { kill -0 "$1" 2>/dev/null; }

# The stacks of every thread of a live process, into a file.
stack_of() { # pid file
    if command -v gdb >/dev/null; then
        timeout 60 gdb -p "$1" -batch -ex 'set pagination off' -ex 'thread apply all bt' >"$2" 2>&1 || true
    else
        echo "(no gdb)" >"$2"
    fi
}

# The program's environment: the xcb platform whatever the caller set, no
# session bus (libdbus would autolaunch one per display that outlives us),
# a runtime folder of its own as a desktop session has, none of Qt's scaling.
program_env() {
    export QT_QPA_PLATFORM=xcb
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
    mkdir -p -m 700 "$work/runtime"
    export XDG_RUNTIME_DIR=$work/runtime
    unset QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING WAYLAND_DISPLAY
}

# Ends the program under test (`app`, if the caller has one running) and the X session.
stress_cleanup() {
    stop_group "${app:-}"
    stop_x
}
