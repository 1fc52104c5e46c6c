#!/bin/sh
# Runs a Windows program under Wine in a prefix of its own, made on first use:
#
#   WINEPREFIX=DIR scripts/wine.sh PROGRAM.exe ARG...
#
# WINEPREFIX is required: each build folder keeps its own (owned by whoever
# makes it, root in the tests, as Wine insists). A 64-bit prefix, as on the
# 64-bit Windows 10 and 11 that schools run: the 32-bit program runs there
# through WoW64, as it does on Windows.
#
# Wine is kept from what a test does not want: menu entries and file
# associations in the user's home (winemenubuilder), the offer to download
# its .NET and HTML engines (mscoree, mshtml), and its debug channels.
set -eu
: "${WINEPREFIX:?set WINEPREFIX to the build folder's prefix}"
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES='winemenubuilder.exe=d;mscoree=d;mshtml=d'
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
