#!/bin/sh
# End to end: how the program ends when its session does, and that it
# appears even when the window manager loses its first requests. Each case
# starts its own Xvfb (with openbox where a window manager belongs) and the
# program, then:
#   - kills the X server (TERM or KILL) while the program is idle or
#     animating: the program ends within 5 s with status 1 and the one line
#     "kvarlet: the X display closed" on stderr, not by a signal;
#   - sends SIGTERM, SIGINT or SIGHUP while it is idle or animating: it ends
#     within 5 s by that signal (status 128 + N) and says nothing;
#   - starts it under a window manager that drops every map request for its
#     first 1.5 s and then leaves (lossy_wm): its one window still appears
#     within 6 s, covering the screen and focused, with the 800×600 main
#     window centred on black.
#
#   test_session_end.sh KVARLET LOSSY_WM
set -eu

[ $# -eq 2 ] || { echo "usage: $0 KVARLET LOSSY_WM" >&2; exit 2; }
kvarlet=$1
lossy_wm=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/program_locale.sh"
. "$here/processes.sh"
dir=$(mktemp -d)
xvfb="" wm="" app=""

end_session() { stop "$app" "$wm" "$xvfb"; app="" wm="" xvfb=""; }
trap 'end_session; rm -rf "$dir"' EXIT
trap 'exit 1' INT TERM

# A real X server, whatever the caller chose (ctest may set offscreen); no
# session bus, so that none is autolaunched for the display.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_FONT_DPI QT_SCALE_FACTOR
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_RUNTIME_DIR="$dir/xdg"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

start_server() {
    rm -f "$dir/displayfd"
    Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$dir/displayfd" 2>"$dir/xvfb.log" &
    xvfb=$!
    wait_for 150 grep -q . "$dir/displayfd" || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=":$(cat "$dir/displayfd")"
    wait_for 150 xdpyinfo || { echo "Xvfb does not answer" >&2; exit 1; }
}

start_openbox() {
    openbox >"$dir/openbox.log" 2>&1 &
    wm=$!
    wait_for 150 sh -c 'timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' \
        || { echo "openbox does not manage the screen" >&2; exit 1; }
}

start_program() {
    # A background job of a shell without job control starts with SIGINT
    # ignored, which the program rightly keeps; a session's programs do not.
    env -u LC_ALL --default-signal=INT,QUIT "$kvarlet" >"$dir/out" 2>"$dir/err" &
    app=$!
}

# The id of the program's window (its only one: the backdrop, with the main
# window drawn inside), once it is visible.
main_window() {
    ids=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null) || return 1
    [ "$(echo "$ids" | wc -l)" -eq 1 ] && echo "$ids"
}

# The main window's client area, centred on the 1280×1024 screen.
MX=240 MY=212

# Whether the screen shows the main window centred on black: its plain
# face (RGB 247,247,239) just inside two opposite corners, black just
# outside them.
shows_main_centred() {
    import -window root "$dir/screen.png" || return 1
    got=$(convert "$dir/screen.png" -alpha off -format \
        "%[pixel:p{$((MX + 1)),$((MY + 1))}] %[pixel:p{$((MX + 798)),$((MY + 598))}] %[pixel:p{$((MX - 1)),$((MY - 1))}] %[pixel:p{$((MX + 800)),$((MY + 600))}]" info:)
    [ "$got" = "srgb(247,247,239) srgb(247,247,239) srgb(0,0,0) srgb(0,0,0)" ] || { echo "screen pixels: $got"; return 1; }
}

# Sets v0 with the keyboard (the focus starts on its slider) and presses Start.
animate() {
    xdotool key --delay 30 Right Right Right Right Right
    xdotool mousemove --sync $((MX + 728)) $((MY + 508)) click 1
    sleep 0.5
}

# Waits up to 5 s for the program to end; sets rc (999 for a hang, then killed).
wait_end() {
    if wait_for 50 sh -c "! kill -0 $app"; then :; fi
    if running "$app"; then
        kill -KILL "$app" 2>/dev/null || true
        wait "$app" 2>/dev/null || true
        rc=999
    else
        rc=0
        wait "$app" || rc=$?
    fi
    app=""
}

passed=0
failed=0
check() { # NAME CONDITION-TEXT: counts the case from $ok
    if [ "$ok" = yes ]; then
        passed=$((passed + 1))
        echo "ok: $1"
    else
        failed=$((failed + 1))
        echo "FAILED: $1: $2"
        sed 's/^/  stderr: /' "$dir/err"
    fi
}

# session_in CASE STATE: a new session with the program in STATE (idle or
# animating); fails, counting CASE as failed, where its window never came.
session_in() {
    start_server
    start_openbox
    start_program
    if ! wait_for 150 main_window; then
        ok=no; check "$1" "the main window did not appear"; end_session; return 1
    fi
    [ "$2" != animating ] || animate
}

# display_goes STATE SIGNAL: the X server is killed with SIGNAL.
display_goes() {
    session_in "X server $2 while $1" "$1" || return 0
    kill "-$2" "$xvfb"
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
    wait_end
    ok=no
    if [ "$rc" -eq 1 ] && [ "$(wc -l <"$dir/err")" -eq 1 ] && grep -qx 'kvarlet: the X display closed' "$dir/err"; then
        ok=yes
    fi
    check "X server $2 while $1" "status $rc (want 1), $(wc -l <"$dir/err") lines on stderr (want the one line)"
    end_session
}

# signalled STATE SIGNAL NUMBER: the program gets SIGNAL.
signalled() {
    session_in "$2 while $1" "$1" || return 0
    kill "-$2" "$app"
    wait_end
    ok=no
    if [ "$rc" -eq $((128 + $3)) ] && [ ! -s "$dir/err" ]; then ok=yes; fi
    check "$2 while $1" "status $rc (want $((128 + $3))), $(wc -l <"$dir/err") lines on stderr (want none)"
    end_session
}

display_goes idle TERM
display_goes animating KILL
display_goes animating TERM
signalled idle TERM 15
signalled animating INT 2
signalled animating HUP 1

# A window manager that loses the first requests.
start_server
"$lossy_wm" 1500 >"$dir/lossy.log" 2>&1 &
wm=$!
wait_for 50 grep -q ready "$dir/lossy.log" || { echo "lossy_wm did not start" >&2; exit 1; }
start_program
ok=no
problem="the program's window did not appear within 6 s"
if wait_for 60 main_window; then
    id=$(main_window)
    covers() {
        eval "$(xdotool getwindowgeometry --shell "$id")"
        [ "$X,$Y,$WIDTH,$HEIGHT" = 0,0,1280,1024 ]
    }
    wait_for 30 covers || true
    eval "$(xdotool getwindowgeometry --shell "$id")"
    problem="the window is ${WIDTH}x$HEIGHT at ($X, $Y), focus on $(xdotool getwindowfocus)"
    if covers && wait_for 30 sh -c "[ \"\$(timeout 5 xdotool getwindowfocus)\" = $id ]"; then
        wait_for 30 shows_main_centred || true
        if shows_main_centred >"$dir/pixels"; then ok=yes; else problem="$problem; $(cat "$dir/pixels")"; fi
    fi
fi
grep -q 'lost [1-9]' "$dir/lossy.log" || { ok=no; problem="$problem; lossy_wm dropped no request"; }
check "map requests lost while the window manager starts" "$problem"
end_session

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
