// The browser edition beside a hand-written page that shows the same thing
// (floor.html): page size, time to the first frame (the program's mark and
// the browser's first contentful paint), CPU while animating at
// the slowest speed, and JS heap plus wasm memory. Repetitions alternate
// the two pages, each in a fresh browser, so that a noisy machine affects
// both alike; read the ratios more than the absolute times.
//
//   node bench/web/bench.mjs build-web/kvarlet.html [floor.html]
//   REPS=7 SECONDS=30 BROWSERS=chromium,firefox (the defaults)
//   THROTTLE=4: Chromium's processor slowed down 4 times (a Chromebook's)
//
// puppeteer-core is the one pinned in tests/web (npm ci there first); it is
// loaded from tests/web/node_modules, so no NODE_PATH is needed. Debian's
// /usr/bin/chromium and /usr/bin/firefox-esr are driven; none is downloaded.
import { createRequire } from 'node:module';
import { execSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../../tests/web/node_modules/'));
const puppeteer = require('puppeteer-core');

const [kvPath, floorPath = path.join(here, 'floor.html')] = process.argv.slice(2);
if (!kvPath) throw new Error('usage: node bench/web/bench.mjs KVARLET.html [FLOOR.html]');
const REPS = Number(process.env.REPS || 7);
const SECONDS = Number(process.env.SECONDS || 30);
const BROWSERS = (process.env.BROWSERS || 'chromium,firefox').split(',');
const THROTTLE = Number(process.env.THROTTLE || 1);
const CLK_TCK = Number(execSync('getconf CLK_TCK').toString()) || 100;
// The run must still be going when the measurement ends: v0 = 20 km/h and
// a = -20 km/h² turn the boat back, and it leaves the window only after
// about 3.4 model hours, 53 s at the slowest speed.
const V0 = 20, A = -20;

const pages = { kvarlet: kvPath, floor: floorPath };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function launch(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `kv-bench-${name}-`));
  if (name === 'chromium') {
    const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                  '--disable-component-update', '--disable-sync', `--user-data-dir=${dir}`];
    if (process.getuid?.() === 0) args.push('--no-sandbox');
    return puppeteer.launch({ executablePath: '/usr/bin/chromium', browser: 'chrome', product: 'chrome', headless: true, args });
  }
  return puppeteer.launch({ executablePath: '/usr/bin/firefox-esr', browser: 'firefox', product: 'firefox', protocol: 'webDriverBiDi',
                            headless: true, userDataDir: dir });
}

// utime + stime of every process under root, by pid, in clock ticks.
function treeTicks(root) {
  const procs = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8'); } catch { continue; }
    const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    procs.set(Number(d), { ppid: Number(f[1]), ticks: Number(f[11]) + Number(f[12]) });
  }
  const tree = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, p] of procs) if (!tree.has(pid) && tree.has(p.ppid)) { tree.add(pid); grew = true; }
  }
  return new Map([...tree].filter((pid) => procs.has(pid)).map((pid) => [pid, procs.get(pid).ticks]));
}

// Counts the page's timeouts (the animation's ticks) and notes the frame
// after the first-frame mark; the same on both pages.
function instrument() {
  let timeouts = 0;
  const setTimeout_ = window.setTimeout;
  window.setTimeout = function (...args) { timeouts++; return setTimeout_.apply(this, args); };
  window.__benchTimeouts = () => timeouts;
  const mark = performance.mark.bind(performance);
  performance.mark = function (name, ...rest) {
    const entry = mark(name, ...rest);
    if (name === 'kvarlet-first-frame') requestAnimationFrame(() => { window.__benchFrame = performance.now(); });
    return entry;
  };
  // The first frame on the screen, as the browser reports it: both pages
  // paint what they show at once, so this is when a pupil sees it.
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) if (e.name === 'first-contentful-paint') window.__benchPaint = e.startTime;
  }).observe({ type: 'paint', buffered: true });
}

async function memory(page, cdp) {
  const wasm = await page.evaluate(() => (typeof Module !== 'undefined' && Module.HEAP8 ? Module.HEAP8.buffer.byteLength : 0));
  if (!cdp) return { wasm, heap: NaN };
  await cdp.send('HeapProfiler.collectGarbage');
  const { usedSize } = await cdp.send('Runtime.getHeapUsage');
  return { wasm, heap: usedSize };
}

async function measure(browserName, pageName) {
  const browser = await launch(browserName);
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    await page.evaluateOnNewDocument(instrument);
    const cdp = browserName === 'chromium' ? await page.createCDPSession() : null;
    if (cdp && THROTTLE > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: THROTTLE });
    await page.goto(pathToFileURL(path.resolve(pages[pageName])).href, { waitUntil: 'load' });
    await page.waitForFunction(() => window.__benchFrame !== undefined && window.__benchPaint !== undefined, { timeout: 60000 });
    const r = await page.evaluate(() => ({
      mark: performance.getEntriesByName('kvarlet-first-frame')[0].startTime, frame: window.__benchFrame,
      paint: window.__benchPaint }));
    r.first = await memory(page, cdp);
    // The browser's own start-up work settles first; it is not the page's.
    await sleep(2000);

    await page.evaluate((v0, a) => {
      const ranges = [...document.querySelectorAll('input[type=range]')];
      // The speed slider by its name, as a screen reader finds it.
      const speed = ranges.find((e) => e.getAttribute('aria-label') === 'Rychlost animace');
      const [v, acc] = ranges.filter((e) => e !== speed);
      for (const [e, value] of [[v, v0], [acc, a], [speed, 0]]) {
        e.value = String(value);
        e.dispatchEvent(new Event('input', { bubbles: true }));
      }
      [...document.querySelectorAll('button')].find((b) => b.textContent === 'Start').click();
    }, V0, A);
    const pid = browser.process().pid;
    const before = treeTicks(pid), t0 = performance.now();
    const ticks0 = await page.evaluate(() => window.__benchTimeouts());
    await sleep(SECONDS * 1000);
    const ticks1 = await page.evaluate(() => window.__benchTimeouts());
    const after = treeTicks(pid), wall = (performance.now() - t0) / 1000;
    let used = 0;
    for (const [p, t] of after) used += t - (before.get(p) ?? 0);
    r.cpu = (100 * used) / CLK_TCK / wall;
    r.ticks = (ticks1 - ticks0) / wall;
    r.running = await page.evaluate(() =>
      [...document.querySelectorAll('button')].some((b) => /^(Pauza|Pokračovat)$/.test(b.textContent) && !b.disabled));
    r.last = await memory(page, cdp);
    return r;
  } finally {
    await browser.close();
  }
}

