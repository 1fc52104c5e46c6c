# Sourced by the end-to-end scripts: ending the processes they start, and
# bounded waits.

# stop PID...: TERM, then KILL what is still there after 3 s.
stop() {
    for pid in "$@"; do [ -n "$pid" ] && kill "$pid" 2>/dev/null || true; done
    for pid in "$@"; do
        [ -n "$pid" ] || continue
        i=0
        while kill -0 "$pid" 2>/dev/null && [ $i -lt 30 ]; do sleep 0.1; i=$((i + 1)); done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}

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
