# Sourced by the tests that start kvarlet.exe under Wine in an X session
# (bench/xsession.sh).
#
#   program_window_shown PNG
#
# True once the program's window shows: Wine falls back silently to a null
# driver when it finds no X display, so the window must be in the X server,
# the screen's size, and painted (PNG is the screenshot it was seen on).
program_window_shown() {
    local screen
    screen=$(xwininfo -root | awk '/-geometry/ { sub(/\+.*/, "", $2); print $2 }')
    xwininfo -root -tree | grep -F '("kvarlet.exe" "kvarlet.exe")' | grep -q " $screen+0+0 " &&
        import -window root "$1" && [[ $(convert "$1" -format '%[fx:int(255*p{w/2,h/2}.intensity)]' info:) != 0 ]]
}