const stats = (xs) => {
  const s = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!s.length) return null;
  const mid = s.length >> 1;
  return { min: s[0], med: s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2, max: s[s.length - 1] };
};

const loadavg = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
console.log(`${os.cpus().length} cores, load average at start ${loadavg()}; ${REPS} repetitions, ${SECONDS} s animating` +
            (THROTTLE > 1 ? `; Chromium's processor ${THROTTLE}x slower` : ''));
const results = {};
for (let rep = 0; rep < REPS; rep++) {
  for (const b of BROWSERS) {
    for (const p of rep % 2 ? ['floor', 'kvarlet'] : ['kvarlet', 'floor']) {
      const r = await measure(b, p);
      ((results[b] ??= { kvarlet: [], floor: [] })[p]).push(r);
      console.log(`  ${b} ${p} #${rep + 1}: first frame ${r.mark.toFixed(1)} ms, painted ${r.paint.toFixed(1)} ms, cpu ${r.cpu.toFixed(1)} %, ` +
                  `${r.ticks.toFixed(1)} ticks/s${r.running ? '' : ' (the run had ended!)'}, load ${loadavg()}`);
    }
  }
}
console.log(`load average at end ${loadavg()}\n`);

const sizes = Object.fromEntries(Object.entries(pages).map(([k, f]) => {
  const bytes = fs.readFileSync(f);
  return [k, { raw: bytes.length, gz: zlib.gzipSync(bytes, { level: 9 }).length }];
}));

const MB = 1024 * 1024;
const rows = [
  ['page size (KiB)', { kvarlet: [sizes.kvarlet.raw / 1024], floor: [sizes.floor.raw / 1024] }],
  ['page size, gzip -9 (KiB)', { kvarlet: [sizes.kvarlet.gz / 1024], floor: [sizes.floor.gz / 1024] }],
];
for (const b of Object.keys(results)) {
  const pick = (f) => ({ kvarlet: results[b].kvarlet.map(f), floor: results[b].floor.map(f) });
  rows.push([`${b}: first-frame mark (ms)`, pick((r) => r.mark)],
            [`${b}: mark + next frame (ms)`, pick((r) => r.frame)],
            [`${b}: first contentful paint (ms)`, pick((r) => r.paint)],
            [`${b}: CPU animating (% of a core)`, pick((r) => r.cpu)],
            [`${b}: animation ticks per s`, pick((r) => r.ticks)]);
  for (const [when, key] of [['first frame', 'first'], [`${SECONDS} s`, 'last']]) {
    rows.push([`${b}: wasm memory, ${when} (MiB)`, pick((r) => r[key].wasm / MB)]);
    if (b === 'chromium')
      rows.push([`${b}: JS heap, ${when} (MiB)`, pick((r) => r[key].heap / MB)],
                [`${b}: JS heap + wasm, ${when} (MiB)`, pick((r) => (r[key].heap + r[key].wasm) / MB)]);
  }
}
const fmt = (s) => (s ? [s.min, s.med, s.max].map((x) => x.toFixed(x >= 100 ? 0 : x >= 10 ? 1 : 2)).join(' / ') : 'n/a');
const table = [['metric', 'kvarlet min / median / max', 'floor min / median / max', 'ratio of medians']];
for (const [name, v] of rows) {
  const k = stats(v.kvarlet), f = stats(v.floor);
  table.push([name, fmt(k), fmt(f), k && f && f.med ? (k.med / f.med).toFixed(2) : 'n/a']);
}
const widths = table[0].map((_, i) => Math.max(...table.map((r) => r[i].length)));
for (const r of table) console.log(r.map((c, i) => c.padEnd(widths[i])).join('  '));

console.log(`\ngoals: kvarlet.html ${sizes.kvarlet.raw} bytes against 2.5 MB (${(2.5e6).toFixed(0)} bytes; 2.5 MiB is ${2.5 * MB})`);
for (const b of Object.keys(results)) {
  const ratio = (f) => stats(results[b].kvarlet.map(f)).med / stats(results[b].floor.map(f)).med;
  console.log(`  ${b}: first frame ${ratio((r) => r.mark).toFixed(2)}x (mark), ${ratio((r) => r.frame).toFixed(2)}x (next frame), ` +
              `${ratio((r) => r.paint).toFixed(2)}x (painted) ` +
              `against 1.5x; animating CPU ${ratio((r) => r.cpu).toFixed(2)}x against 1.2x`);
}
if (Object.values(results).some((b) => [...b.kvarlet, ...b.floor].some((r) => !r.running)))
  console.log('note: a run ended before its measurement did; its CPU figure covers an idle page in part');
