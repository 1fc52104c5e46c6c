#!/bin/sh
# End to end through the Debian package: build it (or take KVARLET_DEB),
# check it with lintian, install it with apt, start the installed
# /usr/bin/kvarlet under a private Xvfb from the installed files alone,
# close it with its close icon, purge the package and check that nothing it
# installed is left.
#
#   test_package_e2e.sh SOURCE_DIR PACKAGE_BUILD_DIR
#
# Installing needs root and a working apt; without them, or with a kvarlet
# package already installed (not ours to remove), the test is skipped with
# exit code 77.
set -eu

[ $# -eq 2 ] || { echo "usage: $0 SOURCE_DIR PACKAGE_BUILD_DIR" >&2; exit 2; }
src=$1
build=$2
skip() { echo "SKIPPED: $*"; exit 77; }

[ "$(id -u)" -eq 0 ] || skip "installing the package needs root"
command -v apt-get >/dev/null && command -v dpkg >/dev/null || skip "no apt-get or dpkg here"
apt-get -qq check >/dev/null 2>&1 || skip "apt-get does not work here (apt-get check fails)"
if dpkg-query -W -f='${Status}' kvarlet 2>/dev/null | grep -q 'ok installed'; then
    skip "a kvarlet package is installed already; remove it first (apt-get remove --purge kvarlet)"
fi

dir=$(mktemp -d)
# What lintian and the program put in the temporary folder (Qt's runtime
# folder where XDG_RUNTIME_DIR is unset, /tmp/runtime-root) goes with the
# test's own.
mkdir -p "$dir/tmp"
export TMPDIR="$dir/tmp"
xvfb=""
app=""
installed=""
cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    if [ -n "$installed" ]; then
        apt-get remove --purge -y -o DPkg::Lock::Timeout=120 kvarlet >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT INT TERM

passed=0
failed=0
check() {
    name=$1
    shift
    if "$@"; then passed=$((passed + 1)); echo "ok: $name"; else failed=$((failed + 1)); echo "FAILED: $name"; fi
}

# The package ------------------------------------------------------------------
if [ -n "${KVARLET_DEB:-}" ]; then
    deb=$KVARLET_DEB
else
    JOBS=${JOBS:-2} bash "$src/scripts/build-package.sh" "$build" >"$dir/build.log" 2>&1 \
        || { tail -n 40 "$dir/build.log"; echo "FAILED: the package builds"; exit 1; }
    deb=$(tail -n 1 "$dir/build.log")
fi
case $deb in /*) ;; *) deb=$(pwd)/$deb ;; esac
echo "package: $deb"

no_lintian_errors() {
    lintian --allow-root --fail-on error --display-level '>=warning' "$deb" >"$dir/lintian.log" 2>&1
    rc=$?
    sed 's/^/  lintian: /' "$dir/lintian.log"
    return $rc
}
check "lintian finds no error" no_lintian_errors
# Full RELRO and immediate binding in every ELF file, the sound module too.
check "every ELF file has GNU_RELRO and BIND_NOW" sh "$src/scripts/check-hardening.sh" "$deb"

# Install ------------------------------------------------------------------------
installs() {
    installed=yes
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout=120 \
        "$deb" >"$dir/apt.log" 2>&1 || { cat "$dir/apt.log"; return 1; }
    dpkg -L kvarlet >"$dir/files"
}
check "apt-get installs the package" installs
[ -s "$dir/files" ] || { echo "$passed passed, $failed failed"; exit 1; }

# Every icon size in its hicolor folder, at that size; the rest of what a
# desktop needs to list, start and document the program.
holds_its_files() {
    ok=0
    for f in /usr/bin/kvarlet /usr/share/applications/cz.kvarlet.Kvarlet.desktop \
        /usr/share/metainfo/cz.kvarlet.Kvarlet.metainfo.xml /usr/share/man/man1/kvarlet.1.gz \
        /usr/share/doc/kvarlet/copyright /usr/share/icons/hicolor/scalable/apps/kvarlet.svg; do
        grep -qx "$f" "$dir/files" && [ -s "$f" ] || { echo "  missing: $f"; ok=1; }
    done
    for size in 16 24 32 48 64 128 256; do
        icon=/usr/share/icons/hicolor/${size}x${size}/apps/kvarlet.png
        got=$(identify -format '%wx%h' "$icon" 2>/dev/null || echo none)
        [ "$got" = "${size}x${size}" ] || { echo "  $icon: $got"; ok=1; }
    done
    return $ok
}
check "the package holds the program, its desktop entry, metadata, manual, copyright and icons" holds_its_files

# Run the installed program --------------------------------------------------
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.1; done
display=:$(cat "$dir/display")

# Bounded: an X tool waits for a hung server without end.
x() { DISPLAY=$display timeout 20 "$@"; }
server_state() {
    if kill -0 "$xvfb" 2>/dev/null && x xdpyinfo >/dev/null 2>&1; then echo "Xvfb $display answers"; else echo "Xvfb $display is gone"; fi
}
for _ in $(seq 100); do x xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
x xdpyinfo >/dev/null 2>&1 || { echo "FAILED: Xvfb does not answer on '$display'"; exit 1; }

starts_from_installed_files() {
    mkdir -p "$dir/home"
    # Nothing of the build: a clean environment, no Qt platform chosen.
    (cd "$dir/home" && exec env -i PATH=/usr/bin:/bin HOME="$dir/home" TMPDIR="$TMPDIR" DISPLAY="$display" /usr/bin/kvarlet) \
        >"$dir/program.log" 2>&1 &
    app=$!
    for _ in $(seq 150); do
        [ "$(x xdotool search --onlyvisible --name '^Kvarlet$' 2>/dev/null | wc -l)" -ge 1 ] && break
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    shown=$(x xdotool search --onlyvisible --name '^Kvarlet$' 2>/dev/null | wc -l)
    [ "$shown" -eq 1 ] \
        || { echo "  $shown windows titled Kvarlet, not one; $(server_state)"; cat "$dir/program.log"; return 1; }
}
check "the installed program opens its one window, titled Kvarlet" starts_from_installed_files

# A task bar groups the window under the desktop entry by its class.
class_matches_desktop_entry() {
    want=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/cz.kvarlet.Kvarlet.desktop)
    [ -n "$want" ] || { echo "  no StartupWMClass"; return 1; }
    ids=$(x xdotool search --onlyvisible --name '^Kvarlet$' 2>/dev/null || true)
    [ -n "$ids" ] || { echo "  no window to ask"; return 1; }
    for id in $ids; do
        class=$(x xprop -id "$id" WM_CLASS)
        [ "$class" = "WM_CLASS(STRING) = \"kvarlet\", \"$want\"" ] || { echo "  window $id: $class"; return 1; }
    done
}
check "WM_CLASS is the desktop entry's StartupWMClass" class_matches_desktop_entry

# The window stands centred on the 1280x1024 screen: its client area starts
# at (240, 212), the close icon at (781, 24) in it.
closes_with_status_0() {
    x xdotool mousemove $((240 + 781)) $((212 + 24)) click 1
    for _ in $(seq 150); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$app" 2>/dev/null; then echo "  still running 15 s after the click"; return 1; fi
    rc=0
    wait "$app" || rc=$?
    app=""
    [ $rc -eq 0 ] || { echo "  exit status $rc"; cat "$dir/program.log"; return 1; }
}
check "the close icon ends the program with status 0" closes_with_status_0
# Started as root in an environment without XDG_RUNTIME_DIR, as on a minimal
# system: Qt makes do with a directory of its own, and its warning about that
# is not passed on.
check "no warning that XDG_RUNTIME_DIR is not set" eval '! grep XDG_RUNTIME_DIR "$dir/program.log"'

# Purge and look for remains -------------------------------------------------
# Directories that other packages share stay; those only this package owns
# must go with it, and every file must.
for path in $(cat "$dir/files"); do
    if [ -d "$path" ]; then
        [ "$(dpkg-query -S "$path" 2>/dev/null | sed 's/: .*//')" = kvarlet ] && echo "$path" >>"$dir/own-dirs"
    else
        echo "$path" >>"$dir/own-files"
    fi
done

purges_completely() {
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -o DPkg::Lock::Timeout=120 kvarlet \
        >"$dir/apt-remove.log" 2>&1 || { cat "$dir/apt-remove.log"; return 1; }
    installed=""
    left=0
    for path in $(cat "$dir/own-files" "$dir/own-dirs" 2>/dev/null); do
        if [ -e "$path" ] || [ -L "$path" ]; then echo "  left: $path"; left=1; fi
    done
    status=$(dpkg-query -W -f='${Status}' kvarlet 2>/dev/null || true)
    case $status in "" | *" not-installed") ;; *) echo "  dpkg status: $status"; left=1 ;; esac
    [ $left -eq 0 ]
}
check "purging leaves none of the package's $(wc -l <"$dir/own-files") files and $(cat "$dir/own-dirs" 2>/dev/null | wc -l) own folders" purges_completely

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
