#!/bin/sh
# Started where no window can open, the program says so in one line on
# standard error and exits with 1, instead of Qt's advice to reinstall and
# an abort.
#
#   test_no_display.sh KVARLET
#
# Cases, each with QT_QPA_PLATFORM unset and set to xcb: DISPLAY not set;
# DISPLAY naming a display no X server serves; a Wayland session without
# Xwayland, where the line says what is missing; an X server that wants an
# authorisation cookie the program lacks (the server's reason in the line,
# not on a line of its own); displays that accept the connection and never
# answer (a stopped Xvfb, a TCP listener that is no X server), where the
# line must come within 10 s; a "display" that sends garbage and closes,
# again at every connection, and one that refuses with a reason full of
# terminal control codes (shown as '?', on the one line).
# Also: an empty QT_QPA_PLATFORM, which chooses nothing and so changes
# nothing; QT_QPA_PLATFORM=wayland with no compositor (no socket, a socket
# nobody listens on, no XDG_RUNTIME_DIR); and limits on open files
# (ulimit -n) too low to start, said before anything else is tried.
# Needs Xvfb and python3 for the servers.
set -eu

[ $# -eq 1 ] || { echo "usage: $0 KVARLET" >&2; exit 2; }
kvarlet=$1
dir=$(mktemp -d)
app=""
xvfb=""
listener=""
cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null || true
    for pid in $listener; do kill "$pid" 2>/dev/null || true; done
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
# most 20 s, under ulimit -n $files where that is set; its exit status in
# $rc, its output in $dir/out and $dir/err.
files=""
run() {
    rc=0
    started=$(date +%s)
    (
        [ -z "$files" ] || ulimit -n "$files"
        exec env -i PATH=/usr/bin:/bin HOME="$dir" "$@" timeout -s KILL 20 "$kvarlet"
    ) >"$dir/out" 2>"$dir/err" || rc=$?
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

# Listeners on X displays' TCP ports that are no X server (listen MODE
# FILE): "silent" accepts and never replies; "garbage" sends random bytes
# and closes, at every connection; "refusal" answers the set-up with a
# refusal whose reason is terminal control codes. Each writes its display
# number to FILE, and ends within 60 s should the test forget it.
listen() { # mode file
    python3 - "$1" "$2" <<'EOF' &
import os, socket, struct, sys, time
mode, out = sys.argv[1], sys.argv[2]
s = socket.socket()
for display in range(50, 100):
    try:
        s.bind(("127.0.0.1", 6000 + display))
        break
    except OSError:
        continue
s.listen(4)
with open(out + ".tmp", "w") as f:
    f.write(str(display))
os.rename(out + ".tmp", out)
reason = b"\x1b[2J\x1b[31mreinstall\x07\r\nnow\x9b"
held = []
deadline = time.time() + 60
s.settimeout(1)
while time.time() < deadline:
    try:
        c = s.accept()[0]
    except socket.timeout:
        continue
    try:
        if mode == "garbage":
            c.sendall(os.urandom(4096))
            c.close()
        elif mode == "refusal":
            order = "<" if c.recv(12)[:1] == b"l" else ">"
            pad = (4 - len(reason) % 4) % 4
            c.sendall(struct.pack(order + "BBHHH", 0, len(reason), 11, 0, (len(reason) + pad) // 4)
                      + reason + b"\0" * pad)
            time.sleep(0.2)
            c.close()
        else:
            held.append(c)
    except OSError:
        pass
EOF
    listener="$listener $!"
    for _ in $(seq 100); do [ -s "$2" ] && return 0; sleep 0.1; done
    failed=$((failed + 1))
    echo "FAILED: the $1 listener did not start"
    return 1
}

# A server that wants a cookie: libxcb prints the server's reason on its own.
python3 - "$dir/server-auth" <<'EOF'
import os, struct, sys
def field(b): return struct.pack(">H", len(b)) + b
# One MIT-MAGIC-COOKIE-1 entry, valid for any address and display.
with open(sys.argv[1], "wb") as f:
    f.write(struct.pack(">H", 0xFFFF) + field(b"") + field(b"") + field(b"MIT-MAGIC-COOKIE-1") + field(os.urandom(16)))
EOF
: >"$dir/no-cookies"
silent="" garbage="" refusal=""
listen silent "$dir/silent" && silent=$(cat "$dir/silent")
listen garbage "$dir/garbage" && garbage=$(cat "$dir/garbage")
listen refusal "$dir/refusal" && refusal=$(cat "$dir/refusal")

# The X cases, with the platform left to the program and chosen by name.
for xcb in "" QT_QPA_PLATFORM=xcb; do
    on=${xcb:+, $xcb}
    expect "DISPLAY not set$on" \
        '^kvarlet: no X display to open \(DISPLAY is not set\); start it from a graphical session$' ${xcb:+"$xcb"}
    expect "DISPLAY=:$unused, no server there$on" \
        "^kvarlet: cannot connect to the X display \":$unused\"; start it from a graphical session\$" \
        ${xcb:+"$xcb"} DISPLAY=":$unused"
    expect "a Wayland session without Xwayland$on" \
        '^kvarlet: no X display to open \(DISPLAY is not set\); in a Wayland session the program needs Xwayland$' \
        ${xcb:+"$xcb"} WAYLAND_DISPLAY=wayland-0
    if start_xvfb -auth "$dir/server-auth"; then
        expect "an X server that wants a cookie the program lacks$on" \
            "^kvarlet: cannot connect to the X display \":$xvfb_display\" \(refused: Authorization required[^;]*\); start it from a graphical session\$" \
            ${xcb:+"$xcb"} DISPLAY=":$xvfb_display" XAUTHORITY="$dir/no-cookies"
    else
        failed=$((failed + 1))
    fi
    stop_xvfb
    # A stopped X server: its socket accepts, nothing answers.
    if start_xvfb; then
        kill -STOP "$xvfb"
        expect "a stopped X server$on" \
            "^kvarlet: cannot connect to the X display \":$xvfb_display\" \(it does not answer\); start it from a graphical session\$" \
            ${xcb:+"$xcb"} DISPLAY=":$xvfb_display"
    else
        failed=$((failed + 1))
    fi
    stop_xvfb
    [ -z "$silent" ] || expect "a TCP listener that never answers$on" \
        "^kvarlet: cannot connect to the X display \"127.0.0.1:$silent\" \(it does not answer\);" \
        ${xcb:+"$xcb"} DISPLAY="127.0.0.1:$silent"
    [ -z "$garbage" ] || expect "a listener that sends garbage$on" \
        "^kvarlet: (cannot connect to the X display \"127.0.0.1:$garbage\"( \([ -~]*\))?; start it from a graphical session|the window system could not be started \(qt.qpa.xcb: could not connect to display 127.0.0.1:$garbage\))\$" \
        ${xcb:+"$xcb"} DISPLAY="127.0.0.1:$garbage"
    [ -z "$refusal" ] || expect "a refusal in terminal control codes$on" \
        "^kvarlet: cannot connect to the X display \"127.0.0.1:$refusal\" \(refused: [ -~]*reinstall[ -~]*\); start it from a graphical session\$" \
        ${xcb:+"$xcb"} DISPLAY="127.0.0.1:$refusal"
done
expect "DISPLAY=:$unused with an empty QT_QPA_PLATFORM" \
    "^kvarlet: cannot connect to the X display \":$unused\";" DISPLAY=":$unused" QT_QPA_PLATFORM=

# Qt's Wayland platform chosen, no compositor to take it.
mkdir -p -m 700 "$dir/xdg"
expect "QT_QPA_PLATFORM=wayland, no compositor's socket" \
    "^kvarlet: no Wayland compositor at $dir/xdg/wayland-0 \(No such file or directory\)\$" \
    QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR="$dir/xdg"
# What a compositor that crashed leaves: its socket, nobody listening.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$dir/xdg/wayland-1"
expect "QT_QPA_PLATFORM=wayland, a compositor's socket left behind" \
    "^kvarlet: no Wayland compositor at $dir/xdg/wayland-1 \(Connection refused\)\$" \
    QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR="$dir/xdg" WAYLAND_DISPLAY=wayland-1
# A "compositor" that takes the connection and closes it at once.
python3 - "$dir/xdg/wayland-2" <<'EOF' &
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(4)
s.settimeout(30)
try:
    while True:
        s.accept()[0].close()
except OSError:
    pass
EOF
listener="$listener $!"
for _ in $(seq 100); do [ -S "$dir/xdg/wayland-2" ] && break; sleep 0.1; done
# Qt 6.4 says the connection broke; Qt 6.8 fails a step later and says
# that step (loading the shell integration), which the line carries.
expect "QT_QPA_PLATFORM=wayland, a compositor that closes the connection" \
    '^kvarlet: (the Wayland compositor closed the connection|the window system could not be started \(qt\.qpa\.wayland: [ -~]+\))$' \
    QT_QPA_PLATFORM=wayland XDG_RUNTIME_DIR="$dir/xdg" WAYLAND_DISPLAY=wayland-2
expect "QT_QPA_PLATFORM=wayland, no XDG_RUNTIME_DIR" \
    '^kvarlet: no Wayland compositor at "wayland-0" \(XDG_RUNTIME_DIR is not set\)$' QT_QPA_PLATFORM=wayland

# Too few open files for start-up: said before the display is tried. The
# limits leave 1 to about 10 free beside what this shell has open (3 with
# nothing but the standard streams: ulimit -n 4 to 13).
open_here=$(ls /proc/$$/fd | wc -l)
for free in 1 3 5 10; do
    files=$((open_here + free))
    expect "ulimit -n $files" \
        "^kvarlet: too few file descriptors \(limit $files, [0-9]+ of them free; the window needs 16\)\$" \
        DISPLAY=":$unused"
done
files=""

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
