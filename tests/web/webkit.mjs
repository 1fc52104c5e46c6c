// The browser edition in Safari's engine: WebKitGTK's MiniBrowser driven by
// WebKitWebDriver (W3C WebDriver) under a private Xvfb, as iPads and Macs
// would show it:
//   - the first frame, and whole runs set from the keyboard alone, traced
//     tick by tick against the desktop's (with a pause and a continue);
//   - a drag of the thumb to an odd value;
//   - the speaker: a click plays the whole commentary into the audio graph;
//   - the site served on 127.0.0.1 with the strict policy shows the program.
//
//   node webkit.mjs PAGE.html SITE_DIR OUTDIR KV_CANVAS_TRACE
import { check, desktopTrace, finish, firstDifference, server, sleep, traced, wanted } from './common.mjs';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [pageFile, siteDir, outDir, traceTool] = process.argv.slice(2);
if (!pageFile || !siteDir || !outDir || !traceTool) {
  console.error('usage: node webkit.mjs PAGE.html SITE_DIR OUTDIR KV_CANVAS_TRACE');
  process.exit(2);
}
// WebKitGTK's browser for automation, in the machine's multiarch folder.
const miniBrowser = fs.readdirSync('/usr/lib').map((d) => `/usr/lib/${d}/webkit2gtk-4.1/MiniBrowser`).find((f) => fs.existsSync(f));
const children = [];
process.on('exit', () => children.forEach((c) => c.kill()));

// ---- a WebDriver session --------------------------------------------------

const freePort = () => new Promise((r) => {
  const s = net.createServer();
  s.listen(0, '127.0.0.1', () => { const port = s.address().port; s.close(() => r(port)); });
});
async function session() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  children.push(xvfb);
  const display = await new Promise((r) => { let b = ''; xvfb.stdio[3].on('data', (d) => { b += d; if (b.includes('\n')) r(b.trim()); }); });
  const port = await freePort();
  // WebKitGTK 2.50.6 (Debian 12's) under Xvfb, with no GPU: its web
  // process crashed in about one lesson in three ("WebProcess CRASHED"),
  // and in none of many with its DMA-BUF renderer and accelerated
  // compositing off, which draw nothing a trace reads. Not known fixed.
  const env = { ...process.env, DISPLAY: `:${display}`, WEBKIT_DISABLE_DMABUF_RENDERER: '1', WEBKIT_DISABLE_COMPOSITING_MODE: '1' };
  // KV_WEBKIT_LOG=FILE keeps the driver's and the browser's messages.
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env,
    stdio: ['ignore', 'ignore', process.env.KV_WEBKIT_LOG ? fs.openSync(process.env.KV_WEBKIT_LOG, 'a') : 'ignore'] });
  children.push(driver);
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, where, body) => {
    const r = await fetch(base + where, { method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body) });
    const j = await r.json();
    if (j.value && j.value.error) throw new Error(`${where}: ${j.value.error}: ${j.value.message}`);
    return j.value;
  };
  for (let i = 0; i < 100; i++) {
    try { await fetch(base + '/status'); break; } catch { await sleep(100); }
  }
  const { sessionId } = await call('POST', '/session', { capabilities: { alwaysMatch: {
    'webkitgtk:browserOptions': { binary: miniBrowser, args: ['--automation'] } } } });
  const s = `/session/${sessionId}`;
  const w = {
    go: (url) => call('POST', `${s}/url`, { url }),
    // A function's body, run in the page with `args`. WebKitWebDriver 2.50
    // now and then answers "Could not parse script result" for a plain
    // value on a busy machine; the scripts here are safe to run again.
    async run(body, ...args) {
      for (let attempt = 1; ; attempt++) {
        try {
          return await call('POST', `${s}/execute/sync`, { script: body, args });
        } catch (e) {
          if (attempt >= 3 || !/Could not parse script result/.test(e.message)) throw e;
        }
      }
    },
    async until(body, timeout = 30000, ...args) {
      for (const end = Date.now() + timeout; Date.now() < end; await sleep(250)) if (await w.run(body, ...args)) return true;
      return false;
    },
    key: (k) => call('POST', `${s}/actions`, { actions: [{ type: 'key', id: 'keys', actions: [{ type: 'keyDown', value: k }, { type: 'keyUp', value: k }] }] }),
    pointer: (steps) => call('POST', `${s}/actions`, { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: steps }] }),
    size: (width, height) => call('POST', `${s}/window/rect`, { width, height }),
    shot: async (file) => fs.writeFileSync(file, Buffer.from(await call('GET', `${s}/screenshot`), 'base64')),
    end: async () => { await call('DELETE', s).catch(() => {}); driver.kill(); xvfb.kill(); },
  };
  return w;
}
const KEY = { home: '\uE011', right: '\uE014', enter: '\uE007', space: '\uE00D' };

