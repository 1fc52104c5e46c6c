#!/usr/bin/env bash
# PlaySoundA's latency from the call to its return, the first call of a
# process (the sound module is loaded then) against later calls, played
# through a private PulseAudio server with a null sink.
#
#   bench/sound_latency.sh [BUILD_DIR [RUNS]]
#
# BUILD_DIR (default: build) must be configured with -DKVARLET_BENCH=ON and
# hold sound_latency (and kvsound.so beside it). Runs RUNS (5) processes.
set -euo pipefail

build=${1:-build}
runs=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
exe=$build/sound_latency
[[ -x $exe ]] || { echo "missing $exe (configure with -DKVARLET_BENCH=ON and build sound_latency)" >&2; exit 1; }
work=$(mktemp -d)
trap '"$here/../tests/e2e/pulse_null_sink.sh" stop "$work/pulse" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

"$here/../tests/e2e/pulse_null_sink.sh" start "$work/pulse" >"$work/env"
PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$work/env")
export PULSE_SERVER

echo "libraries at start-up: kvarlet $(ldd "$build/kvarlet" | wc -l), the sound module adds" \
    "$(comm -13 <(ldd "$build/kvarlet" | awk '{print $1}' | sort) <(ldd "$build/kvsound.so" | awk '{print $1}' | sort) | wc -l)"
for ((i = 1; i <= runs; i++)); do
    timeout -k 2 60 "$exe" "$here/../resources/sound/SND_KOMENT.wav" 20
done
