#!/usr/bin/env python3
"""Writes the page's shell with the program's resources in it, each as a
base64 block the page decodes into its file system before the program
starts (page.js). Outside the wasm, a resource costs the browser's HTML
parser and one decoding, not the script compiler: the 1.5 MB recording
inside the module delayed the first frame by a third.

    embed_resources.py SHELL.html OUT.html ROOT PATH...

Each PATH is a file below ROOT; the page sees it as /res/PATH. The
recordings (WAVE/) are gzipped, which leaves the page a third smaller;
the page inflates them with the browser's DecompressionStream, and where
a browser has none the program runs without its commentary.
"""
import base64
import gzip
import html
import os
import sys

MARK = '<!-- kv-resources -->'


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    shell, out, root, paths = argv[0], argv[1], argv[2], argv[3:]
    with open(shell, encoding='utf-8') as f:
        text = f.read()
    if text.count(MARK) != 1:
        sys.exit(f'{shell}: needs exactly one {MARK}')
    blocks = []
    for path in sorted(paths):
        with open(os.path.join(root, path), 'rb') as f:
            data = f.read()
        packed = path.startswith('WAVE/')
        if packed:
            data = gzip.compress(data, compresslevel=9, mtime=0)
        attributes = f'data-kv-path="/res/{html.escape(path)}"' + (' data-kv-gzip' if packed else '')
        blocks.append(f'<script type="application/octet-stream" {attributes}>{base64.b64encode(data).decode("ascii")}</script>')
    with open(out + '.tmp', 'w', encoding='utf-8') as f:
        f.write(text.replace(MARK, '\n'.join(blocks)))
    os.replace(out + '.tmp', out)


if __name__ == '__main__':
    main(sys.argv[1:])
