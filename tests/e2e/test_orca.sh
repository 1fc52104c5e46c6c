#!/bin/sh
# End to end with the real screen reader: Orca listens on a real AT-SPI bus
# while orca_session.py drives the program with keys alone, as a blind pupil
# would, and checks what Orca spoke. Orca's speech goes to speech-dispatcher
# with its dummy output module (no synthesiser, no sound card) and every
# utterance to Orca's debug log as a "SPEECH OUTPUT" line, which is what the
# driver reads.
#
#   test_orca.sh KVARLET [--transcript FILE] [--keep-log FILE]
#   test_orca.sh --web PAGE.html [--transcript FILE] [--keep-log FILE]
#
# --web: the browser edition in Firefox ESR instead, driven by
# tests/web/orca.mjs (puppeteer-core from tests/web/node_modules);
# --transcript writes the keys pressed and what Orca said, as Markdown;
# --keep-log copies Orca's whole debug log, and the program's log beside it
# (FILE.program). Everything started here runs
# in its own process group, on its own display and buses, and is ended on
# every way out.
set -eu

[ $# -ge 1 ] || { echo "usage: $0 KVARLET|--web PAGE.html [--transcript FILE] [--keep-log FILE]" >&2; exit 2; }
web=""
if [ "$1" = --web ]; then
    web=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
    shift
    # The page does not depend on the locale; Orca speaks in C.UTF-8's words.
    KVARLET_TEST_LANG=${KVARLET_TEST_LANG:-C.UTF-8}
fi
kvarlet=$1
shift
transcript="" keep_log=""
while [ $# -gt 0 ]; do
    case $1 in
        --transcript) transcript=$2; shift 2 ;;
        --keep-log) keep_log=$2; shift 2 ;;
        *) echo "$0: unknown option $1" >&2; exit 2 ;;
    esac
done
here=$(cd "$(dirname "$0")" && pwd)
. "$here/program_locale.sh"
. "$here/processes.sh"
dir=$(mktemp -d)
xvfb="" bus="" launcher="" registry="" wm="" speechd="" orca="" app=""

