#!/usr/bin/env bash
# CPU use of kvarlet in a real X server (Xvfb + openbox), as a fraction of
# one core: idle, while an animation runs, and a plain idle Qt window of the
# same size for comparison.
#
#   bench/cpu_under_xvfb.sh [BUILD_DIR]
#
# BUILD_DIR (default: build) must hold kvarlet and bench/idle_window, i.e.
# be configured with -DKVARLET_BENCH=ON and built. Needs Xvfb, openbox,
# xdotool, xdpyinfo (x11-utils) and import (imagemagick). Takes about 40 s.
set -euo pipefail

build=${1:-build}
kvarlet=$build/kvarlet
idle_window=$build/bench/idle_window
measure_s=10

for f in "$kvarlet" "$idle_window"; do
    [[ -x $f ]] || { echo "missing $f (configure with -DKVARLET_BENCH=ON and build)" >&2; exit 1; }
done
for tool in Xvfb openbox xdotool xdpyinfo import; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
    # Newest first: the programs, then the window manager, then the server.
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Polls a command for up to 15 s.
wait_for() {
    local deadline=$((SECONDS + 15))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || { echo "timed out waiting for: $*" >&2; return 1; }
        sleep 0.1
    done
}

# The server picks a free display number and writes it to fd 3 once ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for grep -q . "$work/display"
export DISPLAY=":$(head -n 1 "$work/display")"
wait_for xdpyinfo
# Qt's own variables from the caller's environment would change the measurement.
unset QT_QPA_PLATFORM QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS WAYLAND_DISPLAY

# An empty configuration home: openbox then uses the package's defaults.
XDG_CONFIG_HOME=$work/config openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

# utime + stime of a process, in clock ticks (fields 14 and 15 of
# /proc/PID/stat, counted after the parenthesised command name).
cpu_ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    read -r -a f <<<"$stat"
    echo $((f[11] + f[12]))
}

# CPU time used by PID over $measure_s seconds of wall time, as a fraction of one core.
cpu_share() {
    local pid=$1 t0 t1 c0 c1
    c0=$(cpu_ticks "$pid"); t0=$(date +%s.%N)
    sleep "$measure_s"
    c1=$(cpu_ticks "$pid"); t1=$(date +%s.%N)
    kill -0 "$pid" 2>/dev/null || { echo "process $pid ended during the measurement" >&2; return 1; }
    awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "%.3f", c / hz / (t1 - t0) }'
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

"$kvarlet" >"$work/kvarlet.log" 2>&1 &
kv=$!
pids+=("$kv")
main=$(window_of "$kv" 800x600)
eval "$(xdotool getwindowgeometry --shell "$main")" # X, Y of the client area
sleep 1 # let start-up finish
idle_share=$(cpu_share "$kv")

# The boat, the band and the strip: they change only while a run goes on.
motion_area() { import -window root -crop "800x140+$X+$((Y + 37))" rgb:- | md5sum; }

# v0 = 20 km/h: a run at the default animation speed then lasts about 37 s,
# longer than the measurement. Click the v0 slider's thumb, press End, then
# click "Start".
xdotool mousemove --sync $((X + 91)) $((Y + 553)) click 1
xdotool key End
before=$(motion_area)
xdotool mousemove --sync $((X + 728)) $((Y + 508)) click 1
sleep 1
running_share=$(cpu_share "$kv")
[[ $(motion_area) != "$before" ]] || { echo "the animation did not run" >&2; exit 1; }
kill "$kv"; wait "$kv" 2>/dev/null || true

"$idle_window" >"$work/idle_window.log" 2>&1 &
qt=$!
pids+=("$qt")
window_of "$qt" 800x600 >/dev/null
sleep 1
qt_share=$(cpu_share "$qt")

echo "CPU time over ${measure_s} s, as a fraction of one core:"
echo "  kvarlet, idle:                $idle_share"
echo "  kvarlet, animation running:   $running_share"
echo "  plain Qt window, idle:        $qt_share"
