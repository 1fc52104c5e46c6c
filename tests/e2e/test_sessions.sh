#!/bin/sh
# The program's one full-screen window in real sessions, each in a server of
# its own: X11 window managers with their panels, Wayland compositors
# (through Xwayland), two monitors, a projector's 800x600, a 640x480 screen,
# a high-density netbook, and Xorg's dummy outputs changed while a run goes
# on: a high-density laptop switched to a projector's mode, mirrors of two
# sizes, the primary monitor moved.
#
#   test_sessions.sh KVARLET [SCREENSHOT_DIR] [SESSION...]
#
# SESSION: a name of the table below (the default: all of them). For each,
# once the window manager (and its panel, which must show first, or the
# checks would prove nothing) runs, the program is started and:
#   - it has one window, in _NET_CLIENT_LIST once (X11 sessions), covering
#     the monitor it belongs on (RandR's primary) and active;
#   - the screen shows the main window centred on that monitor, its face
#     at its corners, and every other pixel of the monitor black, panels
#     included;
#   - clicks on the black (beside the main window, and where a panel is)
#     keep all that, and the keyboard still reaches the main window (End
#     moves the v0 slider);
#   - where the row says so, a click on Start starts a run, and the screen
#     changed while it goes on (a mode, the primary monitor) keeps all
#     that on the monitor as it is now, the run going on;
#   - where the row holds a run paused across the change, it stays paused
#     (the main window unchanged) and goes on at a click on Pokračovat;
#     where it plays the commentary across the change (to a private
#     PulseAudio server's null sink), the recording matches the commentary
#     from its start, through the change, for 8 s;
#   - between whole factors (1.5 at 144 dpi, 1.75 at 168, 0.8 on 640x480,
#     and after a mode or density change, drawn through the view) the
#     captions of the bitmap face are, pixel for pixel, the outline face as
#     Qt draws it at the screen's pixels (kv_caption_face): none is
#     resampled, none cut off;
#   - Alt+F4 ends the program with 0 (also where the window manager binds
#     no such key: i3, sway).
# The main window is 800x600 at the density's factor (from 144 dpi),
# lowered to fit the monitor; a mirrored monitor of another size is
# covered too, black wherever the main window is not.
# Sway refuses to run as root: it runs as an unprivileged user (made here
# for the run and removed at its end), and so does the program in it, from
# a copy in the test's own directory: the build may lie where that user
# cannot reach, as in root's home (mode 0700).
set -eu

