#!/usr/bin/env bash
# How long PlaySoundA blocks the GUI thread and what the first sound adds to
# the process (bench/sound_latency.cpp), played through a private PulseAudio
# server with a null sink: the first call of a process, restarts 100 ms into
# a sound, stops 100 ms into a sound, the first call after the server was
# restarted, and VmRSS before and after the first sound.
#
#   bench/sound_latency.sh [BUILD_DIR [RUNS]]
#
# BUILD_DIR (default: build) must be configured with -DKVARLET_BENCH=ON and
# hold sound_latency. Runs RUNS (5) processes on one server, which each of
# them restarts once.
set -euo pipefail
export LC_ALL=C

build=${1:-build}
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
exe=$build/sound_latency
pulse_sh=$here/../tests/e2e/pulse_null_sink.sh
[[ -x $exe ]] || { echo "missing $exe (configure with -DKVARLET_BENCH=ON and build sound_latency)" >&2; exit 1; }
work=$(mktemp -d)
trap '"$pulse_sh" stop "$work/pulse" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

"$pulse_sh" start "$work/pulse" >"$work/env"
PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$work/env")
export PULSE_SERVER

echo "shared libraries of kvarlet: $(ldd "$build/kvarlet" | wc -l)," \
    "of them the sound server's client: $(ldd "$build/kvarlet" | grep -c -e libpulse -e libsndfile || true)"
for ((i = 1; i <= runs; i++)); do
    timeout -k 2 120 "$exe" "$here/../resources/sound/SND_KOMENT.wav" 20 \
        "'$pulse_sh' stop '$work/pulse' >/dev/null && '$pulse_sh' start '$work/pulse' >/dev/null"
done
