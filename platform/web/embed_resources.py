#!/usr/bin/env python3
"""Writes the page's shell with the program's resources in it, each as a
base64 block the page decodes into its file system before the program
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
DecompressionStream after the first frame and fills it in. Where a browser
has no DecompressionStream the program runs without its commentary.

The styles go into the page itself ("page": one file for a USB stick) or
stay a file of their own beside it with the web app's manifest and icon
("site": a school's server, whose Content-Security-Policy may forbid
inline styles; the data blocks are no script and no style).
"""
import base64
import gzip
import html
import os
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
            blocks.append(f'<script type="application/octet-stream" data-kv-path={where} data-kv-size="{len(data)}" data-kv-later></script>')
            packed = base64.b64encode(gzip.compress(data, compresslevel=9, mtime=0)).decode('ascii')
            # In pieces: the browser's parser yields between two elements,
            # not inside one, and the program starts in between.
            later += [f'<script type="application/octet-stream" data-kv-fill={where}>{packed[i:i + PIECE]}</script>'
                      for i in range(0, len(packed), PIECE)]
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
