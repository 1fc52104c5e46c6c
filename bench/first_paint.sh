# Sourced by the start-up benchmarks (startup_memory.sh, startup_windows.sh)
# after xsession.sh, with KVARLET_REPORT_FIRST_PAINT set: each program
# measured says on stderr when it first painted its 800×600 window.
#
#   launch_to_first_paint SECONDS COMMAND...   starts COMMAND (its stderr in
#       $work/run.log) and waits at most SECONDS for that paint; sets pid,
#       and ms, the milliseconds from the launch to the paint
#   stop_program                               ends the program of pid
#   stats FILE COLUMN, median FILE COLUMN      min / median / max of a column

launch_to_first_paint() {
    local seconds=$1 log=$work/run.log start line deadline
    shift
    : >"$log"
    start=$EPOCHREALTIME
    "$@" 2>"$log" >/dev/null &
    pid=$!
    pids+=("$pid")
    deadline=$((SECONDS + seconds))
    until line=$(grep -m1 '^first paint 800x600 ' "$log"); do
        ((SECONDS < deadline)) || { echo "no first paint from ${*: -1}" >&2; cat "$log" >&2; return 1; }
        kill -0 "$pid" 2>/dev/null || { echo "${*: -1} ended before painting" >&2; cat "$log" >&2; return 1; }
        sleep 0.02
    done
    # The line ends in the paint's time, in seconds since 1970.
    ms=$(awk -v s="$start" -v p="${line##* }" 'BEGIN { printf "%.1f", (p - s) * 1000 }')
}

stop_program() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    unset 'pids[-1]'
}

stats() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { printf "%g / %g / %g", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'; }
median() { cut -d' ' -f"$2" "$1" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
