#!/bin/sh
# End to end: the real program under Xvfb, its speaker clicked with a real
# mouse event, plays the commentary out of a sound server's sink.
#
#   test_program_sound_e2e.sh KVARLET SOUND.wav WM_PING
#
# 1. No sound server at all: the program starts, a click on the speaker is
#    silent, a run still animates, and the close icon ends it with code 0.
# 2. A private PulseAudio server with a null sink: the program starts without
#    the sound libraries and loads them on the click; the commentary comes
#    out of the sink from its first sample (level and correlation over the
#    first seconds); quitting during the playback ends the program with
#    code 0 and the sound with it.
#    With open files enough for the window but not for the sound, the
#    window works and the click is silent, with nothing on stderr.
# 3. Faults of the sound server (a table, sound_faults.sh), on PulseAudio and
#    on PipeWire's pipewire-pulse (skipped where PipeWire is not installed):
#    a sink that does not exist, a sink unloaded after a play, a server
#    stopped after a play and continued, a server killed and started again,
#    a server stalled on and off during a burst of 200 clicks (at most one
#    stream of the program on the server at any time, one at the end);
#    on PipeWire also no session manager. After each click the program is
#    alive and answers a window manager's ping within 0.5 s; once the server
#    is back a click plays again; the close icon ends it with code 0.
#
# Everything started here runs in a session of its own and is ended, as a
# whole, on every way out; every wait has a bound. The program runs in the
# Czech locale (program_locale.sh).
set -eu

