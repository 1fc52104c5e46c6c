#!/bin/sh
# Every ELF file in a Debian package is linked with full RELRO and immediate
# binding (-Wl,-z,relro,-z,now): a GNU_RELRO segment and the BIND_NOW flag,
# so no part of the relocation tables stays writable after start-up.
#
#   check-hardening.sh PACKAGE.deb
set -eu
[ $# -eq 1 ] || { echo "usage: $0 PACKAGE.deb" >&2; exit 2; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM
dpkg-deb -x "$1" "$dir"
elves=0
bad=0
for f in $(find "$dir" -type f | sort); do
    [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' ')" = 7f454c46 ] || continue
    elves=$((elves + 1))
    name=${f#"$dir"}
    readelf -lW "$f" | grep -q GNU_RELRO || { echo "  $name: no GNU_RELRO segment"; bad=1; }
    readelf -dW "$f" | grep -q -E '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || { echo "  $name: no BIND_NOW"; bad=1; }
done
[ $elves -gt 0 ] || { echo "  no ELF file in $1"; exit 1; }
[ $bad -eq 0 ] && echo "  $elves ELF files, each with GNU_RELRO and BIND_NOW"
[ $bad -eq 0 ]
