#!/bin/sh
# The window draws the same pixels in a user's locale as in C: the pixel
# trace (hashes of the window through whole runs at every speed) run under
# both must print the same lines.
#
#   pixel_trace_locale.sh KV_PIXEL_TRACE LOCALE     (LOCPATH may name its folder)
#
# The locale must load and write numbers with a decimal comma, or the
# comparison would show nothing.
set -eu

[ $# -eq 2 ] || { echo "usage: $0 KV_PIXEL_TRACE LOCALE" >&2; exit 2; }
trace=$1
lang=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

point=$(env -u LC_NUMERIC LC_ALL="$lang" locale decimal_point 2>"$dir/locale.err")
if [ -s "$dir/locale.err" ] || [ "$point" != "," ]; then
    echo "FAILED: locale $lang not usable (decimal point '$point'; LOCPATH=${LOCPATH:-unset})" >&2
    cat "$dir/locale.err" >&2
    exit 1
fi

# The user's choice as the session gives it: LANG alone.
QT_QPA_PLATFORM=offscreen
export QT_QPA_PLATFORM
env -u LC_ALL -u LC_NUMERIC -u LC_CTYPE LANG=C "$trace" >"$dir/C.txt"
env -u LC_ALL -u LC_NUMERIC -u LC_CTYPE LANG="$lang" "$trace" >"$dir/$lang.txt"
lines=$(wc -l <"$dir/C.txt")
if cmp -s "$dir/C.txt" "$dir/$lang.txt"; then
    echo "ok: $lines hashes, the same under C and $lang"
else
    echo "FAILED: the window differs under $lang from C (first differences, C then $lang):"
    diff "$dir/C.txt" "$dir/$lang.txt" | head -n 20
    exit 1
fi
