#!/usr/bin/env bash
# Runs a Windows program under Wine in an X server of its own (Xvfb and
# openbox, bench/xsession.sh): without a display Wine makes no windows.
#
#   with_display.sh WINEPREFIX PROGRAM.exe [ARG...]
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 WINEPREFIX PROGRAM.exe [ARG...]" >&2; exit 2; }
export WINEPREFIX=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../bench/xsession.sh"
bench_tools wine
wine_sh=$here/../../scripts/wine.sh
# The Wine session ends before its display does.
trap 'sh "$wine_sh" --end || true; cleanup_xsession' EXIT
start_xsession
# A session started elsewhere without this display would keep its desktop
# without one.
sh "$wine_sh" --end
status=0
sh "$wine_sh" "$@" || status=$?
exit "$status"
