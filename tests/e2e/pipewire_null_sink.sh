#!/bin/sh
# A private PipeWire with its PulseAudio server (pipewire-pulse) and one null
# sink, for end-to-end sound tests; the PipeWire counterpart of
# pulse_null_sink.sh, with the same interface where they share one.
#
#   pipewire_null_sink.sh start DIR [--no-session-manager]
#                                       start PipeWire, its session manager
#                                       (WirePlumber) and pipewire-pulse;
#                                       prints PULSE_SERVER=...
#   pipewire_null_sink.sh session-manager DIR
#                                       start the session manager (after a
#                                       start without it)
#   pipewire_null_sink.sh stop DIR      stop everything started in DIR
#
# Everything lives in DIR: runtime folder, configuration, state, a D-Bus
# session bus of its own (WirePlumber quits without one), logs and pids;
# nothing of a desktop's own PipeWire or PulseAudio is touched or replaced.
# DIR/pulse.pid holds the pid of pipewire-pulse, the process that serves the
# PulseAudio protocol (as pulse_null_sink.sh's holds the daemon's). The
# default (and only) sink is "kvnull". WirePlumber's device monitors are off:
# it must not take the machine's sound cards from their owner. Without the
# session manager nothing links a stream to the sink, and a stream never
# becomes ready: a fault of its own.
set -eu

usage() {
    echo "usage: $0 start DIR [--no-session-manager] | session-manager DIR | stop DIR" >&2
    exit 2
}

[ $# -ge 2 ] || usage
cmd=$1
dir=$(mkdir -p "$2" && cd "$2" && pwd)
export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_STATE_HOME="$dir/state" \
    XDG_RUNTIME_DIR="$dir/xdg" PIPEWIRE_RUNTIME_DIR="$dir/xdg" \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus"
export PULSE_SERVER="unix:$dir/xdg/pulse/native"
# PipeWire's optional X11 bell module would open the caller's display.
unset DISPLAY WAYLAND_DISPLAY PULSE_SINK PIPEWIRE_REMOTE

# A process that has ended but is not yet reaped (its parent, this script,
# has gone, and the reaper that inherits it may be slow) counts as ended.
running() {
    case $(ps -o stat= -p "$1" 2>/dev/null) in
    '' | Z*) return 1 ;;
    esac
}
alive() { [ -f "$1" ] && running "$(cat "$1")"; }

stop_pid() { # pidfile
    if alive "$1"; then
        pid=$(cat "$1")
        kill -CONT "$pid" 2>/dev/null || true # a stopped process would not end
        kill -TERM "$pid" 2>/dev/null || true
        i=0
        while running "$pid" && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
        running "$pid" && kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -f "$1"
}

stop_all() {
    for p in pulse wireplumber pipewire dbus; do stop_pid "$dir/$p.pid"; done
}

# Polls "$@" every 0.1 s, 10 s at most.
wait_for() {
    i=0
    until "$@" >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -lt 100 ] || return 1
        sleep 0.1
    done
}

start_session_manager() {
    wireplumber >"$dir/wireplumber.log" 2>&1 </dev/null &
    echo $! >"$dir/wireplumber.pid"
    # Ready once it has made the null sink the default.
    wait_for sh -c 'timeout 5 pactl get-default-sink | grep -qx kvnull' || {
        echo "$0: the session manager did not come up; its log:" >&2
        cat "$dir/wireplumber.log" >&2
        return 1
    }
}

case $cmd in
start)
    [ $# -eq 2 ] || { [ $# -eq 3 ] && [ "$3" = --no-session-manager ]; } || usage
    if alive "$dir/pipewire.pid"; then
        echo "$0: a server already runs in $dir" >&2
        exit 1
    fi
    rm -rf "$XDG_RUNTIME_DIR" "$dir/bus"
    mkdir -p "$XDG_CONFIG_HOME/pipewire/pipewire.conf.d" "$XDG_CONFIG_HOME/wireplumber/main.lua.d" \
        "$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d" "$XDG_CONFIG_HOME/wireplumber/wireplumber.conf.d" \
        "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    cat >"$XDG_CONFIG_HOME/pipewire/pipewire.conf.d/kvnull.conf" <<'EOF'
context.objects = [
    { factory = adapter
        args = { factory.name = support.null-audio-sink node.name = kvnull
                 media.class = Audio/Sink audio.position = [ FL FR ] } }
]
EOF
    # WirePlumber 0.4 (Lua) and 0.5 (profiles): no device monitors.
    cat >"$XDG_CONFIG_HOME/wireplumber/main.lua.d/51-kv-no-devices.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
EOF
    echo 'bluez_monitor.enabled = false' >"$XDG_CONFIG_HOME/wireplumber/bluetooth.lua.d/51-kv-no-devices.lua"
    cat >"$XDG_CONFIG_HOME/wireplumber/wireplumber.conf.d/51-kv-no-devices.conf" <<'EOF'
wireplumber.profiles = {
  main = {
    monitor.alsa = disabled
    monitor.alsa-midi = disabled
    monitor.bluez = disabled
    monitor.v4l2 = disabled
    monitor.libcamera = disabled
  }
}
EOF
    dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >"$dir/dbus.log" 2>&1 </dev/null &
    echo $! >"$dir/dbus.pid"
    pipewire >"$dir/pipewire.log" 2>&1 </dev/null &
    echo $! >"$dir/pipewire.pid"
    pipewire-pulse >"$dir/pulse.log" 2>&1 </dev/null &
    echo $! >"$dir/pulse.pid"
    if ! wait_for timeout 5 pactl info || ! alive "$dir/pipewire.pid"; then
        echo "$0: PipeWire did not come up; its logs:" >&2
        cat "$dir/pipewire.log" "$dir/pulse.log" >&2
        stop_all
        exit 1
    fi
    if [ $# -eq 2 ]; then
        start_session_manager || { stop_all; exit 1; }
    fi
    echo "PULSE_SERVER=$PULSE_SERVER"
    ;;
session-manager)
    [ $# -eq 2 ] || usage
    alive "$dir/pipewire.pid" || { echo "$0: no server runs in $dir" >&2; exit 1; }
    alive "$dir/wireplumber.pid" || start_session_manager
    ;;
stop)
    [ $# -eq 2 ] || usage
    stop_all
    ;;
*)
    usage
    ;;
esac
