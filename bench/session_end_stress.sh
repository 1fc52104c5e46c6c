#!/usr/bin/env bash
# Session-end stress: how the program ends when its X server goes away
# (logout, display server restart) and when it is sent SIGTERM or SIGHUP.
# Not a test; it reports counts and exits non-zero when a goal is missed.
#
#   bench/session_end_stress.sh KVARLET [RUNS_X [RUNS_SIG]]
#
# Part 1, RUNS_X (30) runs of each case, every run with an Xvfb and openbox
# of its own: the X server is killed with SIGTERM and with SIGKILL while the
# program is idle, animating (v0 at its maximum, Start pressed) or playing
# the commentary (speaker clicked, the stream seen on the sound server).
# Goal: the program ends within 5 s with status 1 and exactly one line on
# stderr, "kvarlet: the X display closed".
# X_SIGNALS ("TERM KILL") and STATES ("idle animating playing") pick cases.
# Part 2, RUNS_SIG (100) runs of each signal in SIGNALS ("TERM HUP"; INT
# works too) sent to the program while it plays, in one X session. Goal: it
# ends within 5 s, killed by that signal (status 128+N), prints nothing, and
# the sound server holds no stream afterwards.
#
# Counted per case: statuses, core dumps (statuses 134, 135, 136, 139, and
# core files: the program runs with `ulimit -c unlimited` in a folder of its
# own; the backtrace of the first core of each case is kept), hangs (the
# stacks of the first ones are kept; the folder is printed),
# stderr lines after the X server died or the signal, streams left behind.
# One private PulseAudio server serves the whole loop; every wait polls with
# a bound; everything started here is ended on exit.
# Needs Xvfb, openbox, xdotool, x11-utils, imagemagick, pulseaudio,
# pulseaudio-utils; gdb for the stacks of hangs.
set -uo pipefail

exe=${1:-}
runs_x=${2:-30}
runs_sig=${3:-100}
signals=${SIGNALS:-TERM HUP}
x_signals=${X_SIGNALS:-TERM KILL}
states=${STATES:-idle animating playing}
exit_bound=50 # tenths of a second to end in
expected_line="kvarlet: the X display closed"
[[ -x $exe ]] || { sed -n '2,29p' "$0" >&2; exit 2; }
exe=$(realpath "$exe") # the program runs in a folder of its own

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/stress_lib.sh
source "$here/stress_lib.sh"
stress_tools openbox import pactl pulseaudio
pulse_sh=$here/../tests/e2e/pulse_null_sink.sh
work=$(mktemp -d)
stacks=""
app=""
mkdir -p "$work/cwd"

cleanup() {
    stress_cleanup
    "$pulse_sh" stop "$work/pulse" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

program_env
ulimit -c unlimited 2>/dev/null || echo "note: ulimit -c unlimited refused; cores are counted by status only" >&2

start_pulse() {
    "$pulse_sh" start "$work/pulse" >"$work/pulse.env" || { echo "$0: no PulseAudio server" >&2; exit 1; }
    PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$work/pulse.env")
    export PULSE_SERVER
}
restart_pulse() {
    "$pulse_sh" stop "$work/pulse" >/dev/null 2>&1 || true
    start_pulse
}
stream_playing() { [[ -n $(pactl list short sink-inputs 2>/dev/null) ]]; }
no_stream() { ! stream_playing; }
gone() { ! alive "$app"; }

# --- tallies, per case ----------------------------------------------------------
cases=()
declare -A n statuses good cores corefiles hangs maxms lines_ok streams missed
new_case() {
    cases+=("$1")
    n[$1]=0 statuses[$1]="" good[$1]=0 cores[$1]=0 corefiles[$1]=0 hangs[$1]=0 maxms[$1]=0 lines_ok[$1]=0 streams[$1]=0 missed[$1]=0
    : >"$work/lines.$1"
}

start_program() {
    : >"$work/err"
    (cd "$work/cwd" && exec "$exe") >/dev/null 2>"$work/err" &
    app=$!
    poll 150 main_window_centred "$app" && sleep 0.3
}

# Puts the program in a state; non-zero when the state was not seen.
prepare() { # idle|animating|playing
    case $1 in
    idle) return 0 ;;
    animating)
        # v0 to its maximum: the slider's thumb takes the keyboard, End; then Start.
        click_client 91 553
        xdotool key End
        click_client 728 508
        xdotool mousemove $((MAIN_X + 400)) $((MAIN_Y + 300))
        local a b
        a=$(screen_hash)
        sleep 0.3
        b=$(screen_hash)
        [[ $a != "$b" ]]
        ;;
    playing)
        click_client 639 24
        poll 50 stream_playing
        ;;
    esac
}

# Waits for the program to end after the blow at $t0 (ns); sets rc (124: a
# hang, whose stack is kept, then killed) and ms.
finish_program() { # case run
    rc=0
    if poll "$exit_bound" gone; then
        wait "$app" || rc=$?
    else
        rc=124
        hangs[$1]=$((hangs[$1] + 1))
        if ((hangs[$1] <= 2)); then
            [[ -n $stacks ]] || stacks=$(mktemp -d /tmp/session_end_stacks.XXXX)
            stack_of "$app" "$stacks/$1.run$2.txt"
            cp "$work/err" "$stacks/$1.run$2.stderr"
        fi
    fi
    ms=$((($(date +%s%N) - t0) / 1000000))
    stop_group "$app"
    app=""
}

