# Sourced by the stress scripts that start an X server per run
# (session_end_stress.sh, wm_start_stress.sh, ulimit_steps.sh): a fresh Xvfb
# and window manager on demand, bounded polls, the program's window as
# xdotool sees it and what the screen shows of it, and clean-up of
# everything started.
#
# The caller sets `work` (a private folder) and traps EXIT to stress_cleanup
# (plus its own clean-up). Every background job runs in a process group of
# its own (set -m), so a group is ended as a whole.

set -m
# Bash reports each job that a signal ended ("[3]+  Killed ...", "...: line
# 30: 1234 Hangup ..."); the scripts count those statuses themselves.
exec 2> >(grep --line-buffered -v -E '^\[[0-9]+\][-+ ] +[A-Z][a-z]|: line [0-9]+: +[0-9]+ [A-Z][a-z]' >&2)
# Seen a few times on a loaded machine: the script ended by SIGPIPE (status
# 141) without its EXIT trap, leaving its servers running. Caught, the signal
# ends the script through the trap (children still get the default action).
trap 'exit 141' PIPE

# The program has one top-level window, the black backdrop over the whole
# 1280x1024 screen; the 800x600 main window is drawn inside it, centred:
# client (0, 0) is screen (240, 212). The form's colour is RGB(247, 247, 239).
SCREEN_W=1280 SCREEN_H=1024
MAIN_X=240 MAIN_Y=212 MAIN_W=800 MAIN_H=600
FORM_HEX=F7F7EF

xvfb="" xvfb_display="" wm=""

stress_tools() {
    local tool
    for tool in Xvfb xdotool xprop xdpyinfo import "$@"; do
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

# The id of the process's visible window covering the whole screen.
screen_window() { # pid
    local id x y w h
    while read -r id x y w h; do
        ((x == 0 && y == 0 && w == SCREEN_W && h == SCREEN_H)) || continue
        echo "$id"
        return 0
    done < <(windows_of "$1")
    return 1
}

# What the screen shows where the main window belongs: "centred" when the
# form's colour is 3 px inside each of its corners and black 4 px outside
# two of them; "black" when all six points are black; else "other" and the
# six colours. (One grab of the root window, about 0.1 s.)
main_area() {
    local l=$((MAIN_X + 3)) t=$((MAIN_Y + 3)) r=$((MAIN_X + MAIN_W - 4)) b=$((MAIN_Y + MAIN_H - 4)) px
    px=$(import -window root -depth 8 -format "%[hex:p{$l,$t}] %[hex:p{$r,$t}] %[hex:p{$l,$b}] %[hex:p{$r,$b}] %[hex:p{$((MAIN_X - 4)),$((MAIN_Y - 4))}] %[hex:p{$((MAIN_X + MAIN_W + 3)),$((MAIN_Y + MAIN_H + 3))}]" info: 2>/dev/null)
    case $px in
    "$FORM_HEX $FORM_HEX $FORM_HEX $FORM_HEX 000000 000000") echo centred ;;
    "000000 000000 000000 000000 000000 000000") echo black ;;
    *) echo "other ${px:-(no grab)}" ;;
    esac
}

# The id of the process's full-screen window once the main window shows in
# it, centred.
main_window() { # pid
    local id
    id=$(screen_window "$1") || return 1
    [[ $(main_area) == centred ]] || return 1
    echo "$id"
}
main_window_centred() { main_window "$1" >/dev/null; }

# After X and Y, xdotool click's options (--repeat, --delay). (No --sync: it
# waits for the pointer to move, forever when it is already there.)
click_client() { xdotool mousemove $((MAIN_X + $1)) $((MAIN_Y + $2)) click "${@:3}" 1; }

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
