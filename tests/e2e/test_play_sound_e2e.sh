#!/bin/sh
# End to end: PlaySoundA's sound comes out of a real sound server.
#
#   test_play_sound_e2e.sh PLAY_WAV SOUND.wav
#
# PLAY_WAV is the play_wav test program. Starts a private PulseAudio server
# with a null sink, plays SOUND.wav through PlaySoundA, stops it after 3 s,
# and checks that the sink's monitor carried the sound (level and
# correlation over its first 2.5 s) and fell silent after the stop. Also
# checks that with no server at all PlaySoundA returns FALSE and the program
# ends normally.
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
    [ $rc -eq 2 ] && grep -q "PlaySoundA: FALSE" "$dir/no-server.out"
}
check "no sound server: PlaySoundA returns FALSE, the program goes on" no_server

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

echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
