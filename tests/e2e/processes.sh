# Sourced by the end-to-end scripts: ending the processes they start, and
# bounded waits.

# stop PID...: TERM, then KILL what is still there after 3 s.
stop() { end_within_3s "" "$@"; }

# stop_group PGID...: the same for the whole group each leads (started
# with setsid).
stop_group() { end_within_3s - "$@"; }

# end_within_3s PREFIX ID...: kill addresses PREFIX ID ("-" for the group).
end_within_3s() {
    end_prefix=$1
    shift
    for end_id in "$@"; do [ -n "$end_id" ] && kill -TERM "$end_prefix$end_id" 2>/dev/null || true; done
    for end_id in "$@"; do
        [ -n "$end_id" ] || continue
        i=0
        while kill -0 "$end_prefix$end_id" 2>/dev/null && [ $i -lt 30 ]; do sleep 0.1; i=$((i + 1)); done
        kill -KILL "$end_prefix$end_id" 2>/dev/null || true
        wait "$end_id" 2>/dev/null || true
    done
}

# The X tools wait for their server without end: where it hangs (stopped,
# or held by a grab), the check that asked fails after 20 s instead of the
# test hanging until ctest's limit. (`command TOOL` skips the bound, for a
# watcher run in the background and stopped by the script.)
for x_tool in xdotool xprop xwininfo xdpyinfo import; do
    eval "$x_tool() { timeout 20 $x_tool \"\$@\"; }"
done

# running PID: whether the process runs (an ended child that is not yet
# waited for still answers kill -0).
running() { [ -r "/proc/$1/stat" ] && ! grep -q ') Z' "/proc/$1/stat"; }

# wait_for TENTHS CMD...: polls CMD, its output dropped, for up to TENTHS
# tenths of a second.
wait_for() {
    n=$1
    shift
    i=0
    while ! "$@" >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -lt "$n" ] || return 1
        sleep 0.1
    done
}

# ended_with_zero PID WHAT: after WHAT was to end the program PID (a child
# of this shell), whether it ends within 15 s with code 0; says which.
ended_with_zero() {
    ended_pid=$1
    if ! wait_for 150 eval '! running "$ended_pid"'; then
        echo "FAILED: the program still runs after $2"
        return 1
    fi
    ended_code=0
    wait "$ended_pid" || ended_code=$?
    if [ $ended_code -eq 0 ]; then
        echo "ok: $2 ends the program with code 0"
    else
        echo "FAILED: the program ended with code $ended_code after $2"
    fi
    return $ended_code
}
