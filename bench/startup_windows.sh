#!/usr/bin/env bash
# Start-up time and peak memory of Windows programs under Wine, in a real X
# server (Xvfb + openbox), the programs started in turn:
#
#   bench/startup_windows.sh [WINDOWS_BUILD] [ROUNDS] [SHOTS_DIR]
#
# The programs: the plain Win32 program of the same design
# (WINDOWS_BUILD/bench/win32_baseline.exe) and, once it is built,
# WINDOWS_BUILD/kvarlet.exe. Start-up: from the launch to the first paint
# of the 800×600 window, which both report on stderr when
# KVARLET_REPORT_FIRST_PAINT is set. Peak RSS: VmHWM of the program's
# process 2 s after that paint (Wine's own DLLs in it count, the same for
# both). Prints min / median / max of each and the ratios of the medians.
# WINDOWS_BUILD defaults to build-windows, ROUNDS to 20. Each program's
# first start is checked to have really shown: a window of the screen's
# size of its own in the X server, black at the corner and not in the
# middle (Wine falls back silently to a null driver when it finds no X
# display); its screenshot goes to SHOTS_DIR when given.
#
# The build's Wine prefix is used. Wine's session (its wineserver and the
# services it starts) is kept running through the whole measurement by a
# console program waiting here, as Windows' own services run before any
# program starts; so each start is a program's start alone. Nothing else
# may use the prefix meanwhile (its test runs alone).
set -euo pipefail
export LC_ALL=C

build=${1:-build-windows}
rounds=${2:-20}
shots=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
programs=("$build/bench/win32_baseline.exe")
[[ -f $build/kvarlet.exe ]] && programs+=("$build/kvarlet.exe")

. "$here/xsession.sh"
. "$here/first_paint.sh"
bench_programs "${programs[@]}"
bench_tools wine xwininfo import convert
export WINEPREFIX
WINEPREFIX=$(realpath "$build")/wineprefix
# Not a function: the program's process is then the one started here.
wine_run=(sh "$here/../scripts/wine.sh")
# The Wine session ends before its display does, and leaves nothing in /tmp.
trap '"${wine_run[@]}" --end || true; cleanup_xsession' EXIT
start_xsession
export KVARLET_REPORT_FIRST_PAINT=1

# Wine's session, held open until the end. A session started elsewhere
# without this display (a console test's) would keep its desktop without
# one: it is ended first.
"${wine_run[@]}" --end
mkfifo "$work/hold"
"${wine_run[@]}" cmd.exe <"$work/hold" >/dev/null 2>&1 &
pids+=($!)
exec 5>"$work/hold"
"${wine_run[@]}" cmd.exe /c exit >/dev/null 2>&1
screen=$(xwininfo -root | awk '/-geometry/ { sub(/\+.*/, "", $2); print $2 }')

# shown EXE: the program's first start showed its window.
shown() {
    local name shot
    name=$(basename "$1")
    xwininfo -root -tree | grep -F "(\"$name\" \"$name\")" | grep -q " $screen+0+0 " ||
        { echo "no window of $screen from $name in the X server" >&2; return 1; }
    shot=$work/shot.png
    import -window root "$shot"
    local corner middle
    corner=$(convert "$shot" -format '%[fx:int(255*p{2,2}.intensity)]' info:)
    middle=$(convert "$shot" -format '%[fx:int(255*p{w/2,h/2}.intensity)]' info:)
    [[ $corner == 0 && $middle != 0 ]] ||
        { echo "$name: the screen is not black with the window in the middle (corner $corner, middle $middle)" >&2; return 1; }
    [[ -z $shots ]] || { mkdir -p "$shots"; cp "$shot" "$shots/${name%.exe}.png"; }
}

# One start of a program: prints "<ms to first paint> <VmHWM kB>".
measure() {
    local exe=$1 check=$2
    launch_to_first_paint 30 "${wine_run[@]}" "$exe" || return 1
    sleep 2
    local hwm
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    [[ $check == 0 ]] || shown "$exe"
    stop_program
    echo "$ms $hwm"
}

for exe in "${programs[@]}"; do
    : >"$work/$(basename "$exe").times"
    measure "$exe" 1 >/dev/null # warms the file cache, and shows the window
done
for ((i = 0; i < rounds; i++)); do
    for exe in "${programs[@]}"; do
        measure "$exe" 0 >>"$work/$(basename "$exe").times"
    done
done
exec 5>&-

base=$work/win32_baseline.exe.times
echo "$rounds interleaved starts each under Wine $(wine --version), min / median / max:"
for exe in "${programs[@]}"; do
    t=$work/$(basename "$exe").times
    name=$(basename "$exe")
    echo "  $name: first paint $(stats "$t" 1) ms, peak RSS $(stats "$t" 2) kB, $(stat -c %s "$exe") bytes"
    [[ $t == "$base" ]] || awk -v a="$(median "$t" 1)" -v b="$(median "$base" 1)" -v c="$(median "$t" 2)" -v d="$(median "$base" 2)" \
        'BEGIN { printf "    against the baseline: start-up %.2f, memory %.2f\n", a / b, c / d }'
done
