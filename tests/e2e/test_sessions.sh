#!/bin/sh
# The black backdrop under real window managers, each with a desktop panel
# (xfce4-panel, a dock window reserving the top 30 pixels):
#
#   test_backdrop_wm.sh KVARLET [SCREENSHOT_DIR] [WM...]
#
# WM: openbox, xfwm4, mutter, metacity, fluxbox (the default: all five),
# muffin, marco, kwin_x11. For each, in an Xvfb of its own: the panel
# shows before the program starts (else the checks below would prove
# nothing); then the backdrop is the whole screen, not the work area; the
# 800x600 main window is above it and active, and the screen shows it; the
# task list (the program's windows in _NET_CLIENT_LIST that do not skip the
# task bar) and the pager's list hold the main window alone; every pixel
# outside the main window is black, the panel's included; a click on the
# black where the panel is goes to the backdrop and leaves the main window
# active; and with another program's window active, a click on the black
# beside the main window brings the main window back, in front and active,
# after which all of the above holds again.
#
# Where the window manager keeps a full-screen window above the docks only
# while that window itself has the focus, the panel cannot be covered while
# the main window is active: xfwm4 (4.18) lowers it whenever the focus
# leaves it, metacity and marco do not lift a transient of the normal window
# type with its owner (the program then lets go of the transient relation).
# There the black is checked everywhere outside the main window
# and the panel.
set -eu

[ $# -ge 1 ] || { echo "usage: $0 KVARLET [SCREENSHOT_DIR] [WM...]" >&2; exit 2; }
kvarlet=$1
shots=${2:-.}
[ $# -ge 2 ] && shift 2 || shift $#
wms=${*:-openbox xfwm4 mutter metacity fluxbox}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/processes.sh"
. "$here/program_locale.sh"

for tool in Xvfb dbus-daemon xfce4-panel xdotool xprop xwininfo import convert $wms; do
    command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (scripts/install-deps.sh test)" >&2; exit 1; }
done

dir=$(mktemp -d)
xvfb="" bus="" wm="" panel="" app="" xmsg=""
cleanup() {
    stop "$xmsg" "$app" "$panel" "$wm" "$bus" "$xvfb"
    xvfb="" bus="" wm="" panel="" app="" xmsg=""
}
trap 'cleanup; rm -rf "$dir"' EXIT
trap 'exit 1' INT TERM

W=1280 H=1024 MW=800 MH=600 MX=240 MY=212

# A top panel as Xfce's first start makes it, 30 pixels high, with a task
# list that groups a program's windows into one button.
mkdir -p "$dir/home/.config/xfce4/xfconf/xfce-perchannel-xml"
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
        <value type="int" value="5"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="applicationsmenu"/>
    <property name="plugin-2" type="string" value="tasklist">
      <property name="grouping" type="uint" value="1"/>
    </property>
    <property name="plugin-3" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-4" type="string" value="pager"/>
    <property name="plugin-5" type="string" value="clock"/>
  </property>
</channel>
EOF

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

geometry() { # ID: X Y WIDTH HEIGHT
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}'
}
is_id() { [ -n "$1" ] && [ -n "$2" ] && [ $(($1)) -eq $(($2)) ]; }
root_windows() { xprop -root "$1" 2>/dev/null | sed -n 's/.*# //p' | tr -d ','; }
active() { root_windows _NET_ACTIVE_WINDOW | cut -d' ' -f1; }
# Whether window $1 comes after window $2 in the stacking, bottom to top.
above() {
    seen=""
    for id in $(root_windows _NET_CLIENT_LIST_STACKING); do
        is_id "$id" "$2" && seen=1
        is_id "$id" "$1" && { [ -n "$seen" ]; return; }
    done
    return 1
}
main_in_front_and_active() { above "$main" "$backdrop" && is_id "$main" "$(active)"; }
steady() { # holds for a whole second
    k=0
    while [ $k -lt 10 ]; do "$@" || return 1; sleep 0.1; k=$((k + 1)); done
}
wait_steady() { # up to 20 s
    deadline=$(($(date +%s) + 20))
    until steady "$@"; do [ "$(date +%s)" -lt $deadline ] || return 1; sleep 0.1; done
}

# The number of pixels of the screenshot that are not black, outside the
# rectangles given as X0,Y0,X1,Y1 (inclusive), which are painted black first.
not_black_outside() { # FILE RECT...
    f=$1
    shift
    draw=""
    for r in "$@"; do draw="$draw rectangle $(echo "$r" | sed 's/^\([0-9]*,[0-9]*\),/\1 /')"; done
    # ImageMagick 7's -draw adds an alpha channel, which mean would count
    convert "$f" -fill black -draw "${draw:-point 0,0}" -fill white +opaque black -alpha off \
        -format '%[fx:int(mean*w*h+0.5)]' info:
}
main_rect() { echo "$MX,$MY,$((MX + MW - 1)),$((MY + MH - 1))"; }

# The screen shows the main window, its plain face (RGB 247,247,239) at its
# corners, and black around it everywhere else (also over the panel where
# the window manager lets a full-screen window cover it).
screen_right() { # FILE
    got=$(convert "$1" -alpha off -format "%[pixel:p{$((MX + 1)),$((MY + 1))}] %[pixel:p{$((MX + MW - 2)),$((MY + MH - 2))}]" info:)
    case $got in
        "srgb(247,247,239) srgb(247,247,239)") ;;
        *) echo "  the main window's corners show $got"; return 1 ;;
    esac
    if [ "$covers" = yes ]; then
        n=$(not_black_outside "$1" "$(main_rect)")
    else
        n=$(not_black_outside "$1" "$(main_rect)" "$panel_rect")
    fi
    [ "$n" -eq 0 ] || { echo "  $n pixels outside the main window are not black"; return 1; }
}

