#!/usr/bin/env bash
# Exit stress: how often ending the program while the sound service is busy
# aborts or ends with a non-zero code. Not a test; it reports counts.
#
#   bench/exit_stress.sh sound    PLAY_WAV [RUNS [QUIT_MS]]
#       the sound service alone: kv_play_wav plays the commentary from a
#       private PulseAudio server and quits QUIT_MS (150) into playback,
#       RUNS (300) times
#   bench/exit_stress.sh playing  KVARLET [RUNS]
#       the whole program under Xvfb + openbox: click the speaker, wait until
#       the server has the stream, then click the close icon; RUNS (200)
#   bench/exit_stress.sh idle     KVARLET [RUNS]
#       the same, closed while nothing plays; RUNS (200)
#   bench/exit_stress.sh server-killed KVARLET [RUNS]
#       the sound server is killed while the commentary plays: the program
#       must still answer and exit 0 when closed; RUNS (5)
#
# One Xvfb, one openbox and one PulseAudio server serve the whole loop; every
# wait polls with a bound, and everything started here is ended on exit.
# Needs Xvfb, openbox, xdotool, pulseaudio, pulseaudio-utils.
set -euo pipefail
set -m # every background job in a process group of its own, killed as a whole

mode=${1:-}
exe=${2:-}
case $mode in
sound) runs=${3:-300}; quit_ms=${4:-150} ;;
playing | idle) runs=${3:-200} ;;
server-killed) runs=${3:-5} ;;
*) sed -n '2,20p' "$0" >&2; exit 2 ;;
esac
[[ -x $exe ]] || { echo "$0: $exe is not an executable" >&2; exit 2; }

here=$(cd "$(dirname "$0")" && pwd)
pulse_sh=$here/../tests/e2e/pulse_null_sink.sh
sound=$here/../resources/sound/SND_KOMENT.wav
work=$(mktemp -d)
xvfb="" wm="" app=""

stop_group() { # pid
    [[ -n $1 ]] || return 0
    kill -TERM -- "-$1" 2>/dev/null || true
    local i
    for ((i = 0; i < 30; i++)); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    stop_group "$app"
    stop_group "$wm"
    stop_group "$xvfb"
    "$pulse_sh" stop "$work/pulse" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Polls "$@" every 50 ms for up to $bound tenths of a second.
bound=150
poll() {
    local i
    for ((i = 0; i < bound * 2; i++)); do "$@" && return 0; sleep 0.05; done
    return 1
}

start_pulse() {
    "$pulse_sh" start "$work/pulse" >"$work/pulse.env"
    PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$work/pulse.env")
    export PULSE_SERVER
}
stream_playing() { [[ -n $(pactl list short sink-inputs 2>/dev/null) ]]; }

ok=0 aborted=0 nonzero=0 hung=0 unplayed=0
tally() { # exit code, log
    local rc=$1
    if ((rc == 0)); then
        ok=$((ok + 1))
    elif ((rc == 124)); then
        hung=$((hung + 1))
    elif ((rc > 128)); then
        aborted=$((aborted + 1))
        echo "run $run: killed by signal $((rc - 128))" >&2
        grep -m3 -i 'assert\|abort' "$2" >&2 || true
    else
        nonzero=$((nonzero + 1))
        echo "run $run: exit code $rc" >&2
        tail -3 "$2" >&2 || true
    fi
}

report() {
    echo "mode=$mode runs=$runs ok=$ok aborted=$aborted nonzero=$nonzero hung=$hung not-playing-at-close=$unplayed" \
        "close-clicked-twice=${reclicks:-0}"
    ((aborted == 0 && nonzero == 0 && hung == 0))
}

if [[ $mode == sound ]]; then
    start_pulse
    for ((run = 1; run <= runs; run++)); do
        rc=0
        timeout -k 2 20 "$exe" "$sound" "$quit_ms" >"$work/run.log" 2>&1 || rc=$?
        grep -q "PlaySoundA: TRUE" "$work/run.log" || unplayed=$((unplayed + 1))
        tally "$rc" "$work/run.log"
    done
    report
    exit
fi

# --- the whole program under Xvfb + openbox -----------------------------------
export QT_QPA_PLATFORM=xcb
# No session bus: otherwise libdbus autolaunches one per display that outlives us.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-session-bus
unset QT_FONT_DPI QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING WAYLAND_DISPLAY
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
bound=100 poll test -s "$work/display" || { echo "$0: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
XDG_CONFIG_HOME=$work/openbox openbox >/dev/null 2>&1 &
wm=$!
bound=100 poll xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 || { echo "$0: openbox did not start" >&2; exit 1; }
start_pulse

# The main window is 800x600, centred on the 1280x1024 screen: client (0, 0)
# is screen (240, 212). The speaker imgHover is 30x30 at (624, 9), the close
# icon Image1 10x10 at (776, 19).
# (No --sync: it waits for the pointer to move, forever when it is already there.)
click_client() { xdotool mousemove $((240 + $1)) $((212 + $2)) click 1; }
main_window_shown() { xdotool search --onlyvisible --pid "$app" --name '^Kvarlet$' >/dev/null 2>&1; }
gone() { ! kill -0 "$app" 2>/dev/null; }

# Starts the program; 0 once its main window shows (and a moment more, for
# the window manager to settle it).
start_program() {
    "$exe" >"$work/run.log" 2>&1 &
    app=$!
    poll main_window_shown && sleep 0.3
}
# Closes the program through its close icon; its exit code (124: still
# running). A click the window did not take (seen in a few runs in a hundred
# right after start-up) is repeated once after 3 s, and counted.
reclicks=0
close_program() {
    click_client 781 24
    local rc=0
    if ! bound=30 poll gone; then
        reclicks=$((reclicks + 1))
        click_client 781 24
    fi
    if poll gone; then wait "$app" || rc=$?; else rc=124; fi
    stop_group "$app"
    app=""
    return "$rc"
}

for ((run = 1; run <= runs; run++)); do
    if [[ $mode == server-killed ]] && ((run > 1)); then
        # A fresh server for every run (the killed one may linger unreaped).
        "$pulse_sh" stop "$work/pulse" >/dev/null 2>&1 || true
        start_pulse
    fi
    if ! start_program; then
        echo "run $run: no main window" >&2
        hung=$((hung + 1))
        stop_group "$app"; app=""
        continue
    fi
    if [[ $mode != idle ]]; then
        click_client 639 24
        bound=50 poll stream_playing || unplayed=$((unplayed + 1))
    fi
    if [[ $mode == server-killed ]]; then
        sleep 0.5
        kill -KILL "$(cat "$work/pulse/pulse.pid")" 2>/dev/null || { echo "run $run: the server had gone by itself:" >&2; tail -5 "$work/pulse/pulse.log" >&2; }
        sleep 1
        # Still answering: a click on the speaker with no server is harmless.
        click_client 639 24
        sleep 0.3
        main_window_shown || { echo "run $run: the window went with the server" >&2; }
    fi
    rc=0
    close_program || rc=$?
    tally "$rc" "$work/run.log"
done
report
