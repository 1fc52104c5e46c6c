#!/bin/sh
# Started where no window can open, the program says so in one line on
# standard error and exits with 1, instead of Qt's advice to reinstall and
# an abort.
#
#   test_no_display.sh KVARLET
#
# Cases: DISPLAY not set; DISPLAY naming a display no X server serves; an
# empty QT_QPA_PLATFORM, which chooses nothing and so changes nothing; and a
# Wayland session without Xwayland, where the line says what is missing.
set -eu

[ $# -eq 1 ] || { echo "usage: $0 KVARLET" >&2; exit 2; }
kvarlet=$1
dir=$(mktemp -d)
app=""
cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT INT TERM

# A display number with neither a socket nor a lock file: no server behind it.
unused=99
while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do unused=$((unused + 1)); done

# Runs the program in a clean environment plus "$@" (NAME=VALUE ...), at
# most 20 s; its exit status in $rc, its output in $dir/out and $dir/err.
run() {
    rc=0
    env -i PATH=/usr/bin:/bin HOME="$dir" "$@" timeout -s KILL 20 "$kvarlet" >"$dir/out" 2>"$dir/err" || rc=$?
}

passed=0
failed=0
# expect NAME PATTERN [NAME=VALUE ...]: exit 1, nothing on stdout, exactly
# one line on stderr, matching PATTERN (grep -E).
expect() {
    name=$1
    pattern=$2
    shift 2
    run "$@"
    lines=$(wc -l <"$dir/err")
    if [ "$rc" -eq 1 ] && [ ! -s "$dir/out" ] && [ "$lines" -eq 1 ] && grep -Eq "$pattern" "$dir/err"; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name (exit $rc, $lines lines on stderr)"
        sed 's/^/  stderr: /' "$dir/err"
    fi
}

expect "DISPLAY not set" \
    '^kvarlet: no X display to open \(DISPLAY is not set\); start it from a graphical session$'
expect "DISPLAY=:$unused, no server there" \
    "^kvarlet: cannot connect to the X display \":$unused\"; start it from a graphical session\$" DISPLAY=":$unused"
expect "DISPLAY=:$unused with an empty QT_QPA_PLATFORM" \
    "^kvarlet: cannot connect to the X display \":$unused\";" DISPLAY=":$unused" QT_QPA_PLATFORM=

expect "a Wayland session without Xwayland" \
    '^kvarlet: no X display to open \(DISPLAY is not set\); in a Wayland session the program needs Xwayland$' \
    WAYLAND_DISPLAY=wayland-0

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