# The program's windows on the task bar and the pager: those of its process
# in _NET_CLIENT_LIST without the state that keeps them off.
listed() { # SKIP_STATE
    for id in $(root_windows _NET_CLIENT_LIST); do
        [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null | sed 's/.* = //')" = "$app" ] || continue
        xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q "$1" || echo "$id"
    done
}
listed_alone() { # SKIP_STATE
    l=$(listed "$1")
    [ "$(echo "$l" | wc -w)" -eq 1 ] && is_id "$l" "$main" || { echo "  listed:" ${l:-none}; return 1; }
}

# Whether the pointer is over the backdrop (its window, or the window
# manager's frame around it).
pointer_over_backdrop() {
    w=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
    is_id "$w" "$backdrop" || xwininfo -tree -id "$w" | grep -qi "$(printf '0x%x ' "$backdrop")"
}
# While the program is active, the backdrop covers the panel: a click on the
# panel's place goes to the backdrop, and the main window stays in front.
click_over_panel() {
    xdotool mousemove --sync $((W / 2)) 10
    pointer_over_backdrop || { echo "  the pointer is not over the backdrop"; return 1; }
    xdotool click 1
    sleep 0.5
    wait_steady main_in_front_and_active || { echo "  active: $(active); stacking: $(root_windows _NET_CLIENT_LIST_STACKING)"; return 1; }
}
# Another program's window is made active first, as a user turns to
# another program and back: only the backdrop, activated by the click,
# brings the main window back.
click_hands_on() { # X Y
    # Asked again until it holds: a window manager still busy with the
    # window may drop the request.
    other_active() { is_id "$other" "$(active)" || { xdotool windowactivate "$other"; false; }; }
    wait_for 100 other_active || { echo "  the other window did not become active"; return 1; }
    xdotool mousemove --sync "$1" "$2" click 1
    wait_steady main_in_front_and_active || { echo "  active: $(active); stacking: $(root_windows _NET_CLIENT_LIST_STACKING)"; return 1; }
}

