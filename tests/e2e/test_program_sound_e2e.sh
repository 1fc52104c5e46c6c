#!/bin/sh
# End to end: the real program under Xvfb, its speaker clicked with a real
# mouse event, plays the commentary out of a sound server's sink.
#
#   test_program_sound_e2e.sh KVARLET SOUND.wav
#
# 1. No sound server at all: the program starts, a click on the speaker is
#    silent, a run still animates, and the close icon ends it with code 0.
# 2. A private PulseAudio server with a null sink: a click on the speaker
#    makes the commentary come out of the sink from its first sample
#    (level and correlation over the first seconds); quitting during the
#    playback ends the program with code 0 and the sound with it.
set -eu

[ $# -eq 2 ] || { echo "usage: $0 KVARLET SOUND.wav" >&2; exit 2; }
kvarlet=$1
sound=$2
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
xvfb=""
app=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    "$here/pulse_null_sink.sh" stop "$dir/pulse" >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap cleanup EXIT INT TERM

# The main window stands centred on the 1280×1024 screen: client (0, 0)
# is screen (240, 212).
click_client() { xdotool mousemove $((240 + $1)) $((212 + $2)) click 1; }
speaker() { click_client 639 24; }
close_icon() { click_client 781 24; }

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
DISPLAY=:$(cat "$dir/display")
export DISPLAY

start_program() {
    "$kvarlet" >"$dir/program.log" 2>&1 &
    app=$!
    for _ in $(seq 150); do
        [ "$(xdotool search --onlyvisible --name '^Kvarlet$' 2>/dev/null | wc -l)" -ge 2 ] && break
        sleep 0.1
    done
    sleep 0.5
}

# Waits up to 15 s for the program to end; its exit code.
wait_exit() {
    for _ in $(seq 150); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    rc=0
    wait "$app" || rc=$?
    app=""
    return $rc
}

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
    start_program
    speaker
    strip "$dir/before.png"
    xdotool key End          # v0 = 20 km/h: the focus is on its slider
    click_client 728 508     # Start
    sleep 1.5
    strip "$dir/after.png"
    moved=$(compare -metric AE "$dir/before.png" "$dir/after.png" null: 2>&1 || true)
    kill -0 "$app" && [ "${moved%% *}" -gt 100 ] && close_icon && wait_exit
}
check "no sound server: the click is silent and the program works and ends with 0" silent_without_server

"$here/pulse_null_sink.sh" start "$dir/pulse" >"$dir/env"
PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$dir/env")
export PULSE_SERVER

plays_and_stops_at_exit() {
    "$here/pulse_null_sink.sh" record "$dir/pulse"
    start_program
    speaker
    sleep 3
    close_icon               # quit while the commentary plays
    rc=0
    wait_exit || rc=$?
    sleep 1
    "$here/pulse_null_sink.sh" stop-record "$dir/pulse" "$dir/recorded.wav"
    [ $rc -eq 0 ] && python3 "$here/wav_match.py" "$sound" "$dir/recorded.wav" --seconds 2.5 --stopped-after 3 --latency 1.0
}
check "a click on the speaker plays the commentary; quitting ends it" plays_and_stops_at_exit

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
