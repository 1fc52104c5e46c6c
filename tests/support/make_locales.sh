#!/bin/sh
# Compiles locales into a folder of their own, for tests that run in the
# users' locales on a machine that has only C installed. Needs localedef and
# the locale sources (Debian's `locales` package); no root, nothing of the
# system is changed. Use the folder through LOCPATH:
#
#   make_locales.sh DIR cs_CZ.UTF-8 de_DE.UTF-8 cs_CZ.ISO-8859-2 ...
#   LOCPATH=DIR LANG=cs_CZ.UTF-8 program
#
# A locale already in DIR is kept; each one is written beside its place and
# moved there whole, so an interrupted run leaves none half made.
set -eu

[ $# -ge 2 ] || { echo "usage: $0 DIR LANGUAGE_TERRITORY.CHARSET..." >&2; exit 2; }
dir=$1
shift
command -v localedef >/dev/null || { echo "$0: localedef not found (install the locales package)" >&2; exit 1; }
mkdir -p "$dir"

for name in "$@"; do
    source=${name%%.*}
    charmap=${name#*.}
    [ "$source" != "$name" ] || { echo "$0: $name: no character set (NAME.CHARSET)" >&2; exit 2; }
    [ -f "$dir/$name/LC_CTYPE" ] && continue
    [ -f "/usr/share/i18n/locales/$source" ] \
        || { echo "$0: no locale source $source (install the locales package)" >&2; exit 1; }
    rm -rf "$dir/$name.new"
    # Warnings (exit 1) are usual for the shipped sources; a locale that
    # cannot be loaded afterwards is the failure that counts.
    localedef -c -i "$source" -f "$charmap" "$dir/$name.new" >"$dir/$name.log" 2>&1 || [ $? -eq 1 ]
    rm -rf "$dir/$name"
    mv "$dir/$name.new" "$dir/$name"
    if [ "$(LOCPATH=$dir LC_ALL=$name locale charmap 2>&1)" != "$charmap" ]; then
        echo "$0: $name does not load from $dir:" >&2
        cat "$dir/$name.log" >&2
        rm -rf "$dir/$name"
        exit 1
    fi
    rm -f "$dir/$name.log"
done
