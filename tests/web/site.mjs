// The site (build-web/site/) as a school's web server gives it: served on
// 127.0.0.1 with a strict Content-Security-Policy, in Chromium and Firefox
// ESR:
//   - the program shows as the desktop's first frame, with no violation of
//     the policy reported and no console error;
//   - the files: no inline script or style, a web app manifest (name,
//     icons from the program's, standalone, Czech); Chromium finds the
//     site installable;
//   - after the first visit the server stops, and a reload and a new tab
//     still show the program; the recording, a file of its own, is still
//     filled in after the first frame, byte for byte the program's;
//   - a new version put on the server is what the page is after the
//     service worker has taken it up;
//   - a server that sends the commentary gzip-encoded serves it as well.
//
//   node site.mjs SITE_DIR KV_CANVAS_TRACE
import { browsers, check, desktopTrace, finish, firstDifference, fnv1a, pollPage, server, traced } from './common.mjs';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const [siteDir, traceTool] = process.argv.slice(2);
if (!siteDir || !traceTool) {
  console.error('usage: node site.mjs SITE_DIR KV_CANVAS_TRACE');
  process.exit(2);
}
const firstFrame = desktopTrace(traceTool, 20, -10, 2).start;
const recording = fnv1a(fs.readFileSync(new URL('../../resources/sound/SND_KOMENT.wav', import.meta.url)));
// The recording as the page filled it in, once it has.
const filledIn = (p) => pollPage(p, () => Module.kvFilled === true)
  .then(() => p.evaluate(`(${fnv1a})(Module.kvResources['/res/WAVE/SND_KOMENT'])`)).catch((e) => `not filled in: ${e.message}`);

// Two versions of the site in a temporary folder: the build, and the same
// with another stylesheet and service worker, as a new version would be.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kv-site-'));
const v1 = path.join(work, 'v1'), v2 = path.join(work, 'v2');
fs.cpSync(siteDir, v1, { recursive: true });
fs.cpSync(siteDir, v2, { recursive: true });
fs.appendFileSync(path.join(v2, 'kvarlet.css'), '#kv-page { --kv-version: 2; }\n');
const worker = fs.readFileSync(path.join(v2, 'sw.js'), 'utf8');
fs.writeFileSync(path.join(v2, 'sw.js'), worker.replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-2'"));

// ---- the files ----------------------------------------------------------

const index = fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8');
const scripts = [...index.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/g)];
const inline = scripts.filter((m) => !/\bsrc=/.test(m[1]) && !/type="application\/octet-stream"/.test(m[1]));
check(inline.length === 0 && !/<style\b|\sstyle=|\son[a-z]+=/i.test(index.replace(/<script\b[^>]*>[\s\S]*?<\/script>/g, '')),
  'site: index.html has no inline script, style or handler', inline.map((m) => m[0].slice(0, 80)).join(' '));
check(['kvarlet.js', 'kvarlet.wasm', 'kvarlet.css', 'sw.js', 'kvarlet.webmanifest'].every((f) => fs.existsSync(path.join(siteDir, f))),
  'site: script, module, styles, service worker and manifest are files of their own');
const manifest = JSON.parse(fs.readFileSync(path.join(siteDir, 'kvarlet.webmanifest'), 'utf8'));
const iconSame = manifest.icons.every((i) => fs.readFileSync(path.join(siteDir, i.src))
  .equals(fs.readFileSync(new URL('../../resources/icons/' + path.basename(i.src), import.meta.url))));
check(manifest.name === 'Kvarlet' && manifest.lang === 'cs' && manifest.display === 'standalone' && iconSame
  && manifest.icons.some((i) => i.type === 'image/png' && parseInt(i.sizes, 10) >= 144),
  'site: the manifest names the program, in Czech, standalone, with the program\'s icons', JSON.stringify(manifest));

// ---- in the browsers ------------------------------------------------------

