#!/bin/sh
# Started where no window can open, the program says so in one line on
# standard error and exits with 1, instead of Qt's advice to reinstall and
# an abort.
#
#   test_no_display.sh KVARLET
#
# Cases: DISPLAY not set; DISPLAY naming a display no X server serves; an
# empty QT_QPA_PLATFORM, which chooses nothing and so changes nothing; a
# Wayland session without Xwayland, where the line says what is missing; an
# X server that wants an authorisation cookie the program lacks (the
# server's reason in the line, not on a line of its own); and displays that
# accept the connection and never answer (a stopped Xvfb, a TCP listener
# that is no X server), where the line must come within 10 s.
# Needs Xvfb and python3 for the last three.
set -eu

[ $# -eq 1 ] || { echo "usage: $0 KVARLET" >&2; exit 2; }
kvarlet=$1
dir=$(mktemp -d)
app=""
xvfb=""
listener=""
cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null || true
    [ -n "$listener" ] && kill "$listener" 2>/dev/null || true
    stop_xvfb
    rm -rf "$dir"
}
# Ends the Xvfb started here (continued first: a stopped server ignores
# SIGTERM until then), with its lock and socket should it need SIGKILL.
stop_xvfb() {
    [ -n "$xvfb" ] || return 0
    kill -CONT "$xvfb" 2>/dev/null || true
    kill -TERM "$xvfb" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$xvfb" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$xvfb" 2>/dev/null; then
        kill -KILL "$xvfb" 2>/dev/null || true
        sleep 0.2
        rm -f "/tmp/.X$xvfb_display-lock" "/tmp/.X11-unix/X$xvfb_display"
    fi
    wait "$xvfb" 2>/dev/null || true
    xvfb=""
}
trap cleanup EXIT INT TERM

# A display number with neither a socket nor a lock file: no server behind it.
unused=99
while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do unused=$((unused + 1)); done

# Starts Xvfb with the arguments given, on a display number it picks;
# sets xvfb and xvfb_display once it serves.
start_xvfb() {
    rm -f "$dir/display"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp "$@" 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
    xvfb_display=$(head -n 1 "$dir/display" 2>/dev/null)
    [ -n "$xvfb_display" ] || { echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; return 1; }
}

# Runs the program in a clean environment plus "$@" (NAME=VALUE ...), at
# most 20 s; its exit status in $rc, its output in $dir/out and $dir/err.
run() {
    rc=0
    started=$(date +%s)
    env -i PATH=/usr/bin:/bin HOME="$dir" "$@" timeout -s KILL 20 "$kvarlet" >"$dir/out" 2>"$dir/err" || rc=$?
    seconds=$(($(date +%s) - started))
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
    if [ "$rc" -eq 1 ] && [ ! -s "$dir/out" ] && [ "$lines" -eq 1 ] && grep -Eq "$pattern" "$dir/err" \
        && [ "$seconds" -le 10 ]; then
        passed=$((passed + 1))
        echo "ok: $name"
    else
        failed=$((failed + 1))
        echo "FAILED: $name (exit $rc after $seconds s, $lines lines on stderr)"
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

# A server that wants a cookie: libxcb prints the server's reason on its own.
python3 - "$dir/server-auth" <<'EOF'
import os, struct, sys
def field(b): return struct.pack(">H", len(b)) + b
# One MIT-MAGIC-COOKIE-1 entry, valid for any address and display.
with open(sys.argv[1], "wb") as f:
    f.write(struct.pack(">H", 0xFFFF) + field(b"") + field(b"") + field(b"MIT-MAGIC-COOKIE-1") + field(os.urandom(16)))
EOF
: >"$dir/no-cookies"
if start_xvfb -auth "$dir/server-auth"; then
    expect "an X server that wants a cookie the program lacks" \
        "^kvarlet: cannot connect to the X display \":$xvfb_display\" \(refused: Authorization required[^;]*\); start it from a graphical session\$" \
        DISPLAY=":$xvfb_display" XAUTHORITY="$dir/no-cookies"
else
    failed=$((failed + 1))
fi
stop_xvfb

# A stopped X server: its socket accepts, nothing answers.
if start_xvfb; then
    kill -STOP "$xvfb"
    expect "a stopped X server" \
        "^kvarlet: cannot connect to the X display \":$xvfb_display\" \(it does not answer\); start it from a graphical session\$" \
        DISPLAY=":$xvfb_display"
else
    failed=$((failed + 1))
fi
stop_xvfb

# A TCP listener on an X display's port that accepts and never replies.
python3 - "$dir/port" <<'EOF' &
import socket, sys, time
s = socket.socket()
for display in range(50, 100):
    try:
        s.bind(("127.0.0.1", 6000 + display))
        break
    except OSError:
        continue
s.listen(4)
with open(sys.argv[1] + ".tmp", "w") as f:
    f.write(str(display))
import os
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
held = []
deadline = time.time() + 60  # never outlives a forgotten test by much
s.settimeout(1)
while time.time() < deadline:
    try:
        held.append(s.accept()[0])
    except socket.timeout:
        pass
EOF
listener=$!
for _ in $(seq 100); do [ -s "$dir/port" ] && break; sleep 0.1; done
if [ -s "$dir/port" ]; then
    expect "a TCP listener that never answers" \
        "^kvarlet: cannot connect to the X display \"127.0.0.1:$(cat "$dir/port")\" \(it does not answer\);" \
        DISPLAY="127.0.0.1:$(cat "$dir/port")"
else
    failed=$((failed + 1))
    echo "FAILED: the silent listener did not start"
fi
kill "$listener" 2>/dev/null || true
listener=""

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
