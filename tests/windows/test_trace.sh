#!/usr/bin/env bash
# Whole runs on the Win32 backend under Wine against the desktop's runs:
# the strip's and the graphs' pixels (a hash of each), the boat's place and
# the labels' texts, line for line at every tick.
#
#   test_trace.sh DESKTOP_TRACE WINDOWS_TRACE.exe WINEPREFIX
set -euo pipefail
[[ $# -eq 3 ]] || { echo "usage: $0 DESKTOP_TRACE WINDOWS_TRACE.exe WINEPREFIX" >&2; exit 2; }
desktop=$1 windows=$2
export WINEPREFIX=$3
[[ -x $desktop ]] || { echo "missing the desktop's $desktop (build kv_canvas_trace in the host build)" >&2; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Without a session, a Qt program asking for its runtime folder makes
# /tmp/runtime-USER and leaves it there: a private one, removed at exit.
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

# v0 (km/h), a (km/h²), animation speed: a run that turns back, a slow one
# from a negative start, one that leaves the strip, one that turns back soon.
runs=("20 -10 2" "-15 7 1" "20 20 2" "10 -20 2")
passed=0 failed=0
for run in "${runs[@]}"; do
    read -r v0 a speed <<<"$run"
    QT_QPA_PLATFORM=offscreen "$desktop" "$v0" "$a" "$speed" >"$work/desktop.txt"
    sh "$here/../../scripts/wine.sh" "$windows" "$v0" "$a" "$speed" >"$work/windows.txt"
    # Windows' console ends lines with CR LF.
    tr -d '\r' <"$work/windows.txt" >"$work/windows.lf"
    ticks=$(grep -c '^tick ' "$work/desktop.txt" || true)
    if cmp -s "$work/desktop.txt" "$work/windows.lf" && ((ticks > 0)); then
        echo "ok   v0=$v0 a=$a speed=$speed: $ticks ticks as on the desktop"
        passed=$((passed + 1))
    else
        echo "FAILED: v0=$v0 a=$a speed=$speed differs from the desktop's ($ticks ticks there):" >&2
        diff "$work/desktop.txt" "$work/windows.lf" | head -6 >&2 || true
        failed=$((failed + 1))
    fi
done
echo "$passed passed, $failed failed"
((failed == 0))
