# Sourced by the benchmarks that need a real X server: checks that the
# programs of BUILD_DIR and the tools exist, makes a work folder, starts
# Xvfb (display number picked by the server) and openbox, and ends them on
# exit, newest first. Sets DISPLAY, work, pids (append your own) and xvfb
# (the server's pid), and offers wait_for CMD... (polls CMD for up to 15 s).
#
#   bench_programs KVARLET IDLE_WINDOW; bench_tools TOOL...; start_xsession
#
# SCREEN (default 1280x1024) is the server's screen size.

bench_programs() {
    local f
    for f in "$@"; do
        [[ -x $f ]] || { echo "missing $f (configure with -DKVARLET_BENCH=ON and build)" >&2; exit 1; }
    done
}

bench_tools() {
    local tool
    for tool in Xvfb openbox xdpyinfo xprop "$@"; do
        command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
    done
}

wait_for() {
    local deadline=$((SECONDS + 15))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || { echo "timed out waiting for: $*" >&2; return 1; }
        sleep 0.05
    done
}

work=$(mktemp -d)
pids=()
cleanup_xsession() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup_xsession EXIT

start_xsession() {
    Xvfb -displayfd 3 -screen 0 "${SCREEN:-1280x1024}x24" -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    xvfb=$!
    wait_for grep -q . "$work/display"
    export DISPLAY=":$(head -n 1 "$work/display")"
    wait_for xdpyinfo
    # Qt's own variables from the caller's environment would change the measurement.
    unset QT_QPA_PLATFORM QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS WAYLAND_DISPLAY
    # Without a session, a Qt program asking for its runtime folder makes
    # /tmp/runtime-USER and leaves it there: a private one, removed at exit.
    if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
        export XDG_RUNTIME_DIR=$work/runtime
        mkdir -m 700 "$XDG_RUNTIME_DIR"
    fi
    # An empty configuration home: openbox then uses the package's defaults.
    XDG_CONFIG_HOME=$work/config openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}
