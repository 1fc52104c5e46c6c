#!/bin/sh
# End to end: the real program as a screen reader sees it, through a real
# AT-SPI bus. Starts its own Xvfb, a private session bus, the accessibility
# bus with its registry and a private PulseAudio server with a null sink;
# then atspi_check.py reads the tree (roles, names, values), moves the
# sliders and presses Start, Pauza, the speaker and the close icon through
# the bus alone, as a screen reader would.
#
#   test_accessibility.sh KVARLET [--dump]
#
# With --dump the tree is printed as well. The program runs in the Czech
# locale (program_locale.sh): its captions must read "0 km/h" there too.
# KVARLET_TEST_SCREEN sets the screen (1280x1024): at 640x480 the main
# window is drawn scaled through a view, and must read the same.
set -eu

[ $# -ge 1 ] || { echo "usage: $0 KVARLET [--dump]" >&2; exit 2; }
kvarlet=$1
dump=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/program_locale.sh"
. "$here/processes.sh"
dir=$(mktemp -d)
xvfb="" bus="" launcher="" registry="" app=""

cleanup() {
    stop "$app" "$registry" "$launcher"
    "$here/pulse_null_sink.sh" stop "$dir/pulse" >/dev/null 2>&1 || true
    stop "$bus" "$xvfb"
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A real X server, whatever the caller chose (ctest may set offscreen).
unset QT_QPA_PLATFORM WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS
export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/xdg" XDG_CONFIG_HOME="$dir/home/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
# Debian's python with its gi bindings, not one that shadows it on PATH.
python=/usr/bin/python3
libexec=/usr/libexec

Xvfb -displayfd 3 -screen 0 "${KVARLET_TEST_SCREEN:-1280x1024}x24" -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
wait_for 100 test -s "$dir/display" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$dir/display")
export DISPLAY

# A session bus of our own; the accessibility bus is found through it.
dbus-daemon --session --fork --nopidfile --print-address=4 --print-pid=5 \
    4>"$dir/bus.address" 5>"$dir/bus.pid" >/dev/null 2>&1
wait_for 50 test -s "$dir/bus.pid" || { echo "dbus-daemon did not start" >&2; exit 1; }
bus=$(cat "$dir/bus.pid")
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/bus.address")
export DBUS_SESSION_BUS_ADDRESS

"$libexec/at-spi-bus-launcher" --launch-immediately >"$dir/launcher.log" 2>&1 &
launcher=$!
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | grep -q unix
}
wait_for 100 a11y_bus_up || { echo "the accessibility bus did not start" >&2; cat "$dir/launcher.log" >&2; exit 1; }
# Assistive technology is on, for Qt and for anything that asks the bus.
dbus-send --session --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true || true
"$libexec/at-spi2-registryd" >"$dir/registry.log" 2>&1 &
registry=$!

"$here/pulse_null_sink.sh" start "$dir/pulse" >"$dir/pulse.env"
PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$dir/pulse.env")
export PULSE_SERVER

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 env -u LC_ALL "$kvarlet" >"$dir/program.log" 2>&1 &
app=$!

echo "the program runs with LANG=$LANG"
rc=0
timeout 90 "$python" -u "$here/atspi_check.py" --pid "$app" $dump || rc=$?
if [ $rc -eq 0 ]; then
    # The last step pressed the close icon: the program ends, with code 0.
    ended_with_zero "$app" "the close icon's press action" || rc=1
    running "$app" || app=""
fi
[ $rc -eq 0 ] || { echo "--- program log"; cat "$dir/program.log"; }
exit $rc
