#!/usr/bin/env python3
"""Writes the page's shell with the program's resources in it, each as a
base64 block the page decodes (kvResources) before the program
starts (page.js). Outside the wasm, a resource costs the browser's HTML
parser and one decoding, not the script compiler: the 1.5 MB recording
inside the module delayed the first frame by a third.

    embed_resources.py SHELL.html OUT.html ROOT STYLE.css page|site PATH...

Each PATH is a file below ROOT; the page sees it as /res/PATH. The
recordings (WAVE/) are gzipped, which leaves the page a third smaller, and
come after the program's script: the first frame needs no sound, and the
browser need not parse them before it runs the program. At start the page
gives the program a recording's place (its size, in a small block before
the script); it inflates the recording with the browser's
DecompressionStream after the first frame and fills it in. The samples of
16-bit recordings are first replaced by their prediction's misses
(predicted), which gzip packs a third smaller. Where a browser
has no DecompressionStream the program runs without its commentary.

The styles go into the page itself ("page": one file for a USB stick) or
stay a file of their own beside it with the web app's manifest and icon
("site": a school's server, whose Content-Security-Policy may forbid
inline styles; the data blocks are no script and no style). The site's
recordings are files of their own too (sounds/NAME.gz beside OUT.html),
which the page fetches when it fills them in.
"""
import array
import base64
import gzip
import html
import os
import struct
import sys

RESOURCES = '<!-- kv-resources -->'
LATER = '<!-- kv-resources-later -->'
PIECE = 64 * 1024  # base64 characters, a multiple of 4
HEAD = '<!-- kv-head -->'
SITE_HEAD = '\n'.join([
    '<link rel="stylesheet" href="kvarlet.css">',
    '<link rel="manifest" href="kvarlet.webmanifest">',
    '<link rel="icon" type="image/png" sizes="32x32" href="icons/kvarlet-32.png">',
    '<link rel="apple-touch-icon" href="icons/kvarlet-256.png">',
    '<meta name="theme-color" content="#000000">',
])


def predicted(data):
    """A RIFF WAVE image of 16-bit PCM with its samples replaced by what a
    straight line through the two before (of the same channel) misses, low
    bytes first, then high bytes; and 'OFFSET,COUNT,CHANNELS' of them for
    page.js's kvUnpredict, which undoes it exactly. Speech so gzips to two
    thirds: a third less for the browser to parse. Any other image as it is,
    and None."""
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        return data, None
    at, channels, bits = 12, 0, 0
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack_from('<I', data, at + 4)[0]
        if kind == b'fmt ' and size >= 16:
            tag, channels = struct.unpack_from('<HH', data, at + 8)
            bits = struct.unpack_from('<H', data, at + 22)[0]
            if tag != 1:
                return data, None
        if kind == b'data':
            break
        at += 8 + size + (size & 1)
    else:
        return data, None
    if bits != 16 or not channels:
        return data, None
    start = at + 8
    count = min(size, len(data) - start) // 2
    samples = array.array('h', data[start:start + 2 * count])
    if sys.byteorder != 'little':
        samples.byteswap()
    misses = array.array('H', bytes(2 * count))
    for i, x in enumerate(samples):
        a = samples[i - channels] if i >= channels else 0
        b = samples[i - 2 * channels] if i >= 2 * channels else 0
        misses[i] = (x - 2 * a + b) & 0xFFFF
    planes = bytes(m & 0xFF for m in misses) + bytes(m >> 8 for m in misses)
    return data[:start] + planes + data[start + 2 * count:], f'{start},{count},{channels}'


def main(argv):
    if len(argv) < 6 or argv[4] not in ('page', 'site'):
        sys.exit(__doc__)
    shell, out, root, style, mode, paths = argv[0], argv[1], argv[2], argv[3], argv[4], argv[5:]
    with open(shell, encoding='utf-8') as f:
        text = f.read()
    for mark in (RESOURCES, LATER, HEAD):
        if text.count(mark) != 1:
            sys.exit(f'{shell}: needs exactly one {mark}')
    blocks, later = [], []
    for path in sorted(paths):
        with open(os.path.join(root, path), 'rb') as f:
            data = f.read()
        where = f'"/res/{html.escape(path)}"'
        if path.startswith('WAVE/'):
            image, prediction = predicted(data)
            unpredict = f' data-kv-pcm16="{prediction}"' if prediction else ''
            packed = gzip.compress(image, compresslevel=9, mtime=0)
            if mode == 'site':
                # A file of its own: the page is a fifth of its size, which
                # on a school's network is the first frame's wait.
                name = 'sounds/' + os.path.basename(path) + '.gz'
                os.makedirs(os.path.join(os.path.dirname(out), 'sounds'), exist_ok=True)
                with open(os.path.join(os.path.dirname(out), name), 'wb') as f:
                    f.write(packed)
                fetched = f' data-kv-href="{html.escape(name)}"'
            else:
                fetched = ''
                text64 = base64.b64encode(packed).decode('ascii')
                # In pieces: the browser's parser yields between two
                # elements, not inside one, and the program starts in between.
                later += [f'<script type="application/octet-stream" data-kv-fill={where}>{text64[i:i + PIECE]}</script>'
                          for i in range(0, len(text64), PIECE)]
            blocks.append(f'<script type="application/octet-stream" data-kv-path={where} data-kv-size="{len(data)}"{unpredict}{fetched} data-kv-later></script>')
        else:
            blocks.append(f'<script type="application/octet-stream" data-kv-path={where}>{base64.b64encode(data).decode("ascii")}</script>')
    if mode == 'page':
        with open(style, encoding='utf-8') as f:
            head = '<style>\n' + f.read() + '</style>'
    else:
        head = SITE_HEAD
    text = text.replace(HEAD, head).replace(RESOURCES, '\n'.join(blocks)).replace(LATER, '\n'.join(later))
    with open(out + '.tmp', 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(out + '.tmp', out)


if __name__ == '__main__':
    main(sys.argv[1:])
