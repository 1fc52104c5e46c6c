#!/usr/bin/env bash
# The real kvarlet.exe under Wine in a real X server (Xvfb + openbox), its
# sound at a private PulseAudio null sink, driven as a pupil drives it:
#   - the screen black with the 800×600 main window centred;
#   - a run set by the keyboard alone (End on v0, Tab, Home on a, Tab,
#     Space on Start) goes tick by tick as the desktop's run of the same
#     values, to its end, and its end is announced to a screen reader
#     (what a reader in another process hears of the program's live
#     region, LISTENER.exe: announcement_listener.cpp; or, where Wine's UI
#     Automation takes the notification event, the words given to it);
#   - the speaker turns red under the pointer, its click is heard, a second
#     click a second later starts the commentary (SOUND.wav, what the
#     program holds) again from its beginning, Alt+F4 during the commentary
#     ends the program with 0 and silences it;
#   - the close icon ends it with 0;
#   - all the while one task-bar button: one window of the program that a
#     task bar lists, as the window manager manages it and as Windows'
#     task bar would choose it (BUTTONS.exe: taskbar_buttons.cpp).
#
#   test_program.sh KVARLET.exe DESKTOP_TRACE WINEPREFIX SOUND.wav LISTENER.exe BUTTONS.exe [SHOTS_DIR]
set -euo pipefail
export LC_ALL=C
[[ $# -ge 6 ]] || { echo "usage: $0 KVARLET.exe DESKTOP_TRACE WINEPREFIX SOUND.wav LISTENER.exe BUTTONS.exe [SHOTS_DIR]" >&2; exit 2; }
exe=$1 desktop=$2 sound=$4 listener=$5 buttons=$6 shots=${7:-}
export WINEPREFIX=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
[[ -x $desktop ]] || { echo "missing the desktop's $desktop" >&2; exit 1; }

. "$root/bench/xsession.sh"
. "$here/program_window.sh"
bench_tools wine xwininfo xdotool import convert pulseaudio parec sox
pulse=$work/pulse
# The Wine session ends before its display and its sound server do: Wine's
# processes do not end on the signal cleanup_xsession sends, so what this
# test started in the prefix (a listener, a program left running on a
# failure) is ended through the wineserver.
trap 'sh "$root/scripts/wine.sh" --end || true
      sh "$root/tests/e2e/pulse_null_sink.sh" stop "$pulse" >/dev/null 2>&1 || true; cleanup_xsession' EXIT
start_xsession
eval "$(sh "$root/tests/e2e/pulse_null_sink.sh" start "$pulse" | grep '^PULSE_SERVER=')"
export PULSE_SERVER
# A session started elsewhere without this display would keep its desktop
# without one.
sh "$root/scripts/wine.sh" --end

passed=0 failed=0
check() { # check WHAT CONDITION...
    local what=$1
    shift
    if "$@"; then
        echo "ok   $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what" >&2
        failed=$((failed + 1))
    fi
}
screen=$(xwininfo -root | awk '/-geometry/ { sub(/\+.*/, "", $2); print $2 }')
sw=${screen%x*} sh=${screen#*x}
# The main window's place on the screen: centred.
mx=$(((sw - 800) / 2)) my=$(((sh - 600) / 2))

shot() { import -window root "$work/$1.png"; [[ -z $shots ]] || { mkdir -p "$shots"; cp "$work/$1.png" "$shots/windows-$1.png"; }; }
# Pixels of a rectangle W H X Y of a screenshot that are clearly red.
red_pixels() {
    convert "$work/$1.png" -crop "$2x$3+$4+$5" +repage txt:- |
        awk -F'[(),]' 'NR > 1 && $3 > 160 && $4 < 100 && $5 < 100 { n++ } END { print n + 0 }'
}
# The loudest sample of the recording from byte OFFSET on.
peak() {
    python3 - "$pulse/record.raw" "$1" <<'PY'
import array, sys
data = open(sys.argv[1], 'rb').read()[int(sys.argv[2]) & ~1:]
a = array.array('h', data[:len(data) // 2 * 2])
print(max((abs(x) for x in a), default=0))
PY
}
size() { stat -c %s "$pulse/record.raw" 2>/dev/null || echo 0; }

# The program's X windows that a task bar lists (EWMH): the clients the
# window manager manages, but not those that ask to be left out of it, nor
# transient ones, nor docks, menus, tool windows and the like. One line each.
listed_clients() {
    local id props
    for id in $(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ,); do
        props=$(xprop -id "$id" WM_CLASS _NET_WM_WINDOW_TYPE _NET_WM_STATE WM_TRANSIENT_FOR _NET_WM_PID)
        grep -q '^WM_CLASS.*"kvarlet.exe"' <<<"$props" || continue
        ! grep -q '_NET_WM_STATE_SKIP_TASKBAR' <<<"$props" || continue
        ! grep -Eq '_NET_WM_WINDOW_TYPE_(DESKTOP|DOCK|TOOLBAR|MENU|UTILITY|SPLASH)' <<<"$props" || continue
        ! grep -q '^WM_TRANSIENT_FOR(WINDOW)' <<<"$props" || continue
        echo "$id pid $(sed -n 's/^_NET_WM_PID(CARDINAL) = //p' <<<"$props")"
    done
}
# One task-bar button, seen from both sides: by the window manager, and by
# Windows' rules inside Wine.
one_button() { # one_button WHEN
    local x w
    x=$(listed_clients)
    w=$(sh "$root/scripts/wine.sh" "$buttons" "$(basename "$exe")" | tr -d '\r' || true)
    check "one task-bar button $1 (listed by the window manager: ${x//$'\n'/ | }; by Windows' rules: ${w//$'\n'/ | })" \
        test "$(grep -c . <<<"$x")" = 1 -a "$(grep -c . <<<"$w")" = 1
}

# start: the program under Wine, shown and painted; sets pid.
start() {
    # Wine 10's UiaRaiseNotificationEvent is a stub that tells no client;
    # its fixme line is where the words given to it can be read.
    KVARLET_TRACE_FILE=$work/ticks.txt KVARLET_TRACE_NAMES=imgPaint,imgV,imgS,imgLod,lblVakt,lblV,lblA,btnPauza \
        KVARLET_WINEDEBUG=-all,fixme+uiautomation sh "$root/scripts/wine.sh" "$exe" >"$work/program.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    local deadline=$((SECONDS + 60))
    until program_window_shown "$work/start.png"; do
        ((SECONDS < deadline)) || { echo "FAILED: no window of $screen from kvarlet.exe" >&2; cat "$work/program.log" >&2; exit 1; }
        kill -0 "$pid" 2>/dev/null || { echo "FAILED: kvarlet.exe ended before showing" >&2; cat "$work/program.log" >&2; exit 1; }
        sleep 0.2
    done
    sleep 0.5
}
# ended: waits up to 10 s for the program to end; sets rc to its exit
# status (in this shell, whose child it is).
ended() {
    local deadline=$((SECONDS + 10))
    rc=0
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
        rc="still running"
        return
    fi
    wait "$pid" || rc=$?
    unset 'pids[-1]'
}

start
shot start
corner=$(convert "$work/start.png" -format '%[fx:int(255*p{2,2}.intensity)]' info:)
trimmed=$(convert "$work/start.png" -trim -format '%wx%h%X%Y' info:)
check "the screen black around the 800x600 main window centred ($trimmed)" test "$corner" = 0 -a "$trimmed" = "800x600+$mx+$my"
one_button "at the start"

# What a screen reader hears announced, from here on.
# (Not in pids: ended by taskkill below, or with the prefix's processes.)
sh "$root/scripts/wine.sh" "$listener" >"$work/heard.txt" 2>"$work/listener.log" &
wait_for grep -q "^listening" "$work/heard.txt"
told_from=$(wc -l <"$work/program.log")
# The texts of the notification events the program raised since, from
# Wine's fixme lines: debugstr_w's L"…", with \XXXX for a character
# outside ASCII.
notified() {
    tail -n +$((told_from + 1)) "$work/program.log" | python3 -c '
import re, sys
for line in sys.stdin:
    m = re.search(r"UiaRaiseNotificationEvent \(\w+, \d+, \d+, L\"((?:[^\"\\]|\\.)*)\"", line)
    if m:
        print(re.sub(r"\\([0-9a-f]{4}|.)", lambda e: chr(int(e.group(1), 16)) if len(e.group(1)) == 4
                     else {"n": "\n", "t": "\t", "r": "\r"}.get(e.group(1), e.group(1)), m.group(1)))'
}

# A run by the keyboard alone: the focus starts on the v0 slider.
: >"$work/ticks.txt"
xdotool key --delay 150 End Tab Home Tab space
QT_QPA_PLATFORM=offscreen "$desktop" 20 -20 1 2>/dev/null | sed -n 's/^tick [0-9]* //p' >"$work/desktop.txt"
want=$(wc -l <"$work/desktop.txt")
deadline=$((SECONDS + 180))
while (($(wc -l <"$work/ticks.txt") < want)) && ((SECONDS < deadline)); do sleep 0.5; done
sleep 1
check "the run set by the keyboard: $want ticks as the desktop's run of v0 20, a -20" cmp -s "$work/desktop.txt" "$work/ticks.txt"
# Its end said once, in the words of the other backends: the final velocity.
final="Okamžitá rychlost $(tail -n 1 "$work/desktop.txt" | sed -n "s/.*lblVakt@[^']*'\([^']*\)'.*/\1/p")"
heard=$({ tail -n +2 "$work/heard.txt" | tr -d '\r'; notified; })
check "the end of the run announced: '$final' (heard: '${heard//$'\n'/ | }')" test "$heard" = "$final"
sh "$root/scripts/wine.sh" taskkill /f /im "$(basename "$listener")" >/dev/null 2>&1 || true
shot after-run

# The speaker: black, red under the pointer.
sx=$((mx + 624)) sy=$((my + 9))
before=$(red_pixels after-run 30 30 $sx $sy)
xdotool mousemove $((sx + 15)) $((sy + 15))
sleep 0.7
shot speaker-hover
after=$(red_pixels speaker-hover 30 30 $sx $sy)
check "the speaker red under the pointer ($before red pixels before, $after under it)" test "$before" -eq 0 -a "$after" -gt 20

# Its click heard at the null sink, the recorder delivering first.
sh "$root/tests/e2e/pulse_null_sink.sh" record "$pulse"
deadline=$((SECONDS + 10))
until (($(size) > 8820)) || ((SECONDS >= deadline)); do sleep 0.1; done
from=$(size)
xdotool click 1
sleep 1
loud=$(peak "$from")
check "the commentary heard after the click (peak $loud)" test "$loud" -gt 1000

# A second click a second into it: the commentary from its beginning again,
# found in what was recorded from that click on (3 s of it, wav_match.py).
again=$(($(size) & ~1))
xdotool click 1
sleep 4
tail -c +$((again + 1)) "$pulse/record.raw" >"$work/again.raw"
sox -R -t raw -r 44100 -e signed-integer -b 16 -c 1 "$work/again.raw" "$work/again.wav"
check "a second click starts the commentary again from its beginning" \
    python3 "$root/tests/e2e/wav_match.py" "$sound" "$work/again.wav" --seconds 2.5

one_button "after a run, an announcement and the commentary started"

# Alt+F4 during the commentary: the program ends with 0 and the sound stops.
xdotool key alt+F4
ended
sleep 1
quiet=$(peak $(($(size) - 44100)))
check "Alt+F4 ends it with 0 (status $rc)" test "$rc" = 0
check "the commentary silent once it ended (peak of the last 0.5 s $quiet)" test "$quiet" -lt 100

# The close icon.
start
xdotool mousemove $((mx + 781)) $((my + 24)) click 1
ended
check "the close icon ends it with 0 (status $rc)" test "$rc" = 0

echo "$passed passed, $failed failed"
((failed == 0))
