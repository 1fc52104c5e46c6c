#!/bin/sh
# Runs a Windows program under Wine in a prefix of its own, made on first use:
#
#   WINEPREFIX=DIR scripts/wine.sh PROGRAM.exe ARG...
#   WINEPREFIX=DIR scripts/wine.sh --end     ends the prefix's Wine session
#
# WINEPREFIX is required: each build folder keeps its own (owned by whoever
# makes it, root in the tests, as Wine insists). A 64-bit prefix, as on the
# 64-bit Windows 10 and 11 that schools run: the 32-bit program runs there
# through WoW64, as it does on Windows.
#
# Wine is kept from what a test does not want: menu entries and file
# associations in the user's home (winemenubuilder), the offer to download
# its .NET and HTML engines (mscoree, mshtml), and its debug channels
# (KVARLET_WINEDEBUG: those a test reads).
#
# --end stops every Wine process of the prefix and its server, and removes
# the server's socket folder, which Wine leaves in /tmp; it fails if that
# folder is still there. Only where nothing else uses the prefix: the
# tests' last step, and the tests that run alone.
set -eu
: "${WINEPREFIX:?set WINEPREFIX to the build folder's prefix}"
export WINEPREFIX WINEDEBUG="${KVARLET_WINEDEBUG:--all}" WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d'
# Debian's wineserver names its socket folder /tmp/wine-XXXXXX, or
# TMPDIR/wine-XXXXXX when TMPDIR is set; but Debian 13's Wine
# (10.0~repack-6, its temporary-directory patch) then frees the string
# getenv gave it and aborts (wineserver) or crashes (wine). Debian 12's
# 8.0~repack-4 does not: TMPDIR is kept from Wine on both.
unset TMPDIR
# Without a session Wine's Wayland driver finds no runtime folder and says
# "XDG_RUNTIME_DIR is invalid or not set": the prefix's own, empty.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -p -m 700 "$WINEPREFIX.run"
  export XDG_RUNTIME_DIR="$WINEPREFIX.run"
fi

# The server's socket folder, server-DEV-INODE of the prefix, is in
# /tmp/wine-XXXXXX for Debian's Wine (the name recorded in the prefix;
# /run/user/UID/wine instead where the user has a session folder) and in
# /tmp/.wine-UID for other builds of Wine.
server_parent() {
  if [ ! -f "$WINEPREFIX/wineserver" ]; then
    echo "/tmp/.wine-$(id -u)"
  elif [ ! -d "/run/user/$(id -u)" ]; then
    echo "/tmp/$(cat "$WINEPREFIX/wineserver")"
  fi
}

if [ "${1:-}" = --end ]; then
  # No prefix yet: no session either.
  [ -f "$WINEPREFIX/system.reg" ] || exit 0
  wineserver -k 2>/dev/null || true
  wineserver -w
  parent=$(server_parent)
  [ -n "$parent" ] || exit 0
  folder=$parent/$(printf 'server-%s-%x' "$(stat -c %D "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
  rm -rf "$folder"
  # Another prefix's server may live beside it.
  rmdir "$parent" 2>/dev/null || true
  if [ -e "$folder" ]; then
    echo "wine.sh: Wine's $folder is still there" >&2
    exit 1
  fi
  exit 0
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # One maker at a time: the build discovers tests of several programs at once.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      start=$(date +%s%N)
      WINEARCH=win64 wineboot -i >/dev/null 2>&1
      wineserver -w
      echo "wine.sh: made the prefix $WINEPREFIX in $(( ($(date +%s%N) - start) / 1000000 )) ms" >&2
    fi
  ) 9>"$WINEPREFIX.lock"
fi
exec wine "$@"