cleanup() {
    stop_group "$app" "$orca" "$speechd" "$wm" "$registry" "$launcher"
    "$here/pulse_null_sink.sh" stop "$dir/pulse" >/dev/null 2>&1 || true
    stop_group "$bus" "$xvfb"
    if [ -n "$keep_log" ]; then
        cp "$dir/orca.log" "$keep_log" 2>/dev/null || true
        cp "$dir/program.log" "$keep_log.program" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A real X server, whatever the caller chose (ctest may set offscreen).
unset QT_QPA_PLATFORM WAYLAND_DISPLAY AT_SPI_BUS_ADDRESS SPEECHD_ADDRESS
export HOME="$dir/home" XDG_RUNTIME_DIR="$dir/xdg" XDG_CONFIG_HOME="$dir/home/.config" \
    XDG_DATA_HOME="$dir/home/.local/share" XDG_CACHE_HOME="$dir/home/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/orca" && chmod 700 "$XDG_RUNTIME_DIR"
# Debian's python with its gi bindings, not one that shadows it on PATH.
python=/usr/bin/python3
libexec=/usr/libexec

# setsid: each daemon leads a process group of its own, children included.
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
wait_for 100 test -s "$dir/display" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$dir/display")
export DISPLAY

setsid dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$dir/bus.address" >/dev/null 2>&1 &
bus=$!
wait_for 50 test -s "$dir/bus.address" || { echo "dbus-daemon did not start" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/bus.address")
export DBUS_SESSION_BUS_ADDRESS

setsid "$libexec/at-spi-bus-launcher" --launch-immediately >"$dir/launcher.log" 2>&1 &
launcher=$!
a11y_bus_up() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress | grep -q unix
}
wait_for 100 a11y_bus_up || { echo "the accessibility bus did not start" >&2; cat "$dir/launcher.log" >&2; exit 1; }
dbus-send --session --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true || true
setsid "$libexec/at-spi2-registryd" >"$dir/registry.log" 2>&1 &
registry=$!

# A window manager gives the program's window the activation a desktop
# gives it; Orca follows the active window.
setsid openbox --sm-disable --config-file /dev/null >"$dir/wm.log" 2>&1 &
wm=$!

"$here/pulse_null_sink.sh" start "$dir/pulse" >"$dir/pulse.env"
PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$dir/pulse.env")
export PULSE_SERVER

# speech-dispatcher on a socket of our own, with only the dummy module.
mkdir -p "$dir/speechd/modules" "$dir/speechd-log"
cat >"$dir/speechd/speechd.conf" <<'EOF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "pulse"
LogLevel 3
EOF
SPEECHD_ADDRESS="unix_socket:$dir/speechd.sock"
export SPEECHD_ADDRESS
setsid speech-dispatcher --run-single --timeout 0 --communication-method unix_socket \
    --socket-path "$dir/speechd.sock" --config-dir "$dir/speechd" --log-dir "$dir/speechd-log" \
    >"$dir/speechd.log" 2>&1 &
speechd=$!
wait_for 100 test -S "$dir/speechd.sock" || { echo "speech-dispatcher did not start" >&2; cat "$dir/speechd.log" >&2; exit 1; }

# Orca's own start-up hook: its debug log at the level that lists each
# utterance, written line by line so the driver reads it as it is spoken.
cat >"$XDG_DATA_HOME/orca/orca-customizations.py" <<EOF
from orca import debug, settings
debug.debugLevel = debug.LEVEL_INFO
debug.debugFile = open("$dir/orca.log", "w", buffering=1)
# No braille display here; trying one on every start only fills the log.
settings.enableBraille = False
EOF
# Orca refuses to start while another Orca of this user runs anywhere on
# the machine (it asks pgrep); this one is alone on its own display and
# buses, so its pgrep finds none.
mkdir -p "$dir/bin"
printf '#!/bin/sh\nexit 1\n' >"$dir/bin/pgrep"
chmod +x "$dir/bin/pgrep"
PATH="$dir/bin:$PATH" setsid env -u LC_ALL orca >"$dir/orca.out" 2>&1 &
orca=$!
# Orca listens for the accessibility bus's events only once it has said
# that the screen reader is on (its first words); "SPEECH: Initialized"
# comes before it registers its listeners, and a window activated in
# between, on a slow bus, is never presented.
wait_for 300 grep -q "SPEECH OUTPUT:" "$dir/orca.log" || {
    echo "Orca did not start" >&2; cat "$dir/orca.out" >&2; exit 1; }

if [ -n "$web" ]; then
    case $transcript in /*|"") ;; *) transcript=$PWD/$transcript ;; esac
    # Firefox serves the accessibility bus when asked to.
    rc=0
    (cd "$here/../web" && GNOME_ACCESSIBILITY=1 TMPDIR="$dir" timeout 300 env -u LC_ALL node orca.mjs "$web" "$dir/orca.log" ${transcript:+"$transcript"}) || rc=$?
    [ $rc -eq 0 ] || { echo "--- Orca's errors"; grep -n -A3 "Traceback\|Error" "$dir/orca.log" | tail -n 40 || true; }
    exit $rc
fi
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 setsid env -u LC_ALL "$kvarlet" >"$dir/program.log" 2>&1 &
app=$!

echo "the program runs with LANG=$LANG"
rc=0
timeout 240 "$python" -u "$here/orca_session.py" --pid "$app" --log "$dir/orca.log" ${KVARLET_ORCA_EXPLORE:+--explore $KVARLET_ORCA_EXPLORE} \
    ${transcript:+--transcript "$transcript"} || rc=$?
if [ $rc -eq 0 ]; then
    # The last step clicked the close icon: the program ends, with code 0.
    ended_with_zero "$app" "the close icon's click through flat review" || rc=1
    running "$app" || app=""
fi
if [ $rc -ne 0 ]; then
    echo "--- program log"; cat "$dir/program.log"
    echo "--- Orca's output"; tail -n 40 "$dir/orca.out"
    echo "--- Orca's errors"; grep -n -A3 "Traceback\|Error" "$dir/orca.log" | tail -n 40 || true
fi
exit $rc
