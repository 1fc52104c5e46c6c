#!/bin/sh
# The files a desktop reads about the program pass their validators without
# a warning or a hint: the desktop entry (desktop-file-validate), the
# AppStream metadata (appstreamcli, offline) and the manual page (man).
#
#   test_packaging_metadata.sh SOURCE_DIR
set -eu

[ $# -eq 1 ] || { echo "usage: $0 SOURCE_DIR" >&2; exit 2; }
packaging=$1/packaging
out=$(mktemp)
trap 'rm -f "$out"' EXIT INT TERM

passed=0
failed=0
# quiet NAME COMMAND...: the command succeeds and prints nothing.
quiet() {
    name=$1
    shift
    rc=0
    "$@" >"$out" 2>&1 || rc=$?
    if [ $rc -eq 0 ] && [ ! -s "$out" ]; then
        passed=$((passed + 1)); echo "ok: $name"
    else
        failed=$((failed + 1)); echo "FAILED: $name (exit $rc)"; sed 's/^/  /' "$out"
    fi
}

quiet "desktop entry" desktop-file-validate "$packaging/cz.kvarlet.Kvarlet.desktop"
# Pedantic remarks are listed too; only the upper-case letter in the
# component id is accepted (the id follows the desktop file's name). AppStream
# 1.0 (Debian 13) wants the developer as <developer id=...>, which 0.16
# (Debian 12) predates and notes as an unknown tag: only there is that accepted.
before_1_0='^$'
case $(appstreamcli --version) in
    *" 0."*) before_1_0='^I: cz.kvarlet.Kvarlet:[0-9]*: unknown-tag developer$' ;;
esac
appstream() {
    appstreamcli validate --no-net --pedantic --no-color "$packaging/cz.kvarlet.Kvarlet.metainfo.xml" \
        | grep -v -e '^$' -e '^P: cz.kvarlet.Kvarlet:[0-9]*: cid-contains-uppercase-letter ' \
            -e "$before_1_0" -e '^. Validation was successful' || true
    appstreamcli validate --no-net "$packaging/cz.kvarlet.Kvarlet.metainfo.xml" >/dev/null
}
quiet "AppStream metadata" appstream
# As lintian formats it: only the warnings are printed.
manual() {
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$packaging/kvarlet.1" >/dev/null
}
quiet "manual page" manual
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
