#!/usr/bin/env python3
"""Makes the site for a school's web server from the linked program
(kvarlet.html, kvarlet.js, kvarlet.wasm in LINKED): the page as index.html,
its script and module, its styles, its recordings (SOUNDS_DIR, from
embed_resources.py), the web app's manifest and icons (the program's),
and the service worker that keeps them for offline use, versioned by
their digest. (The link's own files stay where the build tool finds them
up to date.)

    make_site.py LINKED SITE STYLE.css ICONS_DIR SW_TEMPLATE.js SOUNDS_DIR
"""
import hashlib
import json
import os
import shutil
import sys

ICONS = [('kvarlet-32.png', '32x32', 'image/png'), ('kvarlet-128.png', '128x128', 'image/png'),
         ('kvarlet-256.png', '256x256', 'image/png'), ('kvarlet.svg', 'any', 'image/svg+xml')]


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__)
    linked, site, style, icons, template, sounds_dir = argv
    os.makedirs(site, exist_ok=True)
    for source, name in (('kvarlet.html', 'index.html'), ('kvarlet.js', 'kvarlet.js'), ('kvarlet.wasm', 'kvarlet.wasm')):
        shutil.copyfile(os.path.join(linked, source), os.path.join(site, name))
    shutil.copyfile(style, os.path.join(site, 'kvarlet.css'))
    sounds = sorted(os.listdir(sounds_dir))
    shutil.rmtree(os.path.join(site, 'sounds'), ignore_errors=True)
    os.makedirs(os.path.join(site, 'sounds'))
    for name in sounds:
        shutil.copyfile(os.path.join(sounds_dir, name), os.path.join(site, 'sounds', name))
    os.makedirs(os.path.join(site, 'icons'), exist_ok=True)
    for name, _, _ in ICONS:
        shutil.copyfile(os.path.join(icons, name), os.path.join(site, 'icons', name))
    manifest = {
        'name': 'Kvarlet', 'short_name': 'Kvarlet', 'lang': 'cs', 'dir': 'ltr',
        'start_url': './', 'scope': './', 'display': 'standalone',
        'background_color': '#000000', 'theme_color': '#000000',
        'icons': [{'src': 'icons/' + name, 'sizes': sizes, 'type': kind, 'purpose': 'any'}
                  for name, sizes, kind in ICONS],
    }
    with open(os.path.join(site, 'kvarlet.webmanifest'), 'w', encoding='utf-8') as f:
        json.dump(manifest, f, ensure_ascii=False, indent=1)
        f.write('\n')
    files = ['./', 'index.html', 'kvarlet.js', 'kvarlet.wasm', 'kvarlet.css', 'kvarlet.webmanifest'] + \
        ['sounds/' + name for name in sounds] + ['icons/' + name for name, _, _ in ICONS]
    digest = hashlib.sha256()
    for name in files[1:]:
        with open(os.path.join(site, name), 'rb') as f:
            digest.update(name.encode() + b'\0' + f.read())
    with open(template, encoding='utf-8') as f:
        worker = f.read()
    worker = worker.replace('@VERSION@', digest.hexdigest()[:16]).replace('@FILES@', json.dumps(files))
    with open(os.path.join(site, 'sw.js'), 'w', encoding='utf-8') as f:
        f.write(worker)


if __name__ == '__main__':
    main(sys.argv[1:])
