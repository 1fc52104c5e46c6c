#!/usr/bin/env bash
# Start-up under an address-space limit (ulimit -v), step by step: does the
# program either work or end with a clear message? Not a test; it prints one
# line per step and exits non-zero when a step missed the goal.
#
#   bench/ulimit_steps.sh KVARLET [FROM_MB TO_MB STEP_MB]
#
# In one Xvfb + openbox session, with a private PulseAudio server
# (tests/e2e/pulse_null_sink.sh), the program starts under each limit, from
# 60 to 300 MB in 10 MB steps and in 2 MB steps between 90 and 110 (or
# FROM..TO by STEP), and is given 10 s. Each step is one of:
#   works    its window covers the screen and shows the main window, centred;
#            the speaker is clicked and the sound noted (played: the
#            program's stream reached the server within 5 s; silent), then
#            it is closed through its close icon (SIGTERM if that fails) and
#            its exit status noted
#   message  it exited with a non-zero status and one line on stderr
#   unclear  it exited with no window, yet with status 0 or with no line or
#            several lines on stderr
#   hang     still running at the bound with no main window (e.g. the
#            backdrop, black): its stack is kept (the folder is printed), then
#            it is killed
#   crash    ended by a signal (status > 128; a core is counted when written)
# Goal: only works and message, and sound wherever it works; any other step
# makes the exit status 1.
# Needs Xvfb, openbox, xdotool, x11-utils, imagemagick, pulseaudio,
# pulseaudio-utils; gdb for the stacks.
set -uo pipefail

exe=${1:-}
[[ -x $exe ]] || { sed -n '2,27p' "$0" >&2; exit 2; }
exe=$(realpath "$exe") # the program runs in a folder of its own
if (($# >= 4)); then
    steps=$(seq "$2" "$4" "$3")
else
    steps=$({ seq 60 10 300; seq 90 2 110; } | sort -n | uniq)
fi
bound=100 # tenths of a second for a step

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/stress_lib.sh
source "$here/stress_lib.sh"
stress_tools openbox pulseaudio pactl
pulse_sh=$here/../tests/e2e/pulse_null_sink.sh
work=$(mktemp -d)
kept=""
app=""
mkdir -p "$work/cwd"

cleanup() {
    stress_cleanup
    "$pulse_sh" stop "$work/pulse" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

program_env
ulimit -c unlimited 2>/dev/null || true

"$pulse_sh" start "$work/pulse" >"$work/pulse.env" || { echo "$0: no PulseAudio server" >&2; exit 1; }
PULSE_SERVER=$(sed -n 's/^PULSE_SERVER=//p' "$work/pulse.env")
export PULSE_SERVER
start_x && start_wm openbox && poll 100 wm_announced || { echo "$0: no X session" >&2; exit 1; }

gone() { ! alive "$app"; }
shown_or_gone() { gone || main_window_centred "$app"; }
# The first lines of stderr and its last, joined by "|".
first_lines() {
    local n
    n=$(wc -l <"$work/err")
    { head -n 2 "$work/err"; ((n <= 2)) || { ((n == 3)) || echo "..."; tail -n 1 "$work/err"; }; } | cut -c1-160 | paste -sd '|'
}
what_shows() {
    local id x y w h out=""
    while read -r id x y w h; do out+="${w}x${h}+$x+$y "; done < <(windows_of "$app")
    [[ -z $out ]] || out+="(main area: $(main_area))"
    echo "${out:-no window}"
}
# The program's stream on the sound server.
playing() { timeout 2 pactl list sink-inputs 2>/dev/null | grep -q 'application.name = "Kvarlet"'; }

declare -A count=([works]=0 [message]=0 [unclear]=0 [hang]=0 [crash]=0)
played=0
printf '%7s  %-8s %-7s %s\n' limit outcome sound details
for mb in $steps; do
    : >"$work/err"
    rm -f "$work"/cwd/core*
    (ulimit -v $((mb * 1024)) && cd "$work/cwd" && exec "$exe") >/dev/null 2>"$work/err" &
    app=$!
    t0=$(date +%s%N)
    poll "$bound" shown_or_gone
    ms=$((($(date +%s%N) - t0) / 1000000))
    rc=""
    sound=-
    if alive "$app" && main_window_centred "$app"; then
        outcome=works
        sleep 0.3
        click_client 639 24
        if poll 50 playing; then sound=played played=$((played + 1)); else sound=silent; fi
        click_client 781 24
        if poll 50 gone; then
            wait "$app"
            rc=$?
            how="closed"
        else
            kill -TERM "$app"
            poll 50 gone
            how="close icon failed; SIGTERM"
            wait "$app"
            rc=$?
        fi
        lines=$(wc -l <"$work/err")
        details="window after $ms ms; $how, status $rc; stderr lines: $lines"
        ((lines == 0)) || details+=", most often: $(sort "$work/err" | uniq -c | sort -rn | head -n 1 | sed 's/^ *//' | cut -c1-120)"
    elif alive "$app"; then
        outcome=hang
        shows=$(what_shows)
        [[ -n $kept ]] || kept=$(mktemp -d /tmp/ulimit_hangs.XXXX)
        stack_of "$app" "$kept/${mb}MB.stack"
        cp "$work/err" "$kept/${mb}MB.stderr"
        details="shows: $shows; stderr: $(first_lines)"
    else
        wait "$app"
        rc=$?
        lines=$(wc -l <"$work/err")
        if ((rc > 128)); then
            outcome=crash
            details="status $rc (signal $((rc - 128)))"
            compgen -G "$work/cwd/core*" >/dev/null && details+=", core written"
            details+=" after $ms ms; stderr ($lines lines): $(first_lines)"
        elif ((rc != 0 && lines == 1)); then
            outcome=message
            details="status $rc after $ms ms: $(cat "$work/err")"
        else
            outcome=unclear
            details="status $rc after $ms ms, no window; stderr ($lines lines): $(first_lines)"
        fi
    fi
    stop_group "$app"
    app=""
    count[$outcome]=$((count[$outcome] + 1))
    printf '%4d MB  %-8s %-7s %s\n' "$mb" "$outcome" "$sound" "$details"
done

echo
echo "program: $exe"
echo "works ${count[works]} (sound played in $played), message ${count[message]}, unclear ${count[unclear]}, hang ${count[hang]}, crash ${count[crash]}"
[[ -z $kept ]] || echo "stacks and stderr of hangs: $kept"
((count[unclear] == 0 && count[hang] == 0 && count[crash] == 0 && played == count[works]))