[ $# -eq 3 ] || { echo "usage: $0 KVARLET SOUND.wav WM_PING" >&2; exit 2; }
kvarlet=$1
sound=$2
wm_ping=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/program_locale.sh"
. "$here/processes.sh"
dir=$(mktemp -d)
xvfb=""
app=""

cleanup() {
    stop_group "$app"
    stop_group "$xvfb"
    "$here/pulse_null_sink.sh" stop "$dir/pulse" >/dev/null 2>&1 || true
    "$here/pipewire_null_sink.sh" stop "$dir/pipewire" >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A real X server, whatever platform the caller's environment names.
QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM
# No session bus: without one libdbus would autolaunch a bus daemon for the
# display, which outlives the test.
DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/no-session-bus
export DBUS_SESSION_BUS_ADDRESS
unset QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING WAYLAND_DISPLAY

# The main window stands centred on the 1280×1024 screen: client (0, 0)
# is screen (240, 212). After X and Y, xdotool click's options.
click_client() {
    cx=$1 cy=$2
    shift 2
    xdotool mousemove $((240 + cx)) $((212 + cy)) click "$@" 1
}
speaker() { click_client 639 24 "$@"; }
close_icon() { click_client 781 24; }

setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$dir/display")
export DISPLAY

# Starts the program, with the environment's assignments given (VAR=VALUE);
# fails unless its window shows within 15 s.
start_program() {
    stop_group "$app"
    setsid env -u LC_ALL "$@" "$kvarlet" >"$dir/program.log" 2>&1 &
    app=$!
    for _ in $(seq 150); do
        if [ -n "$(xdotool search --onlyvisible --pid "$app" --name '^Kvarlet$' 2>/dev/null)" ]; then
            sleep 0.5
            return 0
        fi
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    echo "the program's window did not show" >&2
    return 1
}

# Waits up to 15 s for the program to end; its exit code, 124 if it did not.
wait_exit() {
    for _ in $(seq 150); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    rc=0
    if kill -0 "$app" 2>/dev/null; then
        echo "the program did not end" >&2
        rc=124
    else
        wait "$app" || rc=$?
    fi
    stop_group "$app"
    app=""
    return $rc
}

# Whether the running program has mapped a library matching $1; with a
# second argument, waits up to that many tenths of a second for it.
mapped() {
    for _ in $(seq "${2:-1}"); do
        grep -q "$1" "/proc/$app/maps" 2>/dev/null && return 0
        [ "${2:-1}" -gt 1 ] && sleep 0.1
    done
    return 1
}
sound_libraries='libpulse\|kvsound'

strip() { import -window root -crop 800x100+240+230 "$1"; }

passed=0
failed=0
check() {
    name=$1
    shift
    if "$@"; then passed=$((passed + 1)); echo "ok: $name"; else failed=$((failed + 1)); echo "FAILED: $name"; cat "$dir/program.log"; fi
}

silent_without_server() {
    PULSE_SERVER="unix:$dir/no-server/native"
    export PULSE_SERVER
    start_program || return 1
    speaker
    strip "$dir/before.png"
    xdotool key End          # v0 = 20 km/h: the focus is on its slider
    click_client 728 508     # Start
    sleep 1.5
    strip "$dir/after.png"
    moved=$(compare -alpha off -metric AE "$dir/before.png" "$dir/after.png" null: 2>&1 || true)
    kill -0 "$app" && [ "${moved%% *}" -gt 100 ] && close_icon && wait_exit
}
check "no sound server: the click is silent and the program works and ends with 0" silent_without_server

"$here/pulse_null_sink.sh" start "$dir/pulse" >"$dir/env"
PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$dir/env")
export PULSE_SERVER

plays_and_stops_at_exit() {
    "$here/pulse_null_sink.sh" record "$dir/pulse"
    start_program || return 1
    # The sound libraries come with the first sound, not at start-up.
    if mapped "$sound_libraries"; then echo "sound libraries loaded at start-up" >&2; return 1; fi
    speaker
    mapped libpulse 50 || { echo "no sound libraries after the click" >&2; return 1; }
    sleep 3
    close_icon               # quit while the commentary plays
    rc=0
    wait_exit || rc=$?
    sleep 1
    "$here/pulse_null_sink.sh" stop-record "$dir/pulse" "$dir/recorded.wav"
    [ $rc -eq 0 ] && python3 "$here/wav_match.py" "$sound" "$dir/recorded.wav" --seconds 2.5 --stopped-after 3 --latency 1.0
}
check "a click on the speaker plays the commentary; quitting ends it" plays_and_stops_at_exit

# Open files enough for the window (16 free at start) but not for the sound
# beside what the window keeps for itself: the window works, the click
# plays nothing, and neither the program nor libpulse says a word.
silent_with_few_files() {
    files=$(($(ls /proc/$$/fd | wc -l) + 18))
    start_program sh -c "ulimit -n $files && exec \"\$0\"" || return 1
    speaker
    sleep 1.5
    streams=$(timeout 5 pactl list sink-inputs | grep -c 'application.name = "Kvarlet"' || true)
    kill -0 "$app" || return 1
    [ "$streams" = 0 ] || { echo "ulimit -n $files: $streams streams of the program on the server" >&2; return 1; }
    [ ! -s "$dir/program.log" ] || { echo "ulimit -n $files: the program wrote:" >&2; return 1; }
    close_icon && wait_exit
}
check "too few open files for the sound: the window works, the speaker is silent, nothing on stderr" silent_with_few_files

# --- 3. Faults of the sound server, on each server ---
. "$here/sound_faults.sh"
ping_limit=500

# Runs the fault table against the server now running (pulseaudio or pipewire).
fault_table() { # server
    while read -r fault servers name; do
        case ",$servers," in *",$1,"*) ;; *) continue ;; esac
        # Every fault ends with the close icon: the program must end with 0.
        faulted() { run_fault "$fault" && close_icon && wait_exit || { echo "${fault_note:-}" >&2; return 1; }; }
        check "$1: sound server fault: $name" faulted </dev/null
        [ -z "$fault_left_streams$fault_most_streams" ] ||
            echo "  streams of the program: at most ${fault_most_streams:-?} at once, ${fault_left_streams:-?} left"
        stop_group "$app"
        app=""
    done <<TABLE
$sound_fault_table
TABLE
}

server_sh=$here/pulse_null_sink.sh server_dir=$dir/pulse
fault_table pulseaudio
"$server_sh" stop "$server_dir" >/dev/null 2>&1 || true

# PipeWire's PulseAudio server, private beside whatever the machine runs.
if command -v pipewire >/dev/null && command -v pipewire-pulse >/dev/null && command -v wireplumber >/dev/null; then
    server_sh=$here/pipewire_null_sink.sh server_dir=$dir/pipewire
    if "$server_sh" start "$server_dir" >"$dir/env"; then
        PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$dir/env")
        export PULSE_SERVER
        fault_table pipewire
    else
        failed=$((failed + 1))
        echo "FAILED: a private PipeWire did not start"
    fi
else
    echo "skipped: the fault table on PipeWire (pipewire, pipewire-pulse or wireplumber not installed)"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