async function open(browser, origin) {
  const p = await browser.newPage();
  p.kvErrors = [];
  p.kvFailed = [];
  p.on('console', (m) => { if (m.type() === 'error') p.kvErrors.push(m.text()); });
  p.on('pageerror', (e) => p.kvErrors.push(String(e)));
  p.on('requestfailed', (r) => p.kvFailed.push(r.url()));
  await p.evaluateOnNewDocument(() => {
    window.kvViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.kvViolations.push(`${e.violatedDirective} ${e.blockedURI}`));
  });
  await p.setViewport({ width: 1366, height: 768 });
  await p.goto(origin + '/', { waitUntil: 'load' });
  return p;
}
// The page runs under the policy: every wait is asked from here (pollPage).
const shown = (p) => pollPage(p, () => [...document.querySelectorAll('button')].some((x) => x.textContent === 'Start'))
  .then(() => p.evaluate((n) => Module.kvTrace(n), traced)).catch((e) => `not shown: ${e.message}`);
const controlled = (p) => pollPage(p, () => navigator.serviceWorker && navigator.serviceWorker.controller
  && navigator.serviceWorker.controller.state === 'activated').then(() => true).catch(() => false);

for (const b of browsers) {
  const s = server(v1);
  const origin = `http://127.0.0.1:${await s.start()}`;
  const browser = await b.launch();
  try {
    const p = await open(browser, origin);
    const first = await shown(p);
    check(first === firstFrame, `${b.name} site: served with the policy, the program shows its first frame`, firstDifference([first], [firstFrame]));
    const violations = await p.evaluate(() => window.kvViolations);
    check(violations.length === 0, `${b.name} site: no violation of the policy`, violations.join('; '));
    if (b.name === 'chromium') {
      const cdp = await p.target().createCDPSession();
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      check(installabilityErrors.length === 0, `${b.name} site: installable`, JSON.stringify(installabilityErrors));
    }
    check(await controlled(p), `${b.name} site: a service worker keeps it after the first visit`);
    await s.stop();
    await p.reload({ waitUntil: 'load' });
    check(await shown(p) === firstFrame, `${b.name} site: with the server stopped, a reload shows the program`);
    const offline = await filledIn(p);
    check(offline === recording, `${b.name} site: and fills in the recording, a file of its own, from its copy`, `${offline} against ${recording}`);
    const tab = await open(browser, origin);
    check(await shown(tab) === firstFrame, `${b.name} site: and so does a new tab`);
    await tab.close();
    // A new version on the server: the next visit finds it, the worker
    // takes it up, and the page after that is the new one.
    s.kvDir = v2;
    s.kvServed = [];
    await s.start(Number(new URL(origin).port));
    await p.reload({ waitUntil: 'load' });
    const old = await shown(p);
    const updated = await pollPage(p, () => navigator.serviceWorker.controller
      && navigator.serviceWorker.controller.scriptURL.endsWith('sw.js')
      && caches.keys().then((k) => k.length === 1 && k[0].endsWith('-2')), { interval: 200 })
      .then(() => true).catch(() => false);
    await p.reload({ waitUntil: 'load' });
    const now = await shown(p);
    const version = await p.evaluate(() => getComputedStyle(document.getElementById('kv-page')).getPropertyValue('--kv-version').trim());
    check(old === firstFrame && updated && now === firstFrame && version === '2',
      `${b.name} site: a new version put on the server is the page once its worker has taken it up (the old copy gone)`,
      JSON.stringify({ updated, version, served: s.kvServed.slice(0, 12) }));
    check(p.kvErrors.length === 0, `${b.name} site: no console error`, p.kvErrors.join('; '));
    await p.close();
  } catch (e) {
    check(false, `${b.name} site: ${e.message.split('\n')[0]}`);
  } finally {
    await browser.close();
    await s.stop().catch(() => {});
  }
}
// A server that sends the commentary gzip-encoded: the browser inflates it
// before the page sees it.
for (const b of browsers) {
  const s = server(v1);
  s.kvGzipEncoded = true;
  const origin = `http://127.0.0.1:${await s.start()}`;
  const browser = await b.launch();
  try {
    const p = await open(browser, origin);
    check(await shown(p) === firstFrame, `${b.name} site: from a server that sends the commentary gzip-encoded, the program shows`);
    const got = await filledIn(p);
    check(got === recording && p.kvErrors.length === 0, `${b.name} site: and fills in the recording, byte for byte`,
      `${got} against ${recording}; ${p.kvErrors.join('; ')}`);
  } catch (e) {
    check(false, `${b.name} site, gzip-encoded: ${e.message.split('\n')[0]}`);
  } finally {
    await browser.close();
    await s.stop().catch(() => {});
  }
}
fs.rmSync(work, { recursive: true, force: true });
finish();
