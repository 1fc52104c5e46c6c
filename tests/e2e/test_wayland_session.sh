#!/bin/sh
# End to end in a GNOME Wayland session: mutter as the Wayland compositor,
# with Xwayland and Qt's Wayland plugin installed, WAYLAND_DISPLAY, DISPLAY
# and XDG_SESSION_TYPE=wayland set and QT_QPA_PLATFORM not. Qt alone would
# choose its Wayland plugin there; the program runs on X11 through Xwayland
# instead.
#
#   test_wayland_session.sh KVARLET [SCREENSHOT_DIR]
#
# mutter runs nested in an Xvfb of its own: that outer screen is what the
# user sees (screenshots come from it) and where the mouse is, so a click
# goes through mutter as a user's would. Checks: the program's one window
# (the black backdrop, the main window drawn inside it) is an Xwayland
# client and it loaded Qt's xcb plugin; the window is full screen, in front
# and active, and the screen shows the 800×600 main window centred on black;
# after clicks on the black it stays so. Screenshots are left in
# SCREENSHOT_DIR (default: the working directory).
#
# Exit 77 (skipped) only when mutter itself does not start.
set -eu

[ $# -ge 1 ] || { echo "usage: $0 KVARLET [SCREENSHOT_DIR]" >&2; exit 2; }
kvarlet=$1
shots=${2:-.}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/processes.sh"
dir=$(mktemp -d)
xvfb="" bus="" mutter="" holder="" app="" spy=""

# mutter's Xwayland leaves the lock files and sockets of its displays (a
# public and a private one) behind when mutter is stopped. Each lock file
# holds mutter's pid (not the X server's): those of ours, once it has ended.
remove_mutter_displays() {
    [ -n "$mutter" ] && ! running "$mutter" || return 0
    for lock in /tmp/.X*-lock; do
        [ -f "$lock" ] && [ "$(tr -d ' \n' <"$lock" 2>/dev/null)" = "$mutter" ] || continue
        n=${lock#/tmp/.X}
        rm -f "$lock" "/tmp/.X11-unix/X${n%-lock}"
    done
}
cleanup() {
    stop "$spy" "$app" "$holder" "$mutter" "$bus" "$xvfb"
    remove_mutter_displays
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

skip() {
    for out in 1 2; do
        echo "SKIPPED: $*" >&$out
        echo "SKIPPED: the Wayland session could not be set up; nothing of the program was tested" >&$out
    done
    exit 77
}

for tool in mutter Xwayland Xvfb dbus-daemon xdotool xwininfo xprop import convert compare; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/install-deps.sh test)" >&2; exit 1; }
done
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 \
    || { echo "FAILED: Qt's Wayland plugin is missing (qt6-wayland); without it this session proves nothing" >&2; exit 1; }

unset QT_QPA_PLATFORM WAYLAND_DISPLAY DISPLAY XAUTHORITY AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS
export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/xdg" XDG_CONFIG_HOME="$dir/home/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# mutter's settings at their defaults, without a dconf service.
export GSETTINGS_BACKEND=memory

# The screen: 1280×1024, so the main window centred is at (240, 212).
W=1280 H=1024 MX=240 MY=212 MW=800 MH=600
Xvfb -displayfd 3 -screen 0 ${W}x${H}x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
wait_for 100 test -s "$dir/display" || skip "Xvfb did not start"
screen=:$(cat "$dir/display")

dbus-daemon --session --fork --nopidfile --print-address=4 --print-pid=5 \
    4>"$dir/bus.address" 5>"$dir/bus.pid" >/dev/null 2>&1
wait_for 50 test -s "$dir/bus.pid" || skip "dbus-daemon did not start"
bus=$(cat "$dir/bus.pid")
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/bus.address")
export DBUS_SESSION_BUS_ADDRESS

# mutter hands the session's environment (Xwayland's DISPLAY and
# XAUTHORITY, WAYLAND_DISPLAY) to the command it starts; that command just
# writes it down and waits. mutter ends when it ends.
DISPLAY=$screen MUTTER_DEBUG_DUMMY_MODE_SPECS=${W}x$H \
    mutter --nested --wayland --wayland-display=kvarlet-wayland -- \
    sh -c 'echo $$ >"$1.pid"; env >"$1.tmp" && mv "$1.tmp" "$1"; exec sleep 600' sh "$dir/session.env" \
    >"$dir/mutter.log" 2>&1 &
mutter=$!
session_up_or_gone() { [ -s "$dir/session.env" ] || ! running "$mutter"; }
wait_for 200 session_up_or_gone || true
if [ ! -s "$dir/session.env" ]; then
    echo "--- mutter's log" >&2
    tail -n 20 "$dir/mutter.log" >&2
    skip "mutter did not start its Wayland session with Xwayland (it ended, or 20 s passed)"
fi
holder=$(cat "$dir/session.env.pid")
session_var() { sed -n "s/^$1=//p" "$dir/session.env"; }
wayland=$(session_var WAYLAND_DISPLAY)
xwayland=$(session_var DISPLAY)
xauthority=$(session_var XAUTHORITY)
[ -n "$wayland" ] && [ -n "$xwayland" ] || skip "mutter's session has no WAYLAND_DISPLAY or DISPLAY"
[ -S "$XDG_RUNTIME_DIR/$wayland" ] || skip "no Wayland socket $XDG_RUNTIME_DIR/$wayland"
echo "session: mutter nested in Xvfb $screen, WAYLAND_DISPLAY=$wayland, Xwayland DISPLAY=$xwayland"

# Tools on Xwayland (as an X11 client sees the session) and on the screen.
onx() { DISPLAY=$xwayland XAUTHORITY=$xauthority "$@"; }
onscreen() { DISPLAY=$screen XAUTHORITY= "$@"; }

# The program as a Wayland session starts it; the users' locale when the
# tests have one.
set -- env WAYLAND_DISPLAY="$wayland" DISPLAY="$xwayland" XAUTHORITY="$xauthority" XDG_SESSION_TYPE=wayland
if [ -n "${LOCPATH:-}" ]; then set -- "$@" LOCPATH="$LOCPATH" LANG=cs_CZ.UTF-8; fi
"$@" "$kvarlet" >"$dir/program.log" 2>&1 &
app=$!

passed=0
failed=0
check() { # NAME COMMAND...
    name=$1
    shift
    if "$@"; then
        passed=$((passed + 1)); echo "ok: $name"
    else
        failed=$((failed + 1)); echo "FAILED: $name"
    fi
}

# --- the platform ---
# The program's X11 windows on Xwayland, by their class; none on the Wayland
# platform, whose windows are Wayland surfaces.
x11_windows() { onx xdotool search --onlyvisible --class Kvarlet 2>/dev/null; }
one_window() { [ "$(x11_windows | wc -l)" -eq 1 ]; }
wait_for 150 one_window || true
plugins() { grep -o 'libq[a-z-]*\.so' "/proc/$app/maps" 2>/dev/null | sort -u | tr '\n' ' '; }
loaded=$(plugins)
echo "Qt platform plugins mapped: ${loaded:-none}"
check "the program runs on Qt's xcb plugin, not its Wayland one" \
    eval 'case " $loaded " in *" libqxcb.so "*) case $loaded in *wayland*) false ;; esac ;; *) false ;; esac'
check "its one window is an X11 client of Xwayland" one_window

# Each window of the program: ID X Y WIDTH HEIGHT, as xwininfo has it.
geometry() {
    onx xwininfo -id "$1" | awk -v id="$1" '
        /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
        END {print id, x, y, w, h}'
}
window=""
for id in $(x11_windows); do
    set -- $(geometry "$id")
    echo "window $1: ${4}x$5 at ($2, $3)"
    window=$id
done
one_window || window=""

# The active window and the top of the stack, as the X11 window manager
# (mutter) tells its clients.
active() { onx xdotool getactivewindow 2>/dev/null; }
top() { onx xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*[ ,]//'; }
is_id() { [ -n "$2" ] && [ $(($1)) -eq $(($2)) ]; }
in_front_and_active() { [ -n "$window" ] && is_id "$window" "$(top)" && is_id "$window" "$(active)"; }
# Holds for a whole second: the window manager may still be busy.
steady() {
    k=0
    while [ $k -lt 10 ]; do "$@" || return 1; sleep 0.1; k=$((k + 1)); done
}
wait_steady() { # up to 15 s
    deadline=$(($(date +%s) + 15))
    until steady "$@"; do [ "$(date +%s)" -lt $deadline ] || return 1; sleep 0.1; done
}

# What the screen shows: the main window's corners (its plain face,
# RGB 247,247,239) at the centred place, black just outside them, the
# black backdrop at (100, 100) (the pointer rests at (20, 20)); and, when
# the window is found on Xwayland, the whole 800×600 area equal to the
# window's own pixels there.
shot() { onscreen import -window root "PNG24:$1"; }
pixels() { # FILE X,Y...: the colours at those points as R,G,B, one a line
    f=$1
    shift
    fmt=""
    for p in "$@"; do
        for c in r g b; do fmt="$fmt%[fx:int(255*p{$p}.$c+0.5)],"; done
        fmt="${fmt%,}\n"
    done
    convert "$f" -alpha off -format "$fmt" info: 2>/dev/null
}
face="247,247,239" black="0,0,0"
screen_shows_main() { # FILE
    l=$((MX + 1)) t=$((MY + 1)) r=$((MX + MW - 2)) b=$((MY + MH - 2))
    want=$(printf '%s\n' "$face" "$face" "$face" "$face" "$black" "$black" "$black")
    got=$(pixels "$1" "$l,$t" "$r,$t" "$l,$b" "$r,$b" "$((MX - 1)),$((MY - 1))" "$((MX + MW)),$((MY + MH))" "100,100")
    [ "$got" = "$want" ] || { echo "  screen pixels: $(echo $got)"; return 1; }
    [ -n "$window" ] || return 0
    onx import -window "$window" "$dir/window.png" || return 1
    convert "$dir/window.png" -crop ${MW}x$MH+$MX+$MY +repage "$dir/main.png"
    convert "$1" -crop ${MW}x$MH+$MX+$MY +repage "$dir/area.png"
    diff=$(compare -alpha off -metric AE "$dir/main.png" "$dir/area.png" null: 2>&1 || true)
    [ "$diff" = 0 ] || { echo "  $diff pixels of the centred area differ from the main window's own"; return 1; }
}

full_screen() {
    [ -n "$window" ] && [ "$(geometry "$window" | cut -d" " -f2-)" = "0 0 $W $H" ] \
        && onx xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}
check "the window is full screen" wait_for 100 full_screen
check "the window is in front and active" wait_steady in_front_and_active
shot "$shots/wayland_session_start.png"
check "the screen shows the main window at the centre on the black backdrop" \
    screen_shows_main "$shots/wayland_session_start.png"

# --- clicks on the black backdrop, through mutter ---
# Each click leaves the window in front and active, and no other window is
# made active meanwhile. A few rounds, as a user clicks beside the main
# window now and then; the active window is recorded meanwhile.
click_keeps_active() { # N
    DISPLAY=$xwayland XAUTHORITY=$xauthority command xprop -root -spy _NET_ACTIVE_WINDOW >"$dir/active.log" 2>/dev/null &
    spy=$!
    sleep 0.3
    onscreen xdotool mousemove --sync $((18 + $1)) 20 click 1
    sleep 0.5
    ok=0
    [ -n "$window" ] || { stop "$spy"; spy=""; echo "  no X11 window of the program to check"; return 1; }
    wait_steady in_front_and_active || ok=1
    stop "$spy"
    spy=""
    for id in $(sed -n 's/.*# //p' "$dir/active.log"); do is_id "$window" "$id" || ok=1; done
    [ $ok -eq 0 ] || echo "  active window meanwhile: $(sed -n 's/.*# //p' "$dir/active.log" | tr '\n' ' ')" \
        "(the program's $(printf 0x%x "$window")); now in front: $(top)"
    return $ok
}
for round in 1 2 3; do
    check "click $round on the black: the window stays in front and active" click_keeps_active $round
done
shot "$shots/wayland_session_click.png"
check "the screen shows the main window again after the clicks" \
    screen_shows_main "$shots/wayland_session_click.png"

kill -0 "$app" 2>/dev/null || { failed=$((failed + 1)); echo "FAILED: the program has ended"; }
[ "$failed" -eq 0 ] || { echo "--- program log"; cat "$dir/program.log"; }
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
