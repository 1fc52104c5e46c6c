#!/bin/sh
# Remakes the spoken commentary resources/sound/SND_KOMENT.wav from
# koment.txt (first line: the title; from the third line on: what is said).
#
#   tools/commentary/make_commentary.sh [output.wav]
#
# Needs Debian's espeak-ng and sox, and python3 (standard library only).
# The same packages give the same file byte for byte: sox runs in repeatable
# mode without dither, and nothing in the file depends on time or place.
#
# The result is a RIFF WAVE image, mono 16-bit PCM at 44,100 Hz, normalised
# to -1 dBFS with the silence at both ends trimmed, laid out as
#   LIST/INFO (title, program)  fmt  data  LIST/INFO (the spoken text)
# so that the player must walk the chunk list to find what it needs.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../resources/sound/SND_KOMENT.wav}

# Czech voice; 185 words a minute keeps the text near 17 s, a little below
# the default pitch sounds less shrill.
RATE=185
PITCH=45

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT INT TERM

title=$(head -n 1 "$here/koment.txt")
tail -n +3 "$here/koment.txt" >"$tmp/text.txt"

espeak-ng -v cs -s "$RATE" -p "$PITCH" -w "$tmp/speech.wav" -f "$tmp/text.txt"

# Trim leading and trailing silence (the second pass runs on the reversed
# sound), resample from the voice's 22,050 Hz, normalise the peak level.
sox -R -D -V1 "$tmp/speech.wav" -c 1 -b 16 -e signed-integer "$tmp/pcm.wav" \
    silence 1 0.02 0.3% reverse silence 1 0.02 0.3% reverse \
    rate -v 44100 norm -1

python3 - "$tmp/pcm.wav" "$out" "$title" "$tmp/text.txt" <<'EOF'
import struct
import sys

source, target, title, text_path = sys.argv[1:5]
with open(text_path, encoding="utf-8") as f:
    text = " ".join(f.read().split())

def chunks(image):
    """(id, body) of each chunk of a RIFF WAVE image."""
    if image[0:4] != b"RIFF" or image[8:12] != b"WAVE":
        sys.exit(f"{source}: not a RIFF WAVE file")
    pos, end = 12, min(len(image), 8 + struct.unpack_from("<I", image, 4)[0])
    while pos + 8 <= end:
        cid, size = image[pos:pos + 4], struct.unpack_from("<I", image, pos + 4)[0]
        yield cid, image[pos + 8:pos + 8 + size]
        pos += 8 + size + (size & 1)

def chunk(cid, body):
    return cid + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b"")

def info(fields):
    """A LIST/INFO chunk; each string NUL-terminated, UTF-8."""
    return chunk(b"LIST", b"INFO" + b"".join(chunk(k, v.encode("utf-8") + b"\0") for k, v in fields))

with open(source, "rb") as f:
    found = dict(chunks(f.read()))
fmt, data = found.get(b"fmt "), found.get(b"data")
if fmt is None or data is None:
    sys.exit(f"{source}: no fmt or data chunk")
tag, channels, rate, _, _, bits = struct.unpack_from("<HHIIHH", fmt)
if (tag, channels, rate, bits) not in ((1, 1, 44100, 16), (0xFFFE, 1, 44100, 16)):
    sys.exit(f"{source}: expected mono 16-bit PCM at 44100 Hz, got {tag:#x} {channels} {rate} {bits}")
# Plain PCM format whatever sox wrote: 16 bytes, tag 1.
fmt = struct.pack("<HHIIHH", 1, 1, 44100, 88200, 2, 16)

body = b"WAVE" + info([(b"INAM", title), (b"IPRD", "Kvarlet"), (b"ISFT", "Kvarlet make_commentary.sh: espeak-ng, sox")]) \
    + chunk(b"fmt ", fmt) + chunk(b"data", data) + info([(b"ICMT", text)])
with open(target, "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
print(f"{target}: {len(body) + 8} bytes, {len(data) // 2} samples, {len(data) / 2 / 44100:.3f} s")
EOF
