#!/usr/bin/env bash
# Start-up beside a window manager that is just starting (an autostart
# entry): does the main window show? Not a test; it reports counts and exits
# non-zero when a start missed the goal.
#
#   bench/wm_start_stress.sh [--plain] PROGRAM [RUNS_OPENBOX [RUNS_OTHER]]
#
# Each run starts a fresh Xvfb and the window manager, polls the root window
# for _NET_SUPPORTING_WM_CHECK in a tight loop and starts PROGRAM the moment
# it appears. Goal: within 2 s the program's window covers the 1280x1024
# screen and is active (_NET_ACTIVE_WINDOW), and the screen shows the 800x600
# main window in it, centred (each look grabs the screen: the times are
# late by up to about 0.2 s). RUNS_OPENBOX (50) runs
# with openbox, RUNS_OTHER (20) with $OTHER_WM (fluxbox). A start that missed
# is watched 5 s more to tell a late window from none; the window tree and
# the program's stacks of the first two misses per window manager are kept
# (the folder is printed).
#
# HOLD_MS=N: the window manager is stopped (SIGSTOP) the moment it announces
# itself and continued N ms after the program started, as a window manager
# still busy starting up (at a login, beside every other autostart program)
# would be. On a loaded machine the race is rarely lost without it (a
# program that takes 300 ms to start misses openbox's first moments); held
# 50 ms, openbox loses the first window of about every other start.
#
# --plain: PROGRAM is a plain Qt window (bench/idle_window): it must be
# mapped and active within 2 s, wherever the window manager puts it; the
# baseline of what a Qt program suffers.
# Needs Xvfb, openbox, fluxbox, xdotool, x11-utils, imagemagick; gdb for the
# stacks.
set -uo pipefail

plain=0
[[ ${1:-} != --plain ]] || { plain=1; shift; }
exe=${1:-}
runs_openbox=${2:-50}
runs_other=${3:-20}
other_wm=${OTHER_WM:-fluxbox}
hold_ms=${HOLD_MS:-0}
[[ -x $exe ]] || { sed -n '2,30p' "$0" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/stress_lib.sh
source "$here/stress_lib.sh"
stress_tools xwininfo
work=$(mktemp -d)
kept=""
app=""

cleanup() {
    stress_cleanup
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

program_env

# What the screen shows of the program now: "shown" when the goal holds,
# else what is missing: "no window", "N other windows" (none over the whole
# screen), "backdrop black" (the full-screen window, nothing drawn in it
# yet), "backdrop, main area: COLOURS" (not the main window, centred),
# "not active".
look() {
    local id x y w h main="" active area
    local -i windows=0
    if ((plain)); then
        while read -r id x y w h; do
            windows+=1
            ((w == MAIN_W && h == MAIN_H)) && main=$id
        done < <(windows_of "$app")
    else
        windows=$(windows_of "$app" | wc -l)
        main=$(screen_window "$app")
        if [[ -n $main ]]; then
            area=$(main_area)
            case $area in
            centred) ;;
            black) echo "backdrop black"; return ;;
            *) echo "backdrop, main area: ${area#other }"; return ;;
            esac
        fi
    fi
    if [[ -z $main ]]; then
        ((windows == 0)) && echo "no window" || echo "$windows other windows"
        return
    fi
    active=$(xdotool getactivewindow 2>/dev/null)
    [[ $active == "$main" ]] && echo shown || echo "not active"
}

# Runs the program once beside a window manager starting now; sets outcome
# ("shown MS", or what was seen at 2 s, and whether it came late).
one_start() { # wm case
    start_x || { outcome="no X server"; return; }
    start_wm "$1"
    local t0 state ms deadline=$((SECONDS + 10))
    until wm_announced; do
        ((SECONDS < deadline)) || { outcome="no window manager ($(alive "$xvfb" && echo "X server alive" || echo "X server gone")): $(tail -n 2 "$work/wm.log" | tr '\n' ' ')"; stop_x; return; }
    done
    ((hold_ms == 0)) || kill -STOP "$wm"
    t0=$(date +%s%N)
    "$exe" >/dev/null 2>"$work/err" &
    app=$!
    if ((hold_ms > 0)); then
        sleep "$(printf '%d.%03d' $((hold_ms / 1000)) $((hold_ms % 1000)))"
        kill -CONT "$wm"
    fi
    while :; do
        state=$(look)
        ms=$((($(date +%s%N) - t0) / 1000000))
        [[ $state != shown ]] || break
        alive "$app" || { state="exited"; break; }
        ((ms < 2000)) || break
        sleep 0.02
    done
    if [[ $state == shown ]]; then
        outcome="shown $ms"
    else
        local at2=$state
        poll 50 eval '[[ $(look) == shown ]]' && state="late" || state="never"
        outcome="$at2 at 2 s, $state"
        if [[ $state == never ]] && alive "$app" && ((misses[$1] < 2)); then
            misses[$1]=$((misses[$1] + 1))
            [[ -n $kept ]] || kept=$(mktemp -d /tmp/wm_start_misses.XXXX)
            local f=$kept/$1.run$2
            xwininfo -root -tree >"$f.tree" 2>&1
            xprop -root >"$f.root-props" 2>&1
            for id in $(xdotool search --pid "$app" 2>/dev/null); do
                { echo "== $id"; xwininfo -id "$id"; xprop -id "$id"; } >>"$f.windows" 2>&1
            done
            cp "$work/err" "$f.stderr"
            stack_of "$app" "$f.stack"
        fi
    fi
    stop_group "$app"
    app=""
    stop_x
}

declare -A misses
fail=0
summary=()
for pair in "openbox $runs_openbox" "$other_wm $runs_other"; do
    read -r wm_name runs <<<"$pair"
    ((runs > 0)) || continue
    command -v "$wm_name" >/dev/null || { echo "missing $wm_name (scripts/install-deps.sh bench)" >&2; exit 2; }
    misses[$wm_name]=0
    : >"$work/outcomes"
    : >"$work/times"
    for ((run = 1; run <= runs; run++)); do
        one_start "$wm_name" "$run"
        if [[ $outcome == shown* ]]; then
            echo "${outcome#shown }" >>"$work/times"
            echo shown >>"$work/outcomes"
        else
            echo "$wm_name run $run: $outcome" >&2
            echo "$outcome" >>"$work/outcomes"
        fi
    done
    shown=$(grep -c '^shown$' "$work/outcomes")
    ((shown == runs)) || fail=1
    times=$(sort -n "$work/times" | awk '{t[NR] = $1} END {if (NR) printf "median %d ms, max %d ms", t[int((NR + 1) / 2)], t[NR]}')
    summary+=("$(printf '%-8s %3d of %3d shown within 2 s  %s' "$wm_name" "$shown" "$runs" "${times:+($times)}")")
    while read -r count what; do
        summary+=("$(printf '           %3d %s' "$count" "$what")")
    done < <(grep -v '^shown$' "$work/outcomes" | sort | uniq -c)
done

echo
echo "program: $exe$( ((plain)) && echo ' (plain window: not checked for centring)')$( ((hold_ms)) && echo ", window manager held $hold_ms ms")"
printf '%s\n' "${summary[@]}"
[[ -z $kept ]] || echo "window trees, stderr and stacks of misses: $kept"
exit "$fail"
