#!/bin/sh
# End to end: PlaySoundA's sound comes out of a real sound server.
#
#   test_play_sound_e2e.sh PLAY_WAV SOUND.wav
#
# PLAY_WAV is the play_wav test program. Starts a private PulseAudio server
# with a null sink, plays SOUND.wav through PlaySoundA, stops it after 3 s,
# and checks that the sink's monitor carried the sound (level and
# correlation over its first 2.5 s) and fell silent after the stop. Then:
# a stop 100 ms into the sound returns within 20 ms (the one bound on time
# the sound service promises: a second click must not freeze the window)
# and silences the sink; and after the server was stopped and started again
# on the same socket, the next PlaySoundA plays from a new connection. Also
# checks that with no server at all, and with one that never answers,
# PlaySoundA takes the sound without waiting for a server (TRUE: nothing
# comes out) and the program goes on and ends normally.
set -eu

[ $# -eq 2 ] || { echo "usage: $0 PLAY_WAV SOUND.wav" >&2; exit 2; }
play=$1
sound=$2
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
trap '"$here/pulse_null_sink.sh" stop "$dir/pulse" || true; rm -rf "$dir"' EXIT
trap 'exit 130' INT TERM
# Every run of the player is bounded; timeout ends it (and what it started).
bounded() { timeout -k 2 30 "$@"; }

passed=0
failed=0
check() { # name, then the command
    name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
    fi
}

no_server() {
    rc=0
    PULSE_SERVER="unix:$dir/no-server" bounded "$play" "$sound" 300 >"$dir/no-server.out" 2>&1 || rc=$?
    cat "$dir/no-server.out"
    [ $rc -eq 0 ] && grep -q "PlaySoundA: TRUE" "$dir/no-server.out"
}
check "no sound server: PlaySoundA takes the sound, the program goes on and ends" no_server

# A socket that takes connections but never answers: nothing waits for the
# server, so neither the call nor the program's end hangs.
mute_server() {
    python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
time.sleep(60)' "$dir/mute" &
    mute=$!
    for _ in $(seq 50); do [ -S "$dir/mute" ] && break; sleep 0.1; done
    rc=0
    PULSE_SERVER="unix:$dir/mute" bounded "$play" "$sound" 300 >"$dir/mute.out" 2>&1 || rc=$?
    kill "$mute" 2>/dev/null || true
    wait "$mute" 2>/dev/null || true
    cat "$dir/mute.out"
    [ $rc -eq 0 ] && grep -q "PlaySoundA: TRUE" "$dir/mute.out"
}
check "a server that never answers: PlaySoundA takes the sound, the program goes on and ends" mute_server

"$here/pulse_null_sink.sh" start "$dir/pulse" >"$dir/env"
PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$dir/env")
export PULSE_SERVER

played() {
    "$here/pulse_null_sink.sh" record "$dir/pulse"
    rc=0
    bounded "$play" "$sound" 4000 3000 || rc=$?
    sleep 0.5
    "$here/pulse_null_sink.sh" stop-record "$dir/pulse" "$dir/recorded.wav"
    [ $rc -eq 0 ] && python3 "$here/wav_match.py" "$sound" "$dir/recorded.wav" --seconds 2.5 --stopped-after 3
}
check "the sound reaches the sink from its first sample and stops when stopped" played

stopped_at_once() {
    "$here/pulse_null_sink.sh" record "$dir/pulse"
    rc=0
    bounded "$play" "$sound" 1500 100 >"$dir/stop.out" || rc=$?
    sleep 0.5
    "$here/pulse_null_sink.sh" stop-record "$dir/pulse" "$dir/recorded.wav"
    cat "$dir/stop.out"
    took=$(sed -n 's/^stopped in \([0-9.]*\) ms$/\1/p' "$dir/stop.out")
    [ $rc -eq 0 ] && [ -n "$took" ] && awk -v ms="$took" 'BEGIN { exit !(ms < 20) }' &&
        python3 "$here/wav_match.py" "$sound" "$dir/recorded.wav" --heard-at-most 0.3
}
check "a stop 100 ms into the sound returns within 20 ms and silences the sink" stopped_at_once

# The first sound opens the connection; the server then goes away and comes
# back on the same socket; the next sound must play, on a new connection.
after_server_restart() {
    # Not under timeout, which would take the signal itself: the player ends
    # 4 s after the second sound, or is killed 10 s after it.
    "$play" --replay-on-usr1 "$sound" 4000 >"$dir/restart.out" 2>&1 &
    player=$!
    for _ in $(seq 100); do grep -q "PlaySoundA:" "$dir/restart.out" && break; sleep 0.1; done
    sleep 0.5
    "$here/pulse_null_sink.sh" stop "$dir/pulse"
    "$here/pulse_null_sink.sh" start "$dir/pulse" >/dev/null
    "$here/pulse_null_sink.sh" record "$dir/pulse"
    kill -USR1 "$player"
    for _ in $(seq 100); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$player" 2>/dev/null || true
    rc=0
    wait "$player" || rc=$?
    sleep 1
    "$here/pulse_null_sink.sh" stop-record "$dir/pulse" "$dir/recorded.wav"
    cat "$dir/restart.out"
    [ $rc -eq 0 ] && [ "$(grep -c "PlaySoundA: TRUE" "$dir/restart.out")" -eq 2 ] &&
        python3 "$here/wav_match.py" "$sound" "$dir/recorded.wav" --seconds 2.5 --stopped-after 4
}
check "after the server restarts, the next sound plays from its first sample" after_server_restart

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
