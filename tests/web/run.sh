#!/bin/sh
# The browser tests, with a private PulseAudio null sink as the sound
# output: a browser with no sound server never runs its audio graph
# (Firefox keeps an AudioContext suspended), and CI has none.
#
#   tests/web/run.sh PAGE.html OUTDIR KV_CANVAS_TRACE
#
# Then the site beside the page (PAGE's folder/site, as make web builds it),
# served on 127.0.0.1 (site.mjs), both in WebKit (webkit.mjs), and the page
# with the screen reader Orca in Firefox (tests/e2e/test_orca.sh --web; its
# transcript in OUTDIR/orca-firefox.md).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
pulse=$(mktemp -d "${TMPDIR:-/tmp}/kv-web-pulse.XXXXXX")
trap 'sh "$here/../e2e/pulse_null_sink.sh" stop "$pulse" >/dev/null 2>&1 || true; rm -rf "$pulse"' EXIT INT TERM
eval "export $(sh "$here/../e2e/pulse_null_sink.sh" start "$pulse")"
# The browsers' own files stay in the test's folder, not in the user's home
# (Firefox made ~/.mozilla and ~/Downloads there, Chromium ~/.config/chromium).
export XDG_RUNTIME_DIR="$pulse/xdg" HOME="$pulse/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" && chmod 700 "$XDG_RUNTIME_DIR"
# So are their profiles (run.mjs makes them in the temporary folder), and
# they go with it.
export TMPDIR="$pulse/tmp"
mkdir -p "$TMPDIR"
status=0
node "$here/run.mjs" "$@" || status=1
node "$here/site.mjs" "$(dirname "$1")/site" "$3" || status=1
node "$here/webkit.mjs" "$1" "$(dirname "$1")/site" "$2" "$3" || status=1
case ${KV_BROWSERS:-firefox} in *firefox*) sh "$here/../e2e/test_orca.sh" --web "$1" --transcript "$2/orca-firefox.md" || status=1 ;; esac
exit $status