[ $# -ge 1 ] || { echo "usage: $0 KVARLET [SCREENSHOT_DIR] [SESSION...]" >&2; exit 2; }
kvarlet=$1
shots=${2:-.}
[ $# -ge 2 ] && shift 2 || shift $#
here=$(cd "$(dirname "$0")" && pwd)
. "$here/processes.sh"
. "$here/program_locale.sh"

# name: a layout of Xorg's dummy outputs (xorg_layout) where the server is
# xorg; while: what changes during a run (a mode, the primary output, the
# desktop's Xft.dpi), or "start" for a run alone; "paused:" before it holds
# the run paused across the change, "sound:" plays the commentary across it.
# name            server  screen              dpi  window manager  panel        while
table='
openbox           xvfb    1280x1024           96   openbox         xfce4-panel  -
xfwm4             xvfb    1280x1024           96   xfwm4           xfce4-panel  -
marco             xvfb    1280x1024           96   marco           mate-panel   -
metacity          xvfb    1280x1024           96   metacity        xfce4-panel  -
icewm             xvfb    1280x1024           96   icewm           -            -
i3                xvfb    1280x1024           96   i3              -            -
kwin_x11          xvfb    1280x1024           96   kwin_x11        xfce4-panel  -
fluxbox           xvfb    1280x1024           96   fluxbox         -            -
mutter            xvfb    1280x1024           96   mutter          xfce4-panel  -
projector         xvfb    800x600             96   xfwm4           xfce4-panel  -
small             xvfb    640x480             96   openbox         -            start
netbook           xvfb    1024x600            144  openbox         -            -
dense             xvfb    1920x1080           168  openbox         -            start
two-monitors      xorg    2x1024x768          96   openbox         -            -
laptop-projector  xorg    1920x1080           144  openbox         -            mode:1024x768
mirrored-openbox  xorg    1024x768+1280x1024  96   openbox         -            -
mirrored-xfwm4    xorg    1024x768+1280x1024  96   xfwm4           -            -
primary-moves     xorg    2x1024x768          96   openbox         -            primary:DUMMY0
density-changes   xorg    1920x1080           96   openbox         -            dpi:144
paused-projector  xorg    1920x1080           144  openbox         -            paused:mode:1024x768
sound-projector   xorg    1920x1080           144  openbox         -            sound:mode:1024x768
sway              sway    1280x1024           96   sway            -            -
'
sessions=${*:-$(echo "$table" | awk 'NF {print $1}')}

commentary=$here/../../resources/sound/SND_KOMENT.wav
caption_face=${KVARLET_CAPTION_FACE:-$(dirname "$kvarlet")/tests/kv_caption_face}
dir=$(mktemp -d)
chmod 755 "$dir"
xserver="" bus="" wm="" panel="" app="" pulse=""
# group_members PGID: the processes of the group.
group_members() {
    [ -n "$1" ] || return 0
    awk -v g="$1" '{ sub(/.*\) /, ""); if ($3 == g) { f = FILENAME; gsub(/[^0-9]/, "", f); print f } }' \
        /proc/[0-9]*/stat 2>/dev/null
}
cleanup() {
    # Who may hold a display's lock: the X server, and sway, whose
    # Xwayland display wlroots locks under sway's own pid.
    holders=" $xserver $(group_members "$wm" | tr '\n' ' ') "
    stop "$app" "$panel" "$bus"
    [ -z "$pulse" ] || "$here/pulse_null_sink.sh" stop "$pulse" >/dev/null 2>&1 || true
    # sway (and what it started) runs in a session of its own.
    stop_group "$wm" "$xserver"
    # A server ended by force leaves its lock and socket; so does sway.
    for lock in /tmp/.X*-lock; do
        [ -f "$lock" ] || continue
        holder=$(tr -d ' \n' <"$lock" 2>/dev/null)
        [ -n "$holder" ] || continue
        case $holders in *" $holder "*) ;; *) continue ;; esac
        n=${lock#/tmp/.X}
        rm -f "$lock" "/tmp/.X11-unix/X${n%-lock}"
    done
    xserver="" bus="" wm="" panel="" app="" pulse=""
}
made_user=""
remove_user() {
    [ -n "$made_user" ] || return 0
    pkill -KILL -u "$made_user" 2>/dev/null || true
    userdel "$made_user" 2>/dev/null || echo "could not remove the user $made_user" >&2
    made_user=""
}
trap 'cleanup; remove_user; rm -rf "$dir"' EXIT
trap 'exit 1' INT TERM

passed=0
failed=0
check() { # NAME COMMAND...
    name=$1
    shift
    if "$@"; then
        passed=$((passed + 1)); echo "ok: $current: $name"
    else
        failed=$((failed + 1)); echo "FAILED: $current: $name"
        return 1
    fi
}

steady() { # holds for a whole second
    k=0
    while [ $k -lt 10 ]; do "$@" || return 1; sleep 0.1; k=$((k + 1)); done
}
wait_steady() { # up to 20 s
    deadline=$(($(date +%s) + 20))
    until steady "$@"; do [ "$(date +%s)" -lt $deadline ] || return 1; sleep 0.1; done
}
is_id() { [ -n "$1" ] && [ -n "$2" ] && [ $(($1)) -eq $(($2)) ]; }
root_windows() { xprop -root "$1" 2>/dev/null | sed -n 's/.*# //p' | tr -d ','; }
geometry() { # ID: X Y WIDTH HEIGHT
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}

# The number of pixels of the screenshot, within what the window covers
# (the monitor, with its mirrors), that are not black outside the main
# window's rectangle.
not_black_outside_main() { # FILE
    convert "$1" -crop "${COVER_W}x${COVER_H}+${COVER_X}+${COVER_Y}" +repage -fill black \
        -draw "rectangle $((MX - COVER_X)),$((MY - COVER_Y)) $((MX - COVER_X + MW - 1)),$((MY - COVER_Y + MH - 1))" \
        -fill white +opaque black -alpha off -format '%[fx:int(mean*w*h+0.5)]' -precision 12 info:
}
pixel() { convert "$1" -alpha off -format "%[pixel:p{$2,$3}]" info:; }
# The screen shows the main window's face (RGB 247,247,239) at its corners
# and black everywhere else on the monitor. A main window larger than the
# monitor shows its face where the monitor's corners are.
screen_right() { # FILE
    x0=$((MX > MON_X ? MX : MON_X)) y0=$((MY > MON_Y ? MY : MON_Y))
    x1=$((MX + MW < MON_X + MON_W ? MX + MW : MON_X + MON_W)) y1=$((MY + MH < MON_Y + MON_H ? MY + MH : MON_Y + MON_H))
    got="$(pixel "$1" $((x0 + 1)) $((y0 + 1))) $(pixel "$1" $((x1 - 2)) $((y1 - 2)))"
    [ "$got" = "srgb(247,247,239) srgb(247,247,239)" ] || { echo "  the main window's corners show $got"; return 1; }
    n=$(not_black_outside_main "$1")
    [ "$n" -eq 0 ] || { echo "  $n pixels outside the main window are not black"; return 1; }
}
# Two captions of the bitmap face, "Rychlost animace" and the v0 slider's
# value (V0_CAPTION), as the screen shows them and as the outline face is drawn at the
# main window's factor (Qt's, fixed at start: START_QT, and the view's on
# top of it): the same pixels, and some ink among them. The labels and 6 pixels beyond them on
# the right, empty in the main window, where a caption cut off by its label
# would differ.
captions_crisp() { # FILE V0_CAPTION
    file=$1 value=$2
    view_scale=$(awk -v f="$FACTOR" -v q="$START_QT" 'BEGIN { printf "%.6f\n", f / q }')
    for caption in "672 3 90 13 Rychlost animace" "70 512 40 13 $value"; do
        set -- $caption
        left=$1 top=$2 width=$3 height=$4
        shift 4
        text=$*
        "$caption_face" "$dir/session/face.png" "$START_QT" "$view_scale" "$left" "$top" "$text" 2>/dev/null ||
            { echo "  $caption_face did not draw \"$text\""; return 1; }
        set -- $(awk -v f="$FACTOR" -v l="$left" -v t="$top" -v w="$width" -v h="$height" 'BEGIN {
            x0 = int(l * f); y0 = int(t * f); x1 = -int(-(l + w) * f); y1 = -int(-(t + h) * f)
            print x1 - x0, y1 - y0, x0, y0 }')
        convert "$file" -crop "${1}x${2}+$((MX + $3))+$((MY + $4))" +repage "$dir/session/shown.png"
        convert "$dir/session/face.png" -crop "${1}x${2}+${3}+${4}" +repage "$dir/session/drawn.png"
        ink=$(convert "$dir/session/drawn.png" -fill white +opaque 'rgb(247,247,239)' -alpha off \
            -format '%[fx:int(mean*w*h+0.5)]' -precision 12 info:)
        differ=$(compare -metric AE "$dir/session/shown.png" "$dir/session/drawn.png" null: 2>&1 || true)
        [ "$ink" -gt 20 ] && [ "$differ" = 0 ] || {
            echo "  \"$text\": $differ pixels differ from the outline face ($ink of ink)"
            cp "$dir/session/shown.png" "$shots/session_${current}_caption.png"
            return 1
        }
    done
}
# A main window of other than whole multiples of 800x600 (the netbook's
# factor, a thousandth below 1, draws it 800x600).
between_factors() { [ $((MW % 800)) -ne 0 ]; }
# The v0 slider's picture, as the screen shows it.
slider_shot() { convert "$1" -crop "$((150 * MW / 800))x$((45 * MH / 600))+$((MX + 16 * MW / 800))+$((MY + 536 * MH / 600))" +repage rgb:- | md5sum; }

# --- X11 sessions ---
program_windows() { xdotool search --onlyvisible --pid "$app" --class Kvarlet 2>/dev/null; }
listed() { # the program's windows in _NET_CLIENT_LIST
    if [ "$wmname" = i3 ]; then
        # i3 4.22 leaves the list empty: its own tree tells.
        timeout 5 i3-msg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if (n.get("window_properties") or {}).get("class") == "Kvarlet":
        print(n["window"])
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'
        return
    fi
    for id in $(root_windows _NET_CLIENT_LIST); do
        [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed 's/.* = //')" = "$app" ] && echo "$id"
    done
}
active_is_program() { is_id "$window" "$(root_windows _NET_ACTIVE_WINDOW | cut -d' ' -f1)"; }
shot() { import -window root "$1"; }

# The main window's place on the monitor as it is now: 800x600 at the
# density's factor (from 144 dpi), lowered to fit (to a thousandth),
# centred with the remainder's smaller half at the left and top.
expect_main() { # DPI
    set -- $(awk -v d="$1" -v w="$MON_W" -v h="$MON_H" 'BEGIN {
        f = d >= 144 ? d / 96 : 1; fit = w / (800 * f); if (h / (600 * f) < fit) fit = h / (600 * f)
        if (fit > 1) fit = 1; else fit = int(fit * 1000) / 1000
        # A pixel that the window covers in part is its pixel.
        w = 800 * f * fit - 1e-6; h = 600 * f * fit - 1e-6
        printf "%d %d %.6f\n", int(w) + (w > int(w)), int(h) + (h > int(h)), f * fit }')
    MW=$1 MH=$2 FACTOR=$3
    MX=$((MON_X + (MON_W - MW) / 2)) MY=$((MON_Y + (MON_H - MH) / 2))
}

# The dummy driver's outputs for a session, and the monitor the program
# belongs on (COVER: what its window covers, the monitor with its mirrors).
xorg_layout() { # NAME
    xrandr --newmode 1920x1080 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync &&
        xrandr --newmode 1280x1024 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync &&
        xrandr --addmode DUMMY0 1920x1080 && xrandr --addmode DUMMY1 1024x768 && xrandr --addmode DUMMY1 1280x1024 ||
        return 1
    case $1 in
        two-monitors | primary-moves)
            # Side by side, the right one primary: the program must go
            # there, not to the first.
            xrandr --output DUMMY0 --mode 1024x768 --pos 0x0 --output DUMMY1 --mode 1024x768 --pos 1024x0 --primary || return 1
            MON_X=1024 MON_Y=0 MON_W=1024 MON_H=768 ;;
        laptop-projector | density-changes | paused-projector | sound-projector)
            xrandr --output DUMMY0 --mode 1920x1080 || return 1
            MON_X=0 MON_Y=0 MON_W=1920 MON_H=1080 ;;
        mirrored-*)
            # The projector mirrors the primary at a larger size.
            xrandr --output DUMMY0 --mode 1024x768 --primary --output DUMMY1 --mode 1280x1024 --same-as DUMMY0 || return 1
            MON_X=0 MON_Y=0 MON_W=1024 MON_H=768
            COVER_X=0 COVER_Y=0 COVER_W=1280 COVER_H=1024 ;;
    esac
}

