// What the browser tests share: the browsers as Debian ships them, the
// checks' report, and the desktop's trace of a run to compare with.
import puppeteer from 'puppeteer-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const only = process.env.KV_BROWSERS ? process.env.KV_BROWSERS.split(',') : null;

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
].filter((b) => !only || only.includes(b.name));

export const failures = [];
export const check = (ok, what, detail = '') => {
  if (!ok) failures.push(what);
  console.log((ok ? 'ok   ' : 'FAIL ') + what + (ok || !detail ? '' : `\n       ${detail}`));
  return ok;
};
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- the desktop's trace ---------------------------------------------------

// The traced controls' state, as platform/Trace.h writes it.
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
