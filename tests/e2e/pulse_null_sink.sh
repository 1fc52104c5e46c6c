#!/bin/sh
# A private PulseAudio server with one null sink, for end-to-end sound tests
# on a machine with no sound server (CI runs as root, without a session).
#
#   pulse_null_sink.sh start DIR        start the server; prints PULSE_SERVER=...
#   pulse_null_sink.sh record DIR       start recording the sink's monitor
#   pulse_null_sink.sh stop-record DIR OUT.wav
#                                       stop recording; OUT.wav: mono 16-bit 44,100 Hz
#   pulse_null_sink.sh stop DIR         stop recording and the server
#
# Everything lives in DIR (sockets, state, logs, pids); nothing outside it is
# touched and only the processes started here are stopped. Clients reach the
# server with PULSE_SERVER=unix:DIR/native; its default (and only) sink is
# "kvnull". The server's log is DIR/pulse.log.
#
# Notes on running as root without a session: the daemon warns that it is
# not meant for root but runs (--system would need a pulse user); -n loads no
# default.pa, so no hardware, D-Bus or X11 modules; the native protocol is
# loaded by hand with anonymous auth on a socket of our own; exit on idle
# and client-requested exit are off, so only "stop" ends it. The monitor is
# recorded with parec into a raw file (parecord's own WAV writing was seen to
# drop the start of a recording), while a stream of silence keeps the sink
# running.
set -eu

usage() {
    echo "usage: $0 start|record|stop DIR, or stop-record DIR OUT.wav" >&2
    exit 2
}

[ $# -ge 2 ] || usage
cmd=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
socket=$dir/native
export PULSE_SERVER="unix:$socket"
# The daemon and its clients keep their files here, not in root's home.
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_RUNTIME_DIR="$dir/xdg" \
    PULSE_RUNTIME_PATH="$dir/runtime" PULSE_STATE_PATH="$dir/state"

alive() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }

stop_pid() { # pidfile signal
    if alive "$1"; then
        pid=$(cat "$1")
        kill "-$2" "$pid" 2>/dev/null || true
        i=0
        while kill -0 "$pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
        kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$1"
}

case $cmd in
start)
    [ $# -eq 2 ] || usage
    if alive "$dir/pulse.pid"; then
        echo "$0: a server already runs in $dir" >&2
        exit 1
    fi
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH"
    chmod 700 "$XDG_RUNTIME_DIR" "$PULSE_RUNTIME_PATH"
    rm -f "$socket"
    pulseaudio --daemonize=no --system=false -n --use-pid-file=false --disable-shm=yes \
        --high-priority=yes --realtime=yes \
        --exit-idle-time=-1 --disallow-exit --log-target=stderr --log-level=notice \
        --load="module-null-sink sink_name=kvnull rate=44100 channels=2" \
        --load="module-native-protocol-unix socket=$socket auth-anonymous=1" \
        >"$dir/pulse.log" 2>&1 </dev/null &
    echo $! >"$dir/pulse.pid"
    i=0
    until timeout 5 pactl info >/dev/null 2>&1; do
        i=$((i + 1))
        if [ $i -ge 100 ] || ! alive "$dir/pulse.pid"; then
            echo "$0: the server did not come up; its log:" >&2
            cat "$dir/pulse.log" >&2
            stop_pid "$dir/pulse.pid" TERM
            exit 1
        fi
        sleep 0.1
    done
    echo "PULSE_SERVER=$PULSE_SERVER"
    ;;
record)
    [ $# -eq 2 ] || usage
    alive "$dir/pulse.pid" || { echo "$0: no server runs in $dir" >&2; exit 1; }
    stop_pid "$dir/parec.pid" TERM
    stop_pid "$dir/keeper.pid" TERM
    # An idle null sink renders nothing, and its monitor then delivers time
    # in bursts with gaps; a stream of silence keeps it running in real time.
    pacat --playback --device=kvnull --rate=44100 --channels=1 --format=s16le --latency-msec=20 \
        </dev/zero >/dev/null 2>"$dir/keeper.log" &
    echo $! >"$dir/keeper.pid"
    parec --device=kvnull.monitor --rate=44100 --channels=1 --format=s16le --latency-msec=20 \
        >"$dir/record.raw" 2>"$dir/parec.log" </dev/null &
    echo $! >"$dir/parec.pid"
    # The monitor delivers in fits while the streams settle: return once the
    # recording has grown steadily for half a second (or give up after 10 s).
    i=0
    last=-1
    steady=0
    while [ $steady -lt 5 ]; do
        i=$((i + 1))
        [ $i -lt 100 ] || { echo "$0: the recording did not start" >&2; cat "$dir/parec.log" >&2; exit 1; }
        sleep 0.1
        size=$(wc -c <"$dir/record.raw")
        # 0.1 s is 8,820 bytes; count a tick in which at least half arrived.
        if [ "$last" -ge 0 ] && [ $((size - last)) -ge 4410 ]; then steady=$((steady + 1)); else steady=0; fi
        last=$size
    done
    ;;
stop-record)
    [ $# -eq 3 ] || usage
    stop_pid "$dir/parec.pid" TERM
    stop_pid "$dir/keeper.pid" TERM
    [ -f "$dir/record.raw" ] || { echo "$0: nothing was recorded in $dir" >&2; exit 1; }
    sox -R -t raw -r 44100 -e signed-integer -b 16 -c 1 "$dir/record.raw" "$3"
    ;;
stop)
    [ $# -eq 2 ] || usage
    stop_pid "$dir/parec.pid" TERM
    stop_pid "$dir/keeper.pid" TERM
    stop_pid "$dir/pulse.pid" TERM
    rm -f "$socket"
    ;;
*)
    usage
    ;;
esac