start_x() { # SERVER SIZE
    mkdir -p "$dir/session/xorg"
    if [ "$1" = xorg ]; then
        cat >"$dir/session/xorg/xorg.conf" <<'EOF'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 2560 2048
    EndSubSection
EndSection
EOF
        setsid Xorg -displayfd 3 -config "$dir/session/xorg/xorg.conf" -configdir "$dir/session/xorg" \
            -logfile "$dir/session/xorg/log" -noreset -nolisten tcp -novtswitch -sharevts \
            3>"$dir/session/display" >/dev/null 2>&1 &
    else
        setsid Xvfb -displayfd 3 -screen 0 "${2}x24" -br -noreset -nolisten tcp 3>"$dir/session/display" >/dev/null 2>&1 &
    fi
    xserver=$!
    wait_for 100 test -s "$dir/session/display" || return 1
    DISPLAY=:$(cat "$dir/session/display")
    export DISPLAY
    [ "$1" != xorg ] || xorg_layout "$current"
}

x11_session() { # NAME SERVER SIZE DPI WM PANEL WHILE
    check "the X server starts" start_x "$2" "$3" || { tail -n 5 "$dir/session/xorg/log" 2>/dev/null; return; }
    [ -n "$COVER_W" ] || COVER_X=$MON_X COVER_Y=$MON_Y COVER_W=$MON_W COVER_H=$MON_H
    session_dpi=$4 change=$7 hold=- START_QT=1
    case $change in paused:* | sound:*) hold=${change%%:*} change=${change#*:} ;; esac
    program_sound=""
    if [ "$hold" = sound ]; then
        pulse=$dir/session/pulse
        "$here/pulse_null_sink.sh" start "$pulse" >"$dir/session/pulse.env" ||
            { check "a PulseAudio server with a null sink starts" false; return; }
        program_sound=$(grep '^PULSE_SERVER=' "$dir/session/pulse.env")
    fi
    expect_main "$session_dpi"
    # Qt's factor, from the start on: the density's, lowered to fit, not below 1.
    START_QT=$(awk -v f="$FACTOR" 'BEGIN { print (f > 1 ? f : 1) }')
    [ "$4" = 96 ] || echo "Xft.dpi: $4" | xrdb -merge
    dbus-daemon --session --fork --nopidfile --print-address=4 --print-pid=5 \
        4>"$dir/session/bus.address" 5>"$dir/session/bus.pid" >/dev/null 2>&1
    wait_for 50 test -s "$dir/session/bus.pid" || { check "the session bus starts" false; return; }
    bus=$(cat "$dir/session/bus.pid")
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/session/bus.address")
    export DBUS_SESSION_BUS_ADDRESS

    case $5 in
        mutter) mutter --x11 --replace >"$dir/session/wm.log" 2>&1 & ;;
        kwin_x11) kwin_x11 --replace >"$dir/session/wm.log" 2>&1 & ;;
        i3) i3 -c "$dir/i3.config" >"$dir/session/wm.log" 2>&1 & ;;
        fluxbox) fluxbox -no-slit >"$dir/session/wm.log" 2>&1 & ;;
        # Its compositor paints a desktop without wallpaper black, which
        # would hide whether the mirror's strips are the program's black.
        xfwm4) if [ "$1" = mirrored-xfwm4 ]; then xfwm4 --compositor=off; else xfwm4; fi >"$dir/session/wm.log" 2>&1 & ;;
        *) "$5" >"$dir/session/wm.log" 2>&1 & ;;
    esac
    wm=$!
    wm_up() { running "$wm" && xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
    wait_for 200 wm_up || true
    check "the window manager runs" wm_up || { tail -n 5 "$dir/session/wm.log"; return; }

    if [ "$6" != - ]; then
        "$6" >"$dir/session/panel.log" 2>&1 &
        panel=$!
    fi
    # The panel (the window manager's own, or the one started) is drawn
    # before the program starts: the black over it proves something.
    panel_drawn() {
        shot "$dir/session/before.png"
        drawn=$(convert "$dir/session/before.png" -crop "${MON_W}x${MON_H}+${MON_X}+${MON_Y}" +repage \
            -fill white +opaque black -alpha off -format '%[fx:int(mean*w*h+0.5)]' -precision 12 info:)
        [ "$drawn" -gt $((MON_W * 10)) ]
    }
    case $1 in
        small | netbook | dense | two-monitors | laptop-projector | mirrored-* | primary-moves | density-changes | *-projector)
            # No panel: a desktop of a colour, so that the black is the program's.
            xsetroot -solid '#4a7a9a' ;;
        *) wait_for 200 panel_drawn || true
           check "a panel shows before the program starts: ${drawn:-no} pixels not black" panel_drawn || return ;;
    esac

    env -u LC_ALL ${program_sound:+"$program_sound"} "$kvarlet" >"$dir/session/program.log" 2>&1 &
    app=$!
    one_window() { [ "$(program_windows | wc -l)" -eq 1 ]; }
    wait_for 200 one_window || true
    window=$(program_windows | head -n 1)
    check "one window of the program shows" one_window || { program_windows; cat "$dir/session/program.log"; return; }
    # Mirrored, the window covers both, or the monitor where the window
    # manager keeps it there (the black beyond it is checked on the screen).
    covers() {
        check "it covers the monitor ($MON_W x $MON_H at $MON_X,$MON_Y)$([ "$COVER_W" = "$MON_W" ] || echo " or its mirror too")" \
            wait_for 100 eval 'case "$(geometry "$window")" in "$MON_X $MON_Y $MON_W $MON_H" | "$COVER_X $COVER_Y $COVER_W $COVER_H") ;; *) false ;; esac' \
            || echo "  geometry: $(geometry "$window")"
    }
    covers
    check "the window manager lists it once (_NET_CLIENT_LIST)" eval '[ "$(listed | wc -l)" -eq 1 ]'
    check "it is active" wait_steady active_is_program
    shot "$shots/session_$current.png"
    check "the screen shows the main window ($MW x $MH) centred on black" screen_right "$shots/session_$current.png"
    between_factors && check "its captions are the outline face at the screen's pixels, none resampled" \
        captions_crisp "$shots/session_$current.png" "0 km/h"

    # Clicks on the black: beside the main window, and at the top where a
    # panel would be.
    for at in "$((MON_X + 5)) $((MON_Y + MON_H / 2))" "$((MON_X + MON_W / 2)) $((MON_Y + 3))"; do
        set -- $at
        [ "$1" -lt "$MX" ] || [ "$2" -lt "$MY" ] || continue # no black there
        xdotool mousemove --sync "$1" "$2" click 1
        sleep 0.5
        check "after a click on the black at $1,$2 it is still active" wait_steady active_is_program
    done
    shot "$dir/session/keys-before.png"
    xdotool key End
    sleep 0.5
    shot "$shots/session_${current}_after.png"
    check "the keyboard reaches the main window (End moves the v0 slider)" \
        eval '[ "$(slider_shot "$dir/session/keys-before.png")" != "$(slider_shot "$shots/session_${current}_after.png")" ]'
    check "the screen still shows the main window centred on black" screen_right "$shots/session_${current}_after.png"

    if [ "$change" != - ]; then
        # The v0 slider is at its end: the boat moves, and a run shows.
        check "nothing moves before Start" eval '! moving'
        xdotool mousemove --sync $((MX + 728 * MW / 800)) $((MY + 508 * MH / 600)) click 1
        check "a click on Start starts a run" moving
    fi
    case $hold in
        paused)
            pause_button
            sleep 0.5
            check "a click on Pauza pauses the run" eval '! moving' ;;
        sound)
            check "the sink is recorded" "$here/pulse_null_sink.sh" record "$pulse" || return
            # The speaker, at the main window's top right.
            xdotool mousemove --sync $((MX + 639 * MW / 800)) $((MY + 24 * MH / 600)) click 1
            played_at=$(date +%s)
            sleep 2 ;;
    esac
    case $change in
        mode:*) xrandr --output DUMMY0 --mode "${change#mode:}"
                MON_W=${change#mode:} MON_H=${MON_W#*x} MON_W=${MON_W%x*} ;;
        dpi:*) echo "Xft.dpi: ${change#dpi:}" | xrdb -merge
               session_dpi=${change#dpi:} ;;
        primary:*) xrandr --output "${change#primary:}" --primary
                   MON_X=$(xrandr --listmonitors | awk -v o="${change#primary:}" '$NF == o { split($3, g, "+"); print g[2] }') ;;
    esac
    case $change in
        *:*)
            COVER_X=$MON_X COVER_Y=$MON_Y COVER_W=$MON_W COVER_H=$MON_H
            expect_main "$session_dpi"
            echo "  $change during the run: the main window $MW x $MH at $MX,$MY"
            covers
            wait_for 50 eval 'shot "$shots/session_${current}_changed.png"; screen_right "$shots/session_${current}_changed.png" >/dev/null' || true
            check "the screen shows the main window ($MW x $MH) centred on black" screen_right "$shots/session_${current}_changed.png"
            check "it is still active" wait_steady active_is_program
            between_factors && check "its captions are the outline face at the screen's pixels, none resampled" \
                captions_crisp "$shots/session_${current}_changed.png" "20 km/h"
            if [ "$hold" = paused ]; then
                check "the run stays paused" eval '! moving'
                pause_button
                check "a click on Pokračovat goes on with the run" moving
            else
                check "the run goes on" moving
            fi ;;
    esac
    if [ "$hold" = sound ]; then
        # 8 s of the commentary from the click, the change 2 s into it.
        while [ "$(date +%s)" -lt $((played_at + 9)) ]; do sleep 0.2; done
        "$here/pulse_null_sink.sh" stop-record "$pulse" "$dir/session/recorded.wav"
        check "the commentary plays on through the change" \
            python3 "$here/wav_match.py" "$commentary" "$dir/session/recorded.wav" --seconds 8
    fi

    xdotool key alt+F4
    check "Alt+F4 ends the program with 0" ended_with_0 "$app"
    app=""
}

