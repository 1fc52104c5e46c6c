#!/usr/bin/env bash
# CPU use of kvarlet in a real X server (Xvfb + openbox), as a fraction of
# one core: idle, and while a run goes at the slowest animation speed
# (v0 20 km/h, a 0, set through the sliders as a user would), with the X
# server's share over the same time; beside a plain idle Qt window of the
# same size. The programs run one after the other, ROUNDS times
# interleaved; the medians are printed.
#
#   [DPIS="96 192"] [SPEED=middle] bench/cpu_under_xvfb.sh [BUILD_DIR] [ROUNDS] [RUN_S] [IDLE_S]
#
# DPIS lists the screen densities (Xft.dpi) kvarlet is measured at, each
# in every round (from 144 dpi its window is scaled by dpi/96); with more
# than one, the screen is 2560x1600, large enough for the scaled window.
# SPEED=middle runs at the middle animation speed instead, ten times the
# model time a step (a run then lasts about 37 s: keep RUN_S under 35); the
# fastest ends in 4 s.
#
# BUILD_DIR (default: build) must hold kvarlet and bench/idle_window, i.e.
# be configured with -DKVARLET_BENCH=ON and built. ROUNDS defaults to 3,
# the animation is measured over RUN_S (60) seconds, the idle states over
# IDLE_S (20). Needs Xvfb, openbox, xdotool, xdpyinfo (x11-utils) and
# import (imagemagick).
set -euo pipefail
# Times and shares go through awk, sort -g and bash's EPOCHREALTIME, which
# all follow LC_NUMERIC: in a Czech or German session they would write a
# decimal comma and read "1.5" as 1.
export LC_ALL=C

build=${1:-build}
rounds=${2:-3}
run_s=${3:-60}
idle_s=${4:-20}
kvarlet=$build/kvarlet
idle_window=$build/bench/idle_window