run_wm() { # NAME
    current=$1
    rm -rf "$dir/session" && mkdir -p "$dir/session/xdg" && chmod 700 "$dir/session/xdg"
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/home/.config" XDG_RUNTIME_DIR="$dir/session/xdg"
    export GSETTINGS_BACKEND=memory
    unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM
    Xvfb -displayfd 3 -screen 0 ${W}x${H}x24 -br -noreset -nolisten tcp 3>"$dir/session/display" >/dev/null 2>&1 &
    xvfb=$!
    wait_for 100 test -s "$dir/session/display" || { check "Xvfb starts" false; return; }
    DISPLAY=:$(cat "$dir/session/display")
    export DISPLAY
    dbus-daemon --session --fork --nopidfile --print-address=4 --print-pid=5 \
        4>"$dir/session/bus.address" 5>"$dir/session/bus.pid" >/dev/null 2>&1
    wait_for 50 test -s "$dir/session/bus.pid" || { check "the session bus starts" false; return; }
    bus=$(cat "$dir/session/bus.pid")
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/session/bus.address")
    export DBUS_SESSION_BUS_ADDRESS

    case $1 in
        mutter | muffin) "$1" --x11 --replace >"$dir/session/wm.log" 2>&1 & ;;
        kwin_x11) kwin_x11 --replace >"$dir/session/wm.log" 2>&1 & ;;
        *) "$1" >"$dir/session/wm.log" 2>&1 & ;;
    esac
    wm=$!
    case $1 in xfwm4 | metacity | marco) covers=no ;; *) covers=yes ;; esac
    wm_up() { running "$wm" && xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"; }
    wait_for 200 wm_up || true
    check "the window manager runs" wm_up || { tail -n 5 "$dir/session/wm.log"; return; }

    xfce4-panel >"$dir/session/panel.log" 2>&1 &
    panel=$!
    panel_shown() { xdotool search --onlyvisible --class Xfce4-panel >/dev/null; }
    wait_for 200 panel_shown || true
    set -- $(geometry "$(xdotool search --onlyvisible --class Xfce4-panel | head -n 1)") 0 0 0 0
    panel_rect="$1,$2,$(($1 + $3 - 1)),$(($2 + $4 - 1))" panel_w=$3 panel_bottom=$(($2 + $4))
    panel_drawn() { # most of the panel's pixels not black
        import -window root "$dir/session/panel.png"
        drawn=$(not_black_outside "$dir/session/panel.png" "0,$panel_bottom,$((W - 1)),$((H - 1))")
        [ "$drawn" -gt $((panel_w * panel_bottom / 2)) ]
    }
    wait_for 100 panel_drawn || true
    check "the panel ($panel_rect) shows before the program starts: ${drawn:-no} pixels not black" panel_drawn || return

    env -u LC_ALL "$kvarlet" >"$dir/session/program.log" 2>&1 &
    app=$!
    two_windows() { [ "$(xdotool search --onlyvisible --class Kvarlet 2>/dev/null | wc -l)" -ge 2 ]; }
    wait_for 200 two_windows || true
    main="" backdrop=""
    for id in $(xdotool search --onlyvisible --class Kvarlet 2>/dev/null); do
        set -- $(geometry "$id")
        if [ "$3" = $MW ] && [ "$4" = $MH ]; then main=$id; else backdrop=$id; fi
    done
    check "the backdrop is the whole ${W}x$H screen" \
        eval '[ -n "$backdrop" ] && [ "$(geometry "$backdrop")" = "0 0 $W $H" ]'
    check "the main window is centred" eval '[ -n "$main" ] && [ "$(geometry "$main")" = "$MX $MY $MW $MH" ]'
    [ -n "$main" ] && [ -n "$backdrop" ] || { cat "$dir/session/program.log"; return; }

    check "the main window is above the backdrop and active" wait_steady main_in_front_and_active
    check "the task list holds the main window alone" listed_alone _NET_WM_STATE_SKIP_TASKBAR
    check "the pager's list holds the main window alone" listed_alone _NET_WM_STATE_SKIP_PAGER
    import -window root "$shots/backdrop_$current.png"
    check "the screen shows the main window on black" screen_right "$shots/backdrop_$current.png"

    if [ "$covers" = yes ]; then
        check "a click on the black over the panel goes to the backdrop; the main window stays active" click_over_panel
    fi
    xmessage -geometry 200x60+20+100 another >/dev/null 2>&1 &
    xmsg=$!
    other_shown() { other=$(xdotool search --onlyvisible --class Xmessage | head -n 1) && [ -n "$other" ]; }
    wait_for 100 other_shown || true
    check "a click on the black beside it hands on to the main window" click_hands_on 20 $((H / 2))
    import -window root "$shots/backdrop_${current}_click.png"
    check "after the clicks the screen shows the main window on black" screen_right "$shots/backdrop_${current}_click.png"
    check "after the clicks the task list holds the main window alone" listed_alone _NET_WM_STATE_SKIP_TASKBAR
    check "the program still runs" running "$app"
}

for name in $wms; do
    run_wm "$name" || true # (errexit is off inside: each check counts)
    cleanup
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