// ---- the checks -------------------------------------------------------------

const shown = (w) => w.until('return typeof Module !== "undefined" && [...document.querySelectorAll("button")].some((b) => b.textContent === "Start")');
const trace = (w) => w.run('return Module.kvTrace(arguments[0])', traced);
const focusOn = (w, name) => w.run('const e = [...document.querySelectorAll("#kv-page *")].find((x) => x.getAttribute("aria-label") === arguments[0] || (x.tagName === "BUTTON" && x.textContent === arguments[0])); e.focus(); return document.activeElement === e', name);

async function setSlider(w, name, position) {
  await focusOn(w, name);
  await w.key(KEY.home);
  const min = await w.run('return Number(document.activeElement.min)');
  for (let i = min; i < position; i++) await w.key(KEY.right);
  return w.run('return Number(document.activeElement.value)');
}

async function keyboardRun(w, v0, a, speed, pauseAt) {
  const desk = desktopTrace(traceTool, v0, a, speed);
  const label = `webkit: run v0=${v0} a=${a} speed ${speed}`;
  const set = [await setSlider(w, 'Rychlost v0', v0), await setSlider(w, 'Zrychlení a', a), await setSlider(w, 'Rychlost animace', speed)];
  check(set.join() === [v0, a, speed].join(), `${label}: the sliders set from the keyboard`, set.join());
  await w.run('window.kvTicks = []; Module.kvOnTick = () => window.kvTicks.push(Module.kvTrace(arguments[0]));', traced);
  await focusOn(w, 'Start');
  await w.key(KEY.enter);
  if (pauseAt !== undefined) {
    await w.until('return window.kvTicks.length >= arguments[0]', 30000, pauseAt);
    await w.key(KEY.space);
    await w.until('return Module.kvTrace(["btnPauza"]).includes("Pokračovat")', 5000);
    const held = await w.run('return window.kvTicks.length');
    await sleep(400);
    check(await w.run('return window.kvTicks.length') === held, `${label}: paused, nothing moves`);
    await w.key(KEY.space);
  }
  await w.until('return [...document.querySelectorAll("button")].some((x) => x.textContent === "Start" && !x.disabled)', 120000);
  // In pieces: a whole run's trace is a megabyte.
  const count = await w.run('Module.kvOnTick = null; return window.kvTicks.length');
  const web = [];
  for (let i = 0; i < count; i += 100) web.push(...await w.run('return window.kvTicks.slice(arguments[0], arguments[0] + 100)', i));
  check(web.length === desk.ticks.length && web.every((t, i) => t === desk.ticks[i]),
    `${label}: ${desk.ticks.length} ticks, the strip, graphs, boat and labels as the desktop's at every tick`, firstDifference(web, desk.ticks));
  await focusOn(w, 'Znovu');
  await w.key(KEY.enter);
  check(await trace(w) === desk.reset, `${label}: Znovu as on the desktop`, firstDifference([await trace(w)], [desk.reset]));
}

const centre = (w, name) => w.run('const r = document.querySelector(`[aria-label="${arguments[0]}"]`).getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]', name);