# Tallies one run: the status against the expected one, the lines after the
# blow against the expected ones, cores, the stream.
tally() { # case run expected-status expected-line-or-empty
    local c=$1 run=$2 want=$3 line=$4 after cf ok=1
    n[$c]=$((n[$c] + 1))
    statuses[$c]+="$rc "
    ((ms > maxms[$c])) && maxms[$c]=$ms
    if ((rc == want)); then good[$c]=$((good[$c] + 1)); else ok=0; fi
    case $rc in 134 | 135 | 136 | 139) cores[$c]=$((cores[$c] + 1)) ok=0 ;; esac
    for cf in "$work"/cwd/core*; do
        [[ -e $cf ]] || continue
        corefiles[$c]=$((corefiles[$c] + 1))
        if ((corefiles[$c] == 1)) && command -v gdb >/dev/null; then
            [[ -n $stacks ]] || stacks=$(mktemp -d /tmp/session_end_stacks.XXXX)
            timeout 120 gdb -batch -ex 'thread apply all bt' "$exe" "$cf" >"$stacks/$c.run$run.core-bt.txt" 2>&1
        fi
        rm -f "$cf"
        ((rc == 134 || rc == 135 || rc == 136 || rc == 139)) || cores[$c]=$((cores[$c] + 1))
        ok=0
    done
    after=$(tail -n +"$((before + 1))" "$work/err")
    [[ -z $after ]] || printf '%s\n' "$after" >>"$work/lines.$c"
    if [[ $after == "$line" ]]; then lines_ok[$c]=$((lines_ok[$c] + 1)); else ok=0; fi
    if ! poll 20 no_stream; then
        streams[$c]=$((streams[$c] + 1)) ok=0
        restart_pulse # a clean server for the next run
    fi
    ((ok)) || echo "$c run $run: status $rc after ${ms} ms, stderr after: ${after:-(none)}" | head -3 >&2
}

# missed_window CASE RUN: counts a run whose main window never came, and
# ends the program.
missed_window() {
    echo "$1 run $2: no main window; stderr: $(head -3 "$work/err")" >&2
    missed[$1]=$((missed[$1] + 1))
    stop_group "$app"
    app=""
}

start_pulse

# --- part 1: the X server goes away ------------------------------------------------
((runs_x > 0)) || x_signals=""
for sig in $x_signals; do
    for state in $states; do
        c="x-$sig-$state"
        new_case "$c"
        for ((run = 1; run <= runs_x; run++)); do
            if ! start_x || { start_wm openbox && ! poll 100 wm_announced; }; then
                echo "$c run $run: no X session" >&2
                stop_x
                continue
            fi
            if ! start_program; then
                missed_window "$c" "$run"
                stop_x
                continue
            fi
            prepare "$state" || missed[$c]=$((missed[$c] + 1))
            before=$(wc -l <"$work/err")
            t0=$(date +%s%N)
            kill "-$sig" "$xvfb"
            finish_program "$c" "$run"
            stop_x
            tally "$c" "$run" 1 "$expected_line"
        done
    done
done

# --- part 2: signals to the program while it plays ---------------------------------
if ((runs_sig > 0)); then
    start_x && start_wm openbox && poll 100 wm_announced || { echo "$0: no X session for part 2" >&2; exit 1; }
    for sig in $signals; do
        num=$(kill -l "$sig") || { echo "$0: unknown signal $sig" >&2; exit 2; }
        c="sig-$sig-playing"
        new_case "$c"
        for ((run = 1; run <= runs_sig; run++)); do
            if ! start_program; then
                missed_window "$c" "$run"
                continue
            fi
            prepare playing || missed[$c]=$((missed[$c] + 1))
            sleep 0.$((RANDOM % 10)) # somewhere in the first second of playback
            before=$(wc -l <"$work/err")
            t0=$(date +%s%N)
            kill "-$sig" "$app"
            finish_program "$c" "$run"
            tally "$c" "$run" $((128 + num)) ""
        done
    done
    stop_x
fi

# --- summary ---------------------------------------------------------------------------
echo
echo "program: $exe"
printf '%-20s %5s %-26s %9s %5s %10s %5s %7s %9s %7s %6s\n' case runs statuses status-ok cores core-files hangs max-ms stderr-ok streams missed
fail=0
for c in "${cases[@]}"; do
    st=$(tr ' ' '\n' <<<"${statuses[$c]}" | grep . | sort -n | uniq -c | awk '{printf "%s%s×%s", (NR > 1 ? " " : ""), $2, $1}')
    printf '%-20s %5s %-26s %9s %5s %10s %5s %7s %9s %7s %6s\n' "$c" "${n[$c]}" "${st:--}" "${good[$c]}" "${cores[$c]}" "${corefiles[$c]}" \
        "${hangs[$c]}" "${maxms[$c]}" "${lines_ok[$c]}" "${streams[$c]}" "${missed[$c]}"
    ((good[$c] == n[$c] && cores[$c] == 0 && hangs[$c] == 0 && lines_ok[$c] == n[$c] && streams[$c] == 0)) || fail=1
done
echo "(cores: runs with a core-dump status or a core file; core-files: core files written (needs core_pattern"
echo " to write into the working folder); status-ok: 1 after the X server died, 128+N after signal N; stderr-ok: exactly \"$expected_line\""
echo " after the X server died, nothing after a signal; streams: left on the sound server after the end;"
echo " missed: the state (window, animation, stream) was not seen before the blow; max-ms: to the end, 124 = hang)"
echo
echo "stderr lines after the blow (count, line), per case:"
for c in "${cases[@]}"; do
    [[ -s $work/lines.$c ]] || continue
    echo "  $c:"
    sort "$work/lines.$c" | uniq -c | sort -rn | head -8 | cut -c1-200 | sed 's/^/    /'
done
[[ -z $stacks ]] || echo "stacks of hung processes and backtraces of cores: $stacks"
exit "$fail"
