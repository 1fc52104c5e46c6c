// What the browser tests share: the browsers as Debian ships them, the
// checks' report, the desktop's trace of a run to compare with, and a
// static web server with a strict school's policy.
import puppeteer from 'puppeteer-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

const only = process.env.KV_BROWSERS ? process.env.KV_BROWSERS.split(',') : null;
// KV_BROWSERS=chromium,firefox,webkit: the engines to test (all of them).
export const wanted = (name) => !only || only.includes(name);

// Chromium refuses to start as root without this; users' browsers keep it.
const rootArgs = process.getuid?.() === 0 ? ['--no-sandbox'] : [];
export const browsers = [
  { name: 'chromium', launch: () => puppeteer.launch({
      executablePath: '/usr/bin/chromium', browser: 'chrome', headless: true,
      userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'kv-chromium-')),
      args: ['--headless', ...rootArgs, '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             // The renderer of a page in the background is not slowed down.
             '--disable-background-timer-throttling', '--disable-renderer-backgrounding'] }) },
  { name: 'firefox', launch: () => puppeteer.launch({
      executablePath: '/usr/bin/firefox-esr', browser: 'firefox', product: 'firefox', protocol: 'webDriverBiDi', headless: true,
      userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'kv-firefox-')),
      extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 } }) },
].filter((b) => wanted(b.name));

export const failures = [];
export const check = (ok, what, detail = '') => {
  if (!ok) failures.push(what);
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : `\n       ${detail}`));
  return ok;
};
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits until fn, run in the page, gives something true, asking from here.
// Puppeteer's waitForFunction compiles fn inside the page with new
// Function(), which a policy without 'unsafe-eval' forbids, and Firefox ESR
// 140 holds that call to the page's policy (153 does not); evaluate hands
// fn to the browser's protocol, which the policy does not govern.
export async function pollPage(p, fn, { timeout = 30000, interval = 100 } = {}, ...args) {
  let last = 'never true';
  for (const end = Date.now() + timeout; Date.now() < end; await sleep(interval)) {
    try {
      const v = await p.evaluate(fn, ...args);
      if (v) return v;
    } catch (e) {
      // A page being loaded has no document to ask yet.
      last = e.message.split('\n')[0];
    }
  }
  throw new Error(`waited ${timeout} ms: ${last}`);
}

// ---- the desktop's trace ---------------------------------------------------

// The traced controls' state, as platform/Trace.h writes it.
// A digest of bytes, the same in node and in a page (passed as its source).
export const fnv1a = (bytes) => {
  let h = 0x811c9dc5;
  for (let i = 0; i < bytes.length; i++) h = Math.imul(h ^ bytes[i], 0x01000193) >>> 0;
  return `${bytes.length}:${h}`;
};
export const traced = ['imgPaint', 'imgV', 'imgS', 'imgLod', 'lblVakt', 'lblV', 'lblA', 'btnPauza'];
export function desktopTrace(traceTool, v0, a, speed) {
  const out = execFileSync(traceTool, [String(v0), String(a), String(speed)],
    { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' }, stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 1 << 28 }).toString();
  const run = { ticks: [] };
  for (const line of out.split('\n')) {
    const m = /^(start|set|started|reset|tick \d+) (.*)$/.exec(line);
    if (!m) continue;
    if (m[1].startsWith('tick')) run.ticks.push(m[2]); else run[m[1]] = m[2];
  }
  return run;
}
// The first difference of two traces, for the failure's message.
export function firstDifference(web, desk) {
  for (let i = 0; i < Math.max(web.length, desk.length); i++) {
    if (web[i] !== desk[i]) {
      const w = (web[i] || '(none)').split(' '), d = (desk[i] || '(none)').split(' ');
      const parts = d.map((x, k) => (x === w[k] ? null : `${x} ≠ ${w[k]}`)).filter(Boolean);
      return `tick ${i} of ${desk.length} (web ${web.length}): ${parts.join('; ') || 'ticks missing'}`;
    }
  }
  return '';
}

// The end of a test file: its tally, and its exit status.
export function finish() {
  console.log(failures.length ? `${failures.length} failed` : 'every check passed');
  process.exit(failures.length ? 1 : 0);
}

// ---- a school's web server -----------------------------------------------

// The Content-Security-Policy of a strict school's site.
export const policy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data: blob:; media-src 'self' data: blob:";
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml' };

// A plain static server of one folder with the policy on every answer; it
// can stop and start again on the same port (the same origin). With
// kvGzipEncoded set it sends .gz files as gzip-encoded, as Apache's
// "AddEncoding x-gzip .gz" does.
export function server(dir) {
  const sockets = new Set();
  const s = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/\/$/, '/index.html');
    const file = path.join(s.kvDir, path.normalize(name));
    if (!file.startsWith(s.kvDir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) { res.writeHead(404); res.end(); return; }
    s.kvServed.push(name);
    const encoded = s.kvGzipEncoded && path.extname(file) === '.gz' ? { 'Content-Encoding': 'gzip' } : {};
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
      'Content-Security-Policy': policy, 'Cache-Control': 'no-cache', ...encoded });
    fs.createReadStream(file).pipe(res);
  });
  s.kvDir = dir;
  s.kvServed = [];
  s.on('connection', (c) => { sockets.add(c); c.on('close', () => sockets.delete(c)); });
  s.start = (port = 0) => new Promise((r) => s.listen(port, '127.0.0.1', () => r(s.address().port)));
  s.stop = () => new Promise((r) => { sockets.forEach((c) => c.destroy()); s.close(() => r()); });
  return s;
}

