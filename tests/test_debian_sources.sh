#!/bin/sh
# The apt sources a new Debian system is given (scripts/debian-mirror.sh),
# read from sample machines' apt folders: the mirror, and the security
# archive a newcomer's system has, found in one-line and deb822 files in
# apt's order; third-party sources and disabled stanzas passed over.
#
#   test_debian_sources.sh SOURCE_DIR
set -eu
[ $# -eq 1 ] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
. "$1/scripts/debian-mirror.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0

# machine NAME: a sample apt folder; its files follow on stdin as
# "== FILE" headers and their lines.
machine() {
    mkdir -p "$dir/$1/sources.list.d"
    awk -v d="$dir/$1" '/^== / { f = d "/" $2; next } { print > f }'
}
# expect NAME MIRROR SECURITY: what the two functions find there, and the
# sources.list the new trixie system gets from them.
expect() {
    local got_m got_s list want
    got_m=$(APT_DIR=$dir/$1 debian_mirror)
    got_s=$(APT_DIR=$dir/$1 debian_security_mirror)
    list=$(APT_DIR=$dir/$1 debian_sources_list trixie "$got_m" 2>"$dir/$1.err")
    want="deb $2 trixie main
deb $2 trixie-updates main${3:+
deb $3 trixie-security main}"
    if [ "$got_m $got_s" = "$2 $3" ] && [ "$list" = "$want" ] && { [ -n "$3" ] || grep -q 'no security archive' "$dir/$1.err"; }; then
        echo "ok   $1"
    else
        echo "FAIL $1: mirror '$got_m', security '$got_s', sources:"; echo "$list"; cat "$dir/$1.err"
        failed=1
    fi
}

machine deb822 <<'M'
== sources.list.d/debian.sources
Types: deb
# a comment
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
M
expect deb822 http://mirror.example/debian http://security.example/debian-security

# One-line sources, the security archive first and with options, a
# third-party source before the mirror; a disabled stanza in a later file.
machine one-line <<'M'
== sources.list
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://security.example/ bookworm-security main
deb-src http://src.example/debian bookworm main
deb http://vendor.example/apt stable-vendor main
deb http://mirror.example/debian bookworm main contrib
== sources.list.d/z.sources
Types: deb
URIs: http://other.example/debian-security
Suites: trixie-security
Enabled: no
M
expect one-line http://mirror.example/debian http://security.example/

# Debian 10's security suite is buster/updates; a release's -updates
# suite is no security archive.
machine buster <<'M'
== sources.list
deb http://mirror.example/debian buster-updates main
deb http://mirror.example/debian buster main
deb http://security.example/debian-security buster/updates main
M
expect buster http://mirror.example/debian http://security.example/debian-security

# No security archive: the sources go without it, and say so.
machine none <<'M'
== sources.list
deb http://mirror.example/debian bookworm main
M
expect none http://mirror.example/debian ""

exit $failed
