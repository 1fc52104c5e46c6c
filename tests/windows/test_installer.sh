#!/usr/bin/env bash
# The Windows installer under Wine, silently as a school's administrator
# runs it: msiexec /i … /qn puts the program into Program Files, a Start-menu
# shortcut whose target is the installed program and whose icon exists, and
# which, opened as the Start menu opens it, shows the program's window (in
# an X server of the test's own) until it is closed; and an uninstall entry
# with the version and publisher; msiexec /x … /qn then leaves the prefix's
# files and the program's registry keys as they were.
#
#   test_installer.sh PREFIX MSI PROGRAM.exe SHORTCUT_TARGET.exe VERSION PUBLISHER
#
# PROGRAM.exe is what the package holds; SHORTCUT_TARGET.exe
# (shortcut_target.cpp) reads a shortcut through the shell.
set -euo pipefail
export WINEPREFIX=$1
msi=$2 program=$3 reader=$4 version=$5 publisher=$6
here=$(cd "$(dirname "$0")" && pwd)
wine_run() { sh "$here/../../scripts/wine.sh" "$@"; }
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# Sets work and ends the X server (cleanup_xsession) with the rest.
. "$here/../../bench/xsession.sh"
. "$here/program_window.sh"
bench_tools wine xwininfo xdotool import convert
installed=0
cleanup() {
    # A program still running, or still installed, must not stay in the
    # build's prefix after a failed run.
    [[ $installed == 0 ]] || wine_run msiexec /x "$msi" /qn >/dev/null 2>&1 || true
    sh "$here/../../scripts/wine.sh" --end || true
    cleanup_xsession
}
trap cleanup EXIT
start_xsession
# A session started elsewhere without this display would keep its desktop
# without one: it is ended first.
sh "$here/../../scripts/wine.sh" --end

wine_run cmd.exe /c exit >/dev/null 2>&1 # the prefix made before the first look
drive=$WINEPREFIX/drive_c
# The Installer folder, left empty, is the system's own on Windows.
files() { (cd "$drive" && find . | grep -vx './windows/Installer' | LC_ALL=C sort); }
# The 32-bit view of the machine's keys, where a 32-bit package writes.
uninstall_entries() {
    wine_run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /reg:32 2>/dev/null | tr -d '\r'
}
program_key() { wine_run reg query 'HKLM\Software\Kvarlet' /reg:32 >/dev/null 2>&1; }

files >"$work/before"
wine_run msiexec /i "$msi" /qn || fail "msiexec /i ended with $?"
installed=1

exe="$drive/Program Files (x86)/Kvarlet/kvarlet.exe"
if [[ ! -f $exe ]]; then
    fail "no C:\\Program Files (x86)\\Kvarlet\\kvarlet.exe"
elif ! cmp -s "$exe" "$program"; then
    fail "the installed kvarlet.exe is not the packaged program"
fi

# Windows Installer puts a per-machine package's shortcuts into every
# user's Start menu; Wine 8's into the installing user's (its msi does not
# switch ProgramMenuFolder with ALLUSERS).
link=""
for candidate in "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Kvarlet.lnk" \
    "$drive/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kvarlet.lnk"; do
    [[ -f $candidate ]] && link=$candidate && break
done
if [[ -z $link ]]; then
    fail "no Start-menu shortcut Kvarlet.lnk"
elif ! wine_run "$reader" "$(wine_run winepath -w "$link" 2>/dev/null | tr -d '\r')" >"$work/link" 2>&1; then
    fail "the shortcut cannot be read: $(cat "$work/link")"
else
    target=$(sed -n 1p "$work/link" | tr -d '\r')
    icon=$(sed -n 2p "$work/link" | tr -d '\r')
    [[ $(wine_run winepath -u "$target" 2>/dev/null) -ef $exe ]] ||
        fail "the shortcut's target is $target, not the installed program"
    [[ -n $icon && -f $(wine_run winepath -u "$icon" 2>/dev/null) ]] || fail "the shortcut's icon '$icon' is not there"
fi

# Opened as the Start menu opens it (the shell resolves the shortcut), the
# program shows its window; Alt+F4 closes it, and Wine's processes end.
if [[ -n $link ]]; then
    # (start waits on its error box when the shell cannot open the shortcut.)
    timeout 60 sh "$here/../../scripts/wine.sh" start /unix "$link" >"$work/start.log" 2>&1 ||
        fail "wine start on the shortcut ended with $?"
    deadline=$((SECONDS + 60)) shown=0
    until ((shown || SECONDS >= deadline)); do
        program_window_shown "$work/from-shortcut.png" && shown=1 || sleep 0.2
    done
    if ((!shown)); then
        fail "the shortcut showed no window of kvarlet.exe: $(cat "$work/start.log")"
    else
        sleep 0.5
        xdotool key alt+F4
        timeout 30 wineserver -w || fail "kvarlet.exe started from the shortcut did not end on Alt+F4"
    fi
fi

uninstall_entries >"$work/entries"
entry=$(awk '/^HKEY/ { key = $0 } /DisplayName +REG_SZ +Kvarlet$/ { print key }' "$work/entries")
if [[ -z $entry ]]; then
    fail "no uninstall entry named Kvarlet"
else
    awk -v key="$entry" '$0 == key { on = 1; next } /^HKEY/ { on = 0 } on' "$work/entries" >"$work/entry"
    grep -Eq "^ +DisplayVersion +REG_SZ +$version\$" "$work/entry" || fail "the uninstall entry's version is not $version"
    grep -Eq "^ +Publisher +REG_SZ +$publisher\$" "$work/entry" || fail "the uninstall entry's publisher is not $publisher"
fi

wine_run msiexec /x "$msi" /qn || fail "msiexec /x ended with $?"
installed=0
files >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/left"; then
    fail "the removal left files behind or took some away:"
    cat "$work/left" >&2
fi
uninstall_entries | grep -q 'DisplayName *REG_SZ *Kvarlet$' && fail "the uninstall entry is still there"
program_key && fail "HKLM\\Software\\Kvarlet is still there"

if [[ $failures -gt 0 ]]; then
    echo "test_installer.sh: $failures failures" >&2
    exit 1
fi
echo "installed, read back, started from its shortcut and removed $(basename "$msi") ($(stat -c %s "$msi") bytes)"