if (!wanted('webkit')) process.exit(0);
if (!miniBrowser) {
  check(false, 'webkit: no WebKitGTK MiniBrowser (Debian\'s libwebkit2gtk-4.1-0, with webkit2gtk-driver)');
  finish();
}
// The whole lesson, in one session.
async function lesson(w) {
  await w.size(1280, 1024);
  await w.go(pathToFileURL(path.resolve(pageFile)).href);
  check(await shown(w), 'webkit: the page shows the program');
  const desk = desktopTrace(traceTool, 20, -10, 2);
  check(await trace(w) === desk.start, 'webkit: the first frame as the desktop\'s', firstDifference([await trace(w)], [desk.start]));
  await keyboardRun(w, 20, -10, 2);
  await keyboardRun(w, -15, 7, 1, 40);
  await w.shot(path.join(outDir, 'webkit-after-runs.png'));

  // A drag of the thumb (page.js's geometry) to 15.
  const [from, to] = await w.run(`const e = document.querySelector('[aria-label="Rychlost v0"]'), g = Module.kvSlideGeometry(e), r = e.getBoundingClientRect();
    const at = (v) => Math.round(g.x0 + (v - g.min) / (g.max - g.min) * g.travel);
    return [[at(Number(e.value)), Math.round(r.top + r.height / 2)], [at(15), Math.round(r.top + r.height / 2)]];`);
  await w.pointer([{ type: 'pointerMove', x: from[0], y: from[1] }, { type: 'pointerDown', button: 0 },
    { type: 'pointerMove', x: Math.round((from[0] + to[0]) / 2), y: to[1], duration: 50 }, { type: 'pointerMove', x: to[0], y: to[1], duration: 50 },
    { type: 'pointerUp', button: 0 }]);
  check(await w.run('return Number(document.querySelector(\'[aria-label="Rychlost v0"]\').value)') === 15, 'webkit: a drag of the thumb sets v0 to 15');

  // The speaker: its sources tapped on the audio graph (the page makes its
  // context at the first sound).
  await w.run(`const C = window.AudioContext || window.webkitAudioContext; window.kvTap = { sources: 0, duration: 0, peak: 0 };
    const create = C.prototype.createBufferSource;
    C.prototype.createBufferSource = function () {
      const source = create.call(this), ctx = this;
      if (!ctx.kvAnalyser) { ctx.kvAnalyser = ctx.createAnalyser(); const g = ctx.createGain(); g.gain.value = 0; ctx.kvAnalyser.connect(g).connect(ctx.destination); }
      source.connect(ctx.kvAnalyser); window.kvTap.sources++; window.kvTap.analyser = ctx.kvAnalyser;
      const start = source.start; source.start = function (...a) { window.kvTap.duration = source.buffer.duration; return start.apply(source, a); };
      return source;
    };
    window.kvTap.level = () => { const a = window.kvTap.analyser; if (!a) return 0; const d = new Float32Array(a.fftSize); a.getFloatTimeDomainData(d); return d.reduce((m, x) => Math.max(m, Math.abs(x)), 0); };`);
  const [sx, sy] = await centre(w, 'Přehrát komentář');
  await w.pointer([{ type: 'pointerMove', x: sx, y: sy }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }]);
  let level = 0;
  for (let i = 0; i < 40 && level < 0.01; i++) { await sleep(100); level = await w.run('return window.kvTap.level()'); }
  const tap = await w.run('return [window.kvTap.sources, window.kvTap.duration]');
  check(level >= 0.01 && tap[0] === 1 && tap[1] > 17, 'webkit: a click on the speaker plays the whole commentary into the audio output', `peak ${level}, ${tap}`);

  // The site on a server with the strict policy.
  const s = server(path.resolve(siteDir));
  const origin = `http://127.0.0.1:${await s.start()}`;
  try {
    await w.go(origin + '/');
    check(await shown(w) && await trace(w) === desk.start, 'webkit site: served with the policy, the program shows its first frame');
  } finally {
    await s.stop();
  }
}

const w = await session();
try {
  await lesson(w);
} catch (e) {
  check(false, `webkit: ${e.message.split('\n')[0]}`);
} finally {
  await w.end();
}
finish();