dpis=(${DPIS:-96})
((${#dpis[@]} == 1)) || SCREEN=${SCREEN:-2560x1600}
screen_size=${SCREEN:-1280x1024}
. "$(dirname "$0")/xsession.sh"
bench_programs "$kvarlet" "$idle_window"
bench_tools xdotool import xrdb
start_xsession
export XDG_RUNTIME_DIR=$work

# CPU time of a process in nanoseconds, all its threads, two ways: the
# scheduler's own count of time on a CPU (/proc/PID/task/*/schedstat; the
# utime + stime figure where the kernel keeps none), and utime + stime
# (/proc/PID/stat), which the kernel may sample at its timer tick, as
# earlier figures were measured.
cpu_ns() {
    local total=0 t run rest stat ticks
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    read -r -a f <<<"$stat"
    ticks=$(((f[11] + f[12]) * 1000000000 / $(getconf CLK_TCK)))
    if [[ -r /proc/$1/schedstat ]]; then
        for t in /proc/"$1"/task/*/schedstat; do
            read -r run rest <"$t" 2>/dev/null || continue
            total=$((total + run))
        done
    else
        total=$ticks
    fi
    echo "$total $ticks"
}

# CPU time used by each PID over SECONDS of wall time, as fractions of one
# core, one line of two figures a PID (scheduler, ticks): cpu_shares SECONDS PID...
cpu_shares() {
    local seconds=$1 pid t0 t1 c0=() c1=()
    shift
    for pid in "$@"; do c0+=("$(cpu_ns "$pid")"); done
    t0=$(date +%s.%N)
    sleep "$seconds"
    for pid in "$@"; do c1+=("$(cpu_ns "$pid")"); done
    t1=$(date +%s.%N)
    for pid in "$@"; do
        kill -0 "$pid" 2>/dev/null || { echo "process $pid ended during the measurement" >&2; return 1; }
    done
    local i out=()
    for i in "${!c0[@]}"; do
        out+=("$(awk -v a="${c0[i]}" -v b="${c1[i]}" -v t0="$t0" -v t1="$t1" \
            'BEGIN { split(a, x, " "); split(b, y, " "); printf "%.4f %.4f", (y[1] - x[1]) / 1e9 / (t1 - t0), (y[2] - x[2]) / 1e9 / (t1 - t0) }')")
    done
    echo "${out[*]}"
}

# Waits until PID shows a window of the given size and prints its id.
window_of() {
    local pid=$1 size=$2 id deadline=$((SECONDS + 15))
    while ((SECONDS < deadline)); do
        for id in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
            if xdotool getwindowgeometry "$id" | grep -q "Geometry: $size"; then
                echo "$id"
                return 0
            fi
        done
        sleep 0.1
    done
    echo "no $size window of process $pid" >&2
    return 1
}

# The scale of kvarlet's window at a density, in hundredths.
scale_at() { (($1 >= 144)) && echo $(($1 * 100 / 96)) || echo 100; }
# A window point at 96 dpi, on the screen: at X Y.
at() { echo $((X + $1 * scale / 100)) $((Y + $2 * scale / 100)); }

# The boat, the band and the strip: they change only while a run goes on.
motion_area() { import -window root -crop "$((800 * scale / 100))x$((140 * scale / 100))+$(at 0 37 | tr ' ' +)" rgb:- | md5sum; }

# One round of kvarlet at the density DPI: idle, then running. Appends the
# figures of kvarlet idle, kvarlet running and the X server during the run
# to $work/kvarlet-DPI (each as scheduler and tick figures).
kvarlet_round() {
    local dpi=$1 scale kv main idle run
    scale=$(scale_at "$dpi")
    echo "Xft.dpi: $dpi" | xrdb -nocpp -merge -
    "$kvarlet" >"$work/kvarlet.log" 2>&1 &
    kv=$!
    pids+=("$kv")
    # The program's one window covers the screen; the main window is drawn
    # in it, centred: X, Y is its client area's top left.
    # (xdotool's output sets SCREEN to the screen's number too: local.)
    local full WINDOW SCREEN WIDTH HEIGHT
    full=$(window_of "$kv" "$screen_size")
    eval "$(xdotool getwindowgeometry --shell "$full")"
    X=$((X + (WIDTH - 800 * scale / 100) / 2)) Y=$((Y + (HEIGHT - 600 * scale / 100) / 2))
    sleep 1 # let start-up finish
    idle=$(cpu_shares "$idle_s" "$kv")

    # v0 = 20 km/h: click the v0 slider's thumb, press End; the slowest
    # animation speed: click the speed slider, press Home; then "Start".
    # A run then lasts about six minutes, longer than the measurement.
    xdotool mousemove --sync $(at 91 553) click 1
    xdotool key End
    xdotool mousemove --sync $(at 716 30) click 1
    xdotool key Home
    [[ ${SPEED:-slowest} != middle ]] || xdotool key Right
    local before
    before=$(motion_area)
    xdotool mousemove --sync $(at 728 508) click 1
    # Away from the controls, so no hover effect is measured.
    xdotool mousemove --sync $(at 400 300)
    sleep 1
    run=$(cpu_shares "$run_s" "$kv" "$xvfb")
    [[ $(motion_area) != "$before" ]] || { echo "the animation did not run" >&2; exit 1; }
    kill "$kv"; wait "$kv" 2>/dev/null || true
    unset 'pids[-1]'
    echo "$idle $run" >>"$work/kvarlet-$dpi"
}

# One round: kvarlet at each density, then the plain window idle, whose
# figures and the X server's beside it go to $work/qt.
round() {
    local dpi qt window
    for dpi in "${dpis[@]}"; do kvarlet_round "$dpi"; done
    echo "Xft.dpi: ${dpis[0]}" | xrdb -nocpp -merge -
    "$idle_window" >"$work/idle_window.log" 2>&1 &
    qt=$!
    pids+=("$qt")
    window_of "$qt" 800x600 >/dev/null
    sleep 1
    window=$(cpu_shares "$idle_s" "$qt" "$xvfb")
    kill "$qt"; wait "$qt" 2>/dev/null || true
    unset 'pids[-1]'
    echo "$window" >>"$work/qt"
}

for dpi in "${dpis[@]}"; do : >"$work/kvarlet-$dpi"; done
: >"$work/qt"
for ((r = 0; r < rounds; r++)); do round; done

median() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { printf "%.4f", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
echo "CPU time as a fraction of one core, median of $rounds interleaved rounds"
echo "(scheduler's count; in brackets utime + stime, sampled at the tick):"
both() { echo "$(median "$1" "$2") ($(median "$1" "$(($2 + 1))"))"; }
for dpi in "${dpis[@]}"; do
    ((${#dpis[@]} == 1)) || echo " at $dpi dpi:"
    echo "  kvarlet, idle (${idle_s} s):                        $(both "$work/kvarlet-$dpi" 1)"
    echo "  kvarlet, running at the ${SPEED:-slowest} speed (${run_s} s): $(both "$work/kvarlet-$dpi" 3)"
    echo "  X server during that run:                      $(both "$work/kvarlet-$dpi" 5)"
done
echo "  plain Qt window, idle (${idle_s} s):                $(both "$work/qt" 1)"
echo "  X server beside the idle Qt window:            $(both "$work/qt" 3)"
echo " min/median/max while running, per density (scheduler's count):"
for dpi in "${dpis[@]}"; do
    echo "  $dpi dpi: $(cut -d' ' -f3 "$work/kvarlet-$dpi" | sort -g | awk '{ v[NR] = $1 } END { printf "%.4f / %.4f / %.4f", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }')"
done
