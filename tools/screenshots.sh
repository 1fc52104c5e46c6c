#!/usr/bin/env bash
# Remakes the README's pictures from the real program under Xvfb:
#   tools/screenshots.sh <path to kvarlet>
# docs/screenshot-run.png   the window during a run (v0 = 20 km/h, a = -10 km/h²)
# docs/boat-1to1.png        the boat on the water at 1:1
set -euo pipefail
kvarlet=${1:?path to the kvarlet executable}
out="$(cd "$(dirname "$0")/.." && pwd)/docs"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $wm $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
wm=$!
sleep 1
"$kvarlet" >/dev/null 2>&1 &
app=$!
sleep 3
# The window stands centred: client (0, 0) is screen (240, 212).
at() { xdotool mousemove $((240 + $1)) $((212 + $2)); }
at 91 550; xdotool click 1; xdotool key End             # v0 = 20
at 307 550; xdotool click 1; for _ in $(seq 10); do xdotool key Left; done  # a = -10
at 728 508; xdotool click 1                             # Start
sleep 2.2
at 728 544; xdotool click 1                             # Pauza
sleep 0.3
import -window root /tmp/kvarlet-shot.png
convert /tmp/kvarlet-shot.png -crop 800x600+240+212 +repage "$out/screenshot-run.png"
at 728 580; xdotool click 1                             # Znovu: the boat back in the middle
sleep 0.5
import -window root /tmp/kvarlet-shot.png
convert /tmp/kvarlet-shot.png -crop 200x100+$((240 + 300))+$((212 + 30)) +repage "$out/boat-1to1.png"