# Pauza, which reads Pokračovat while the run is paused.
pause_button() { xdotool mousemove --sync $((MX + 728 * MW / 800)) $((MY + 544 * MH / 600)) click 1; }

# Whether the main window's pixels change within two seconds (a run).
moving() {
    shot "$dir/session/moving-1.png"
    k=0
    while [ $k -lt 8 ]; do
        sleep 0.25
        shot "$dir/session/moving-2.png"
        [ "$(main_shot "$dir/session/moving-1.png")" = "$(main_shot "$dir/session/moving-2.png")" ] || return 0
        k=$((k + 1))
    done
    return 1
}
main_shot() { convert "$1" -crop "${MW}x${MH}+${MX}+${MY}" +repage rgb:- | md5sum; }

# ended_with_0 PID: waits up to 10 s for the program to end; true for code 0.
ended_with_0() {
    wait_for 100 eval '! running "$1"' || { echo "  it did not end"; return 1; }
    rc=0
    wait "$1" || rc=$?
    [ $rc -eq 0 ] || { echo "  exit code $rc"; return 1; }
}

# --- sway, as an unprivileged user ---
# A name of this run's own: a user another run or the machine has is
# neither borrowed nor removed.
user=kvsession$$
as_user() {
    runuser -u "$user" -- env HOME="$dir/home-$user" XDG_CONFIG_HOME="$dir/home-$user/.config" \
        XDG_RUNTIME_DIR="$dir/xdg-$user" "$@"
}
sway_session() {
    COVER_X=$MON_X COVER_Y=$MON_Y COVER_W=$MON_W COVER_H=$MON_H
    expect_main 96
    if ! id "$user" >/dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin "$user" \
            || { check "an unprivileged user for sway" false; return; }
        made_user=$user
    fi
    # What the program loads from beside itself (the sound module) and the
    # test's locales, copied where the user may read them.
    mkdir -p "$dir/app-$user"
    cp "$kvarlet" "$dir/app-$user/kvarlet"
    for module in "$(dirname "$kvarlet")"/*.so; do
        [ -f "$module" ] && cp "$module" "$dir/app-$user/"
    done
    user_locpath=""
    if [ -n "${LOCPATH:-}" ] && [ -d "$LOCPATH" ]; then
        cp -R "$LOCPATH" "$dir/app-$user/locales"
        user_locpath=$dir/app-$user/locales
    fi
    chmod -R a+rX "$dir/app-$user"
    mkdir -p "$dir/home-$user/.config/sway" "$dir/xdg-$user"
    chown -R "$user" "$dir/home-$user" "$dir/xdg-$user" "$dir/session"
    chmod 700 "$dir/xdg-$user"
    cat >"$dir/home-$user/.config/sway/config" <<EOF
output HEADLESS-1 resolution ${MON_W}x${MON_H} position 0 0
xwayland enable
EOF
    setsid runuser -u "$user" -- env HOME="$dir/home-$user" XDG_CONFIG_HOME="$dir/home-$user/.config" \
        XDG_RUNTIME_DIR="$dir/xdg-$user" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway >"$dir/session/wm.log" 2>&1 &
    wm=$!
    sock() { ls "$dir/xdg-$user"/sway-ipc.*.sock 2>/dev/null | head -n 1; }
    sway_up() { [ -n "$(sock)" ] && as_user SWAYSOCK="$(sock)" swaymsg -t get_version >/dev/null 2>&1; }
    wait_for 200 sway_up || true
    check "sway runs" sway_up || { tail -n 5 "$dir/session/wm.log"; return; }
    swaymsg_() { as_user SWAYSOCK="$(sock)" swaymsg "$@"; }
    # The program through sway, so that it has the session's environment
    # (WAYLAND_DISPLAY, and DISPLAY for Xwayland); a script of its own, as
    # sway's commands expand $ themselves.
    cat >"$dir/session/run.sh" <<EOS
env -u LC_ALL LANG=$LANG LOCPATH=$user_locpath "$dir/app-$user/kvarlet" >"$dir/session/program.log" 2>&1
echo \$? >"$dir/session/status"
EOS
    swaymsg_ exec "sh $dir/session/run.sh" >/dev/null
    views() { swaymsg_ -t get_tree | python3 -c '
import json, sys
def walk(n):
    if n.get("pid") and n.get("type") in ("con", "floating_con") and (n.get("window_properties") or {}).get("class") == "Kvarlet" or n.get("app_id") == "Kvarlet":
        r = n["rect"]
        print(n["fullscreen_mode"], int(n["focused"]), r["x"], r["y"], r["width"], r["height"], n.get("shell"))
    for c in n.get("nodes", []) + n.get("floating_nodes", []):
        walk(c)
walk(json.load(sys.stdin))'; }
    one_view() { [ "$(views | wc -l)" -eq 1 ]; }
    wait_for 200 one_view || true
    check "one window of the program shows" one_view || { views; cat "$dir/session/program.log"; return; }
    # (No view, as when sway no longer answers, is a failed check, not the
    # end of the script: set -u would stop at an unset $1.)
    full_and_focused() { set -- $(views) - - - - - -; [ "$1" = 1 ] && [ "$2" = 1 ] && [ "$3 $4 $5 $6" = "0 0 $MON_W $MON_H" ]; }
    check "it is full screen, focused and covers the output" wait_steady full_and_focused \
        || { echo "  $(views)"; sway_up || { echo "  sway no longer answers:"; tail -n 5 "$dir/session/wm.log"; }; }
    as_user WAYLAND_DISPLAY=wayland-1 grim "$dir/session/grim.png" 2>/dev/null \
        || as_user WAYLAND_DISPLAY=wayland-0 grim "$dir/session/grim.png"
    cp "$dir/session/grim.png" "$shots/session_$current.png" 2>/dev/null || true
    check "the screen shows the main window centred on black" screen_right "$shots/session_$current.png"
    # Input through Xwayland, where the program's window is an X11 client.
    xdisplay=$(tr '\0' '\n' </proc/"$(pgrep -u "$user" -x kvarlet | head -n 1)"/environ 2>/dev/null | sed -n 's/^DISPLAY=//p')
    xdo() { as_user DISPLAY="$xdisplay" xdotool "$@"; }
    xdo mousemove 5 $((MON_H / 2)) click 1
    sleep 0.5
    check "after a click on the black it is still full screen and focused" wait_steady full_and_focused
    as_user WAYLAND_DISPLAY=wayland-1 grim "$dir/session/keys-before.png" 2>/dev/null || true
    xdo key End
    sleep 0.5
    as_user WAYLAND_DISPLAY=wayland-1 grim "$dir/session/keys-after.png" 2>/dev/null || true
    check "the keyboard reaches the main window (End moves the v0 slider)" \
        eval '[ "$(slider_shot "$dir/session/keys-before.png")" != "$(slider_shot "$dir/session/keys-after.png")" ]'
    xdo key alt+F4
    check "Alt+F4 ends the program with 0" wait_for 100 eval '[ "$(cat "$dir/session/status" 2>/dev/null)" = 0 ]'
}

# The bar in grey: i3 4.24 (Debian 13) draws it black, with only the
# workspace button to tell it from the screen.
cat >"$dir/i3.config" <<'EOF'
font pango:monospace 8
bar {
    status_command true
    colors {
        background #3c3c3c
    }
}
EOF
mkdir -p "$dir/home/.config/xfce4/xfconf/xfce-perchannel-xml"
# A top panel as Xfce's first start makes it, 30 pixels high.
cat >"$dir/home/.config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
        <value type="int" value="3"/>
        <value type="int" value="4"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="applicationsmenu"/>
    <property name="plugin-2" type="string" value="tasklist"/>
    <property name="plugin-3" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
    </property>
    <property name="plugin-4" type="string" value="clock"/>
  </property>
</channel>
EOF

for current in $sessions; do
    row=$(echo "$table" | awk -v n="$current" '$1 == n')
    [ -n "$row" ] || { echo "unknown session $current" >&2; exit 2; }
    set -- $row
    server=$2 size=$3 dpi=$4 wmname=$5 panelname=$6 during=$7
    echo "== $current: $wmname$([ "$panelname" = - ] || echo " with $panelname") on $server, $size at $dpi dpi"
    for tool in $wmname $([ "$panelname" = - ] || echo "$panelname"); do
        command -v "$tool" >/dev/null || { check "$tool is installed (scripts/install-deps.sh test)" false; continue 2; }
    done
    rm -rf "$dir/session" && mkdir -p "$dir/session/xdg" && chmod 700 "$dir/session/xdg"
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_RUNTIME_DIR="$dir/session/xdg"
    export GSETTINGS_BACKEND=memory
    unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM QT_SCALE_FACTOR \
        QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI
    # The monitor: the whole screen, but for Xorg's layouts (xorg_layout).
    MON_X=0 MON_Y=0 MON_W=${size%x*} MON_H=${size#*x} COVER_X="" COVER_Y="" COVER_W="" COVER_H=""
    if [ "$server" = sway ]; then
        sway_session || true
    else
        x11_session "$current" "$server" "$size" "$dpi" "$wmname" "$panelname" "$during" || true
    fi
    cleanup
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
