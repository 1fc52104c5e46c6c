#!/usr/bin/env bash
# Start-up time, peak memory and shared libraries of kvarlet beside a plain
# 800×600 Qt window (bench/idle_window), in a real X server (Xvfb + openbox),
# the two started alternately.
#
#   bench/startup_memory.sh [BUILD_DIR] [PAIRS]
#
# Start-up: from the launch to the first paint of the 800×600 window, which
# both programs report on stderr when KVARLET_REPORT_FIRST_PAINT is set.
# Peak RSS: VmHWM 2 s after that paint. Libraries: the shared objects mapped
# then (/proc/PID/maps). Prints min / median / max of each and the ratios of
# the medians. BUILD_DIR defaults to build, PAIRS to 20. Needs Xvfb, openbox,
# xdpyinfo and xprop (x11-utils) and dbus-daemon.
#
# Both programs get the same private session bus, started here without
# service activation: as in a desktop session there is a bus to connect to,
# and neither autolaunches one of its own through dbus-launch (which, with
# no bus address set, each start would otherwise run).
set -euo pipefail
# Times and shares go through awk, sort -g and bash's EPOCHREALTIME, which
# all follow LC_NUMERIC: in a Czech or German session they would write a
# decimal comma and read "1.5" as 1.
export LC_ALL=C

build=${1:-build}
pairs=${2:-20}
kvarlet=$build/kvarlet
idle_window=$build/bench/idle_window

. "$(dirname "$0")/xsession.sh"
. "$(dirname "$0")/first_paint.sh"
bench_programs "$kvarlet" "$idle_window"
bench_tools dbus-daemon
start_xsession
export KVARLET_REPORT_FIRST_PAINT=1
export XDG_RUNTIME_DIR=$work
cat >"$work/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$work</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$work/session.conf" --fork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid"
wait_for grep -q . "$work/bus.pid"
pids+=("$(head -n 1 "$work/bus.pid")")
wait_for grep -q . "$work/bus.address"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus.address")

# One start of a program: prints "<ms to first paint> <VmHWM kB> <libraries>".
measure() {
    launch_to_first_paint 15 "$1" || return 1
    sleep 2
    local hwm libs
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    libs=$(awk '$6 ~ /\.so/ { print $6 }' "/proc/$pid/maps" | sort -u | wc -l)
    stop_program
    echo "$ms $hwm $libs"
}

: >"$work/kvarlet" ; : >"$work/qt"
"$kvarlet" 2>/dev/null >/dev/null & warm=$!; pids+=("$warm"); sleep 2; kill "$warm"; wait "$warm" 2>/dev/null || true; unset 'pids[-1]' # warm the file cache
for ((i = 0; i < pairs; i++)); do
    measure "$kvarlet" >>"$work/kvarlet"
    measure "$idle_window" >>"$work/qt"
done

ratio() { awk -v a="$(median "$work/kvarlet" "$1")" -v b="$(median "$work/qt" "$1")" 'BEGIN { printf "%.2f", a / b }'; }

echo "$pairs interleaved starts each, min / median / max:"
echo "  start-up to first paint (ms): kvarlet $(stats "$work/kvarlet" 1), Qt window $(stats "$work/qt" 1), ratio $(ratio 1)"
echo "  peak RSS, VmHWM (kB):         kvarlet $(stats "$work/kvarlet" 2), Qt window $(stats "$work/qt" 2), ratio $(ratio 2)"
echo "  shared libraries:             kvarlet $(stats "$work/kvarlet" 3), Qt window $(stats "$work/qt" 3)"
