// The browser edition in headless Chromium and Firefox ESR (Debian's), from
// file://, driven by the keyboard and the mouse as a pupil drives it:
//   - no console error, no network request; lang, title, the focus at start;
//   - whole runs tick by tick against the desktop's trace of the same runs
//     (kv_canvas_trace on Qt's offscreen platform): the strip's and the
//     graphs' pixels, the boat's place and the labels, byte for byte;
//     pause, continue, the end, Znovu;
//   - the speaker: its hover pictures, the commentary reaching the audio
//     graph's output, a second click stopping it, a click after the audio
//     context was closed or interrupted playing on a new one, a click
//     before the recording is filled in played once it is;
//   - what a screen reader is given: names, values with units, the
//     announcements, and axe-core's rules;
//   - densities 1, 1.5 and 2 and four viewports: nothing cut off, canvases
//     backed by the device pixels they cover (screenshots in OUTDIR);
//   - the sliders by the mouse: a drag reaches every value, a click on the
//     track moves by the page, held there up to the pointer;
//   - the close icon ends the program; a reload starts it again;
//   - Chromium with touch emulation: every control's hit area measured at
//     five sizes, a whole lesson by touch traced against the desktop's, the
//     speaker tapped, the close icon and the button that starts again.
//
//   node run.mjs PAGE.html OUTDIR KV_CANVAS_TRACE
import { browsers, check, desktopTrace as traceOf, finish, firstDifference, fnv1a, sleep, traced } from './common.mjs';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [pageFile, outDir = 'web-shots', traceTool] = process.argv.slice(2);
if (!pageFile || !traceTool) {
  console.error('usage: node run.mjs PAGE.html OUTDIR KV_CANVAS_TRACE');
  process.exit(2);
}
const url = pathToFileURL(path.resolve(pageFile)).href;
const desktopTrace = (v0, a, speed) => traceOf(traceTool, v0, a, speed);
fs.mkdirSync(outDir, { recursive: true });
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
// The commentary's length, read from the recording's RIFF header.
const wav = fs.readFileSync(new URL('../../resources/sound/SND_KOMENT.wav', import.meta.url));
const commentarySeconds = (() => {
  let rate = 0, frameBytes = 0, data = 0;
  for (let at = 12; at + 8 <= wav.length; ) {
    const id = wav.toString('latin1', at, at + 4), size = wav.readUInt32LE(at + 4);
    if (id === 'fmt ') { rate = wav.readUInt32LE(at + 12); frameBytes = wav.readUInt16LE(at + 20); }
    if (id === 'data') data = Math.min(size, wav.length - at - 8);
    at += 8 + size + (size & 1);
  }
  return data / frameBytes / rate;
})();
// ---- the page ---------------------------------------------------------------

const trace = (p) => p.evaluate((n) => Module.kvTrace(n), traced);
const byName = (p, name) => p.evaluateHandle((n) => [...document.querySelectorAll('#kv-page *')]
  .find((e) => e.getAttribute('aria-label') === n || (e.tagName === 'BUTTON' && e.textContent === n)), name);
const button = (p, caption) => p.evaluateHandle((c) => [...document.querySelectorAll('button')].find((b) => b.textContent === c), caption);
const focusedName = (p) => p.evaluate(() => {
  const e = document.activeElement;
  return e ? (e.getAttribute('aria-label') || e.textContent || e.tagName) : null;
});
const announced = (p) => p.evaluate(() => document.getElementById('kv-live').textContent);
// Waits until the program shows Start (enabled, when asked: a run has ended).
const startShown = (p, enabled, timeout) => p.waitForFunction((e) => [...document.querySelectorAll('button')]
  .some((x) => x.textContent === 'Start' && (!e || !x.disabled)), { timeout }, enabled);
// Waits up to 4 s for the audio graph's output to carry sound; its peak.
async function soundLevel(p) {
  let level = 0;
  for (let i = 0; i < 40 && level < 0.01; i++) {
    await sleep(100);
    level = await p.evaluate(() => window.kvTap.level());
  }
  return level;
}

// A slider to a position from the keyboard alone: Home, then steps right.
async function setSlider(p, name, position) {
  const s = await byName(p, name);
  await s.focus();
  await p.keyboard.press('Home');
  const min = await s.evaluate((e) => Number(e.min));
  for (let i = min; i < position; i++) await p.keyboard.press('ArrowRight');
  return s.evaluate((e) => Number(e.value));
}

async function open(browser, width = 1920, height = 1080, scale = 1, touch = false, prepare = null) {
  const p = await browser.newPage();
  if (prepare) await p.evaluateOnNewDocument(prepare);
  p.kvErrors = [];
  p.kvRequests = [];
  p.on('console', (m) => { if (m.type() === 'error') p.kvErrors.push(m.text()); });
  p.on('pageerror', (e) => p.kvErrors.push(String(e)));
  p.on('request', (r) => { if (!/^(file|data|blob):/.test(r.url())) p.kvRequests.push(r.url()); });
  // A tap on the audio graph's output: every source the page plays also
  // feeds an analyser, read by the test.
  // What the recording's place holds as the first frame is marked.
  await p.evaluateOnNewDocument(() => {
    const mark = performance.mark.bind(performance);
    performance.mark = function (name, ...rest) {
      if (name === 'kvarlet-first-frame') window.kvRecordingAtFirstFrame = Array.from(Module.kvResources['/res/WAVE/SND_KOMENT'].subarray(0, 4));
      return mark(name, ...rest);
    };
  });
  await p.evaluateOnNewDocument(() => {
    const Context = window.AudioContext;
    if (!Context) return;
    window.kvTap = { sources: 0, ended: 0, peak: 0 };
    const create = Context.prototype.createBufferSource;
    Context.prototype.createBufferSource = function () {
      const source = create.call(this);
      const ctx = this;
      if (!ctx.kvAnalyser) {
        ctx.kvAnalyser = ctx.createAnalyser();
        ctx.kvAnalyser.fftSize = 2048;
        const silent = ctx.createGain();
        silent.gain.value = 0;
        ctx.kvAnalyser.connect(silent).connect(ctx.destination);
        window.kvTap.analyser = ctx.kvAnalyser;
      }
      source.connect(ctx.kvAnalyser);
      window.kvTap.sources++;
      window.kvTap.duration = 0;
      source.addEventListener('ended', () => { window.kvTap.ended++; });
      const start = source.start;
      source.start = function (...args) {
        window.kvTap.duration = source.buffer ? source.buffer.duration : 0;
        return start.apply(source, args);
      };
      return source;
    };
    window.kvTap.level = () => {
      const a = window.kvTap.analyser;
      if (!a) return 0;
      const data = new Float32Array(a.fftSize);
      a.getFloatTimeDomainData(data);
      return data.reduce((m, x) => Math.max(m, Math.abs(x)), 0);
    };
  });
  await p.setViewport({ width, height, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch });
  await p.goto(url, { waitUntil: 'load' });
  await startShown(p, false, 30000);
  return p;
}

// One whole run from the keyboard, traced at every tick; Pauza pressed once
// after `pauseAt` ticks (if given), continued after a while.
async function keyboardRun(p, b, v0, a, speed, pauseAt) {
  const desk = desktopTrace(v0, a, speed);
  const label = `${b}: run v0=${v0} a=${a} speed ${speed}`;
  await setSlider(p, 'Rychlost v0', v0);
  await setSlider(p, 'Zrychlení a', a);
  await setSlider(p, 'Rychlost animace', speed);
  const words = await p.evaluate(() => ['Rychlost v0', 'Zrychlení a', 'Rychlost animace']
    .map((n) => document.querySelector(`[aria-label="${n}"]`).getAttribute('aria-valuetext')));
  const speeds = ['pomalá', 'střední', 'rychlá'];
  check(words.join('|') === `${v0} km/h|${a} km/h²|${speeds[speed]}`, `${label}: the sliders' values said in their units`, words.join('|'));
  // The graphs still show the run before (the desktop's trace starts afresh):
  // only the sliders' labels are compared here, the graphs from Start on.
  const labels = (t) => t.split(' ').filter((x) => /^lbl[VA]@/.test(x)).join(' ');
  check(labels(await trace(p)) === labels(desk.set), `${label}: the sliders' labels as on the desktop`, firstDifference([labels(await trace(p))], [labels(desk.set)]));
  await p.evaluate((n) => { window.kvTicks = []; Module.kvOnTick = () => window.kvTicks.push(Module.kvTrace(n)); }, traced);
  // Traced as the click is handled: on a loaded machine the first tick can
  // come before the next round trip to the page.
  const start = await button(p, 'Start');
  await start.evaluate((e, n) => e.addEventListener('click', () => { window.kvStarted = Module.kvTrace(n); }, { once: true }), traced);
  await start.focus();
  await p.keyboard.press('Enter');
  const started = await p.evaluate(() => window.kvStarted);
  check(started === desk.started, `${label}: Start readies the graphs and clears the strip`,
    firstDifference([started], [desk.started]));
  if (pauseAt !== undefined) {
    await p.waitForFunction((n) => window.kvTicks.length >= n, { timeout: 30000 }, pauseAt);
    check(await focusedName(p) === 'Pauza', `${label}: the focus on Pauza while it runs`);
    await p.keyboard.press(' ');
    await p.waitForFunction(() => Module.kvTrace(['btnPauza']).includes('Pokračovat'), { timeout: 5000 });
    const held = await p.evaluate(() => window.kvTicks.length);
    const still = await trace(p);
    await sleep(400);
    const velocity = still.match(/lblVakt@[^']*'([^']*)'/)[1];
    check(await p.evaluate(() => window.kvTicks.length) === held && await trace(p) === still,
      `${label}: paused, nothing moves`);
    check(await announced(p) === `Pokračovat, Okamžitá rychlost ${velocity}`,
      `${label}: the pause is said with the velocity`, await announced(p));
    await p.keyboard.press(' ');
    await p.waitForFunction((n) => window.kvTicks.length > n, { timeout: 5000 }, held);
    const said = `Pauza, Okamžitá rychlost ${velocity}`;
    await p.waitForFunction((m) => document.getElementById('kv-live').textContent === m, { timeout: 2000 }, said).catch(() => {});
    check(await announced(p) === said, `${label}: so is the continue`, await announced(p));
  }
  await startShown(p, true, 120000);
  const web = await p.evaluate(() => { Module.kvOnTick = null; return window.kvTicks; });
  check(web.length === desk.ticks.length && web.every((t, i) => t === desk.ticks[i]),
    `${label}: ${desk.ticks.length} ticks, the strip, graphs, boat and labels as the desktop's at every tick`,
    firstDifference(web, desk.ticks));
  check(await focusedName(p) === 'Start', `${label}: at the end the focus is on Start`, await focusedName(p));
  await sleep(150);
  const final = desk.ticks[desk.ticks.length - 1].match(/lblVakt@[^']*'([^']*)'/)[1];
  check(await announced(p) === `Okamžitá rychlost ${final}`, `${label}: the final velocity is said`, await announced(p));
  // Once: not again as Start's description while the focus is on it, but
  // read when the user comes back to Start.
  const describedNow = await p.evaluate(() => document.activeElement.getAttribute('aria-description'));
  await (await button(p, 'Znovu')).focus();
  const describedAfter = await (await button(p, 'Start')).evaluate((e) => e.getAttribute('aria-description'));
  check(describedNow === null && describedAfter === `Okamžitá rychlost ${final}`,
    `${label}: the final velocity is said once, and is Start's description once the focus has left it`, `${describedNow} / ${describedAfter}`);
  await p.keyboard.press('Enter');
  check(await trace(p) === desk.reset, `${label}: Znovu as on the desktop`, firstDifference([await trace(p)], [desk.reset]));
  await sleep(150);
  check(await announced(p) === 'Loď je zpět na startu', `${label}: Znovu is said`, await announced(p));
}

// A click on the speaker before the recording is filled in: the page's
// inflation held back (a slow machine's) until the click has come; the
// click then plays the whole commentary, once.
async function speakerBeforeFill(browser, b) {
  const p = await open(browser, 1920, 1080, 1, false, () => {
    const Inflate = window.DecompressionStream;
    let open;
    window.kvInflateGate = new Promise((r) => { open = r; });
    window.kvOpenInflate = open;
    window.DecompressionStream = function (format) {
      const real = new Inflate(format);
      const held = new TransformStream({ async transform(chunk, c) { await window.kvInflateGate; c.enqueue(chunk); } });
      return { writable: real.writable, readable: real.readable.pipeThrough(held) };
    };
  });
  try {
    const box = await (await byName(p, 'Přehrát komentář')).boundingBox();
    await p.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    await sleep(300);
    const before = await p.evaluate(() => ({ sources: window.kvTap.sources,
      place: Array.from(Module.kvResources['/res/WAVE/SND_KOMENT'].subarray(0, 4)).join() }));
    await p.evaluate(() => window.kvOpenInflate());
    const level = await soundLevel(p);
    const tap = await p.evaluate(() => ({ sources: window.kvTap.sources, duration: window.kvTap.duration }));
    check(before.place === '0,0,0,0' && before.sources === 0 && level >= 0.01 && tap.sources === 1 &&
          Math.abs(tap.duration - commentarySeconds) < 0.01,
      `${b}: a click before the recording is filled in plays it once it is`, JSON.stringify({ before, level, tap }));
    check(p.kvErrors.length === 0, `${b}: and no console error`, p.kvErrors.join('; '));
  } finally {
    await p.close();
  }
}

async function speaker(p, b) {
  const speakerEl = await byName(p, 'Přehrát komentář');
  const redness = () => speakerEl.evaluate((e) => {
    const src = e.kvSrc;
    if (!src) return -1;
    const d = src.getContext('2d').getImageData(0, 0, src.width, src.height).data;
    let red = 0, dark = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] > 150 && d[i + 1] < 90 && d[i + 2] < 90) red++;
      if (d[i] < 60 && d[i + 1] < 60 && d[i + 2] < 60) dark++;
    }
    return red / Math.max(1, red + dark);
  });
  const box = await speakerEl.boundingBox();
  const off = await redness();
  check(off >= 0 && off < 0.1, `${b}: the speaker shows its black picture`, `red share ${off}`);
  await p.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await sleep(100);
  const on = await redness();
  check(on > 0.5, `${b}: under the pointer the speaker turns red`, `red share ${on}`);
  await p.mouse.move(5, 5);
  await sleep(100);
  check(await redness() < 0.1, `${b}: and black again when the pointer leaves`);
  await p.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  const level = await soundLevel(p);
  const tap = await p.evaluate(() => ({ sources: window.kvTap.sources, duration: window.kvTap.duration }));
  check(level >= 0.01 && tap.sources === 1, `${b}: a click plays the commentary into the audio output`,
    `peak ${level}, sources ${tap.sources}`);
  check(Math.abs(tap.duration - commentarySeconds) < 0.01, `${b}: the whole commentary (${tap.duration.toFixed(2)} s)`,
    `the recording has ${commentarySeconds.toFixed(2)} s`);
  // A click while it plays stops it and starts it again from the beginning.
  await sleep(500);
  await p.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await p.waitForFunction(() => window.kvTap.ended >= 1 && window.kvTap.sources === 2, { timeout: 5000 }).catch(() => {});
  const again = await p.evaluate(() => ({ ended: window.kvTap.ended, sources: window.kvTap.sources, level: window.kvTap.level() }));
  check(again.ended === 1 && again.sources === 2, `${b}: a second click stops it and plays it from the start`, JSON.stringify(again));
  // From the keyboard too: the speaker is a button in the tab order.
  await speakerEl.focus();
  await p.keyboard.press('Enter');
  await p.waitForFunction(() => window.kvTap.sources === 3, { timeout: 5000 }).catch(() => {});
  const keyed = await soundLevel(p);
  check(keyed >= 0.01 && await p.evaluate(() => window.kvTap.sources) === 3, `${b}: Enter on the speaker plays it too`);
  check(await announced(p) === 'Přehrává se', `${b}: and says that it plays`, await announced(p));
  // The page's audio context lost under it, closed or (as Safari's when
  // another app takes the audio session) interrupted: the next click plays
  // on a new one.
  const lost = {
    closed: () => Module.kvAudio.close(),
    interrupted: () => Object.defineProperty(Module.kvAudio, 'state', { get: () => 'interrupted' }),
  };
  for (const [how, make] of Object.entries(lost)) {
    const before = await p.evaluate(() => window.kvTap.sources);
    await p.evaluate(`Promise.resolve((${make})()).then(() => undefined)`);
    await p.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    const level = await soundLevel(p);
    const after = await p.evaluate(() => ({ sources: window.kvTap.sources,
      state: window.kvTap.analyser.context.state, same: window.kvTap.analyser.context === Module.kvAudio }));
    check(level >= 0.01 && after.sources === before + 1 && after.state === 'running' && after.same,
      `${b}: with its audio context ${how}, a click plays on a new one`, `peak ${level}, ${JSON.stringify(after)}`);
  }
}

async function screenReader(p, b) {
  const attrs = await p.evaluate(() => [...document.querySelectorAll('[aria-label]')].map((e) => ({
    name: e.getAttribute('aria-label'), role: e.getAttribute('role') || e.tagName.toLowerCase(),
    value: e.getAttribute('aria-valuetext') })));
  const find = (n) => attrs.find((x) => x.name === n) || {};
  check(find('Rychlost v0').value === '0 km/h' && find('Zrychlení a').value === '0 km/h²'
    && find('Rychlost animace').value === 'střední', `${b}: sliders named, their values with units`, JSON.stringify(attrs.slice(0, 3)));
  check(find('Přehrát komentář').role === 'button' && find('Zavřít').role === 'button',
    `${b}: the speaker and the close icon are buttons`);
  check(['Loď', 'Graf rychlosti v čase', 'Graf dráhy v čase', 'Kvarlet'].every((n) => find(n).role === 'img'),
    `${b}: the pictures are named`);
  if (b === 'chromium') {
    const tree = await p.accessibility.snapshot();
    const nodes = [];
    const walk = (n) => { nodes.push(n); (n.children || []).forEach(walk); };
    walk(tree);
    // (Chromium's protocol reports a native slider's number as its value
    // text; the words reach the platform's screen reader from aria-valuetext.)
    check(['Rychlost v0', 'Zrychlení a', 'Rychlost animace'].every((name) => nodes.some((n) => n.role === 'slider' && n.name === name)),
      `${b}: the browser's accessibility tree has the three sliders by name`);
    check(nodes.some((n) => n.role === 'button' && n.name === 'Start'), `${b}: and Start as a button`);
  }
  await p.addScriptTag({ content: axeSource });
  const result = await p.evaluate(async () => {
    const r = await window.axe.run(document, { resultTypes: ['violations'] });
    return r.violations.map((v) => `${v.id}: ${v.nodes.length} (${v.nodes.slice(0, 2).map((n) => n.target.join(' ')).join(', ')})`);
  });
  check(result.length === 0, `${b}: axe-core finds no violation`, result.join('; '));
}

// ---- pointers and touch --------------------------------------------------

// A slider's thumb places in client pixels (page.js's own geometry, which
// the tick marks are drawn by): where value v is, and the track's middle.
const sliderAt = (p, name, v) => p.evaluate((n, v) => {
  const e = document.querySelector(`[aria-label="${n}"]`);
  const g = Module.kvSlideGeometry(e);
  const r = e.getBoundingClientRect(), s = r.height / e.offsetHeight, pad = e.kvPad || [0, 0, 0, 0];
  const value = v === null ? Number(e.value) : v;
  return { x: g.x0 + (value - g.min) / (g.max - g.min) * g.travel, y: r.top + (pad[0] + (e.offsetHeight - pad[0] - pad[2]) / 2) * s,
           left: r.left + pad[3] * s, right: r.right - pad[1] * s };
}, name, v);
const sliderValue = (p, name) => p.evaluate((n) => Number(document.querySelector(`[aria-label="${n}"]`).value), name);

// A drag of the thumb from where it is to value v, by the mouse or a finger.
async function drag(p, name, v, touch) {
  const from = await sliderAt(p, name, null), to = await sliderAt(p, name, v);
  const steps = 6;
  if (touch) await p.touchscreen.touchStart(from.x, from.y); else { await p.mouse.move(from.x, from.y); await p.mouse.down(); }
  for (let i = 1; i <= steps; i++) {
    const x = from.x + (to.x - from.x) * i / steps;
    if (touch) await p.touchscreen.touchMove(x, to.y); else await p.mouse.move(x, to.y);
  }
  if (touch) await p.touchscreen.touchEnd(); else await p.mouse.up();
  return sliderValue(p, name);
}

// Every value of the first slider by dragging its thumb with the mouse, up
// from the minimum and down again; a click on the track beside the thumb
// moves it by a page, and held there, up to the pointer.
async function sliderByMouse(p, label) {
  const name = 'Rychlost v0';
  const missed = [];
  for (const v of [-20, ...Array.from({ length: 40 }, (_, i) => i - 19), ...Array.from({ length: 40 }, (_, i) => 19 - i)]) {
    const got = await drag(p, name, v, false);
    if (got !== v) missed.push(`${v}→${got}`);
  }
  check(missed.length === 0, `${label}: a drag of the thumb reaches every value from -20 to 20 and back`, missed.join(' '));
  const track = await sliderAt(p, name, null);
  await p.mouse.click(track.right - 3, track.y);
  const paged = await sliderValue(p, name);
  await p.mouse.click(track.left + 3, track.y);
  check(paged === -18 && await sliderValue(p, name) === -20, `${label}: a click on the track moves the thumb by the page towards it`,
    `${paged}, then ${await sliderValue(p, name)}`);
  const at = await sliderAt(p, name, 7);
  await p.mouse.move(at.x, at.y);
  await p.mouse.down();
  await p.waitForFunction((n) => Number(document.querySelector(`[aria-label="${n}"]`).value) >= 6, { timeout: 5000 }, name).catch(() => {});
  await sleep(400);
  await p.mouse.up();
  const held = await sliderValue(p, name);
  check(held === 6, `${label}: held on the track, it pages up to the pointer and stops there`, String(held));
  await drag(p, name, 0, false);
}

// Each pressable control's hit area as the browser finds it: every CSS
// pixel around it sampled with elementFromPoint. `drawn`: every pixel it
// draws is its own; `square`: the side of the largest square wholly its own.
const hitAreas = (p) => p.evaluate(() => {
  const fit = Module.kvFit || 1;
  return [...document.querySelectorAll('#kv-page *')].filter(Module.kvPressable).map((e) => {
    const f = e.parentElement.getBoundingClientRect(), b = e.kvBounds;
    const d = [f.left + b[0] * fit, f.top + b[1] * fit, f.left + (b[0] + b[2]) * fit, f.top + (b[1] + b[3]) * fit];
    const x0 = Math.floor(d[0]) - 40, y0 = Math.floor(d[1]) - 40;
    const w = Math.ceil(d[2]) + 40 - x0, h = Math.ceil(d[3]) + 40 - y0;
    let square = 0, drawn = true, l = Infinity, t = Infinity, r = -Infinity, bt = -Infinity;
    const prev = new Array(w + 1).fill(0);
    for (let y = 0; y < h; y++) {
      const row = new Array(w + 1).fill(0);
      for (let x = 0; x < w; x++) {
        const cx = x0 + x + 0.5, cy = y0 + y + 0.5;
        const mine = document.elementFromPoint(cx, cy) === e;
        // (A browser rounds the point to a whole pixel: the drawn edge's
        // pixels may be found by a neighbour's area that starts there.)
        if (cx > d[0] + 1 && cx < d[2] - 1 && cy > d[1] + 1 && cy < d[3] - 1 && !mine) drawn = false;
        if (!mine) continue;
        l = Math.min(l, cx); r = Math.max(r, cx); t = Math.min(t, cy); bt = Math.max(bt, cy);
        row[x + 1] = 1 + Math.min(row[x], prev[x], prev[x + 1]);
        square = Math.max(square, row[x + 1]);
      }
      prev.splice(0, w + 1, ...row);
    }
    // Whether the area could grow: past each side of it, on the control's
    // middle lines, is there room that no other control or the form's
    // edge takes?
    const taken = (x, y) => {
      const at = document.elementFromPoint(x, y);
      return x <= f.left + 0.5 || x >= f.right - 0.5 || y <= f.top + 0.5 || y >= f.bottom - 0.5 || (at !== e && Boolean(Module.kvPressable(at)));
    };
    const mx = (d[0] + d[2]) / 2, my = (d[1] + d[3]) / 2;
    const bounded = [taken(mx, t - 1.5), taken(r + 1.5, my), taken(mx, bt + 1.5), taken(l - 1.5, my)];
    return { name: e.getAttribute('aria-label') || e.textContent, drawn, square, bounded,
      drawnSize: [d[2] - d[0], d[3] - d[1]].map((x) => Math.round(x * 10) / 10),
      hit: [r - l + 1, bt - t + 1] };
  });
});

// Chromium with touch emulation, as a pupil at a tablet: every hit area
// measured at a board's, a tablet's and a phone's sizes, then a whole
// lesson by touch alone, traced against the desktop's run.
async function touchLesson(browser) {
  const b = 'chromium touch';
  const table = [];
  for (const [w, h, scale] of [[1920, 1080, 1], [1024, 768, 2], [768, 1024, 2], [844, 390, 3], [390, 844, 3]]) {
    const p = await open(browser, w, h, scale, true);
    try {
      const fit = await p.evaluate(() => Module.kvFit);
      const areas = await hitAreas(p);
      areas.forEach((a) => table.push({ view: `${w}x${h}@${scale}`, fit, ...a }));
      check(areas.length === 8 && areas.every((a) => a.drawn), `${b} ${w}x${h}: every control takes every press on what it draws`,
        JSON.stringify(areas.filter((a) => !a.drawn)));
      // The layout's gaps leave room for 24 CSS pixels wherever the page is
      // shown at 2/3 of its size or more (the buttons are 36 pixels apart);
      // below, an area smaller than that is as large as its neighbours and
      // the form's edges leave it.
      if (fit >= 2 / 3) {
        check(areas.every((a) => a.square >= 24), `${b} ${w}x${h}: every hit area holds 24 x 24 CSS pixels`,
          areas.map((a) => `${a.name} ${a.square}`).join(', '));
      } else {
        const short = areas.filter((a) => a.square < 24);
        const free = short.filter((a) => !((a.hit[0] >= 24 || (a.bounded[1] && a.bounded[3])) && (a.hit[1] >= 24 || (a.bounded[0] && a.bounded[2]))));
        check(free.length === 0, `${b} ${w}x${h}: at ${fit.toFixed(3)} of its size, the ${short.length} areas under 24 pixels reach their neighbours' and the edges`,
          JSON.stringify(free));
      }
    } finally {
      await p.close();
    }
  }
  fs.writeFileSync(path.join(outDir, 'hit-areas.json'), JSON.stringify(table, null, 1));
  console.log('     hit areas (CSS px: drawn w x h, hit w x h, largest square):');
  for (const a of table) console.log(`       ${a.view} ${a.name}: ${a.drawnSize.join('x')}, ${a.hit.join('x')}, ${a.square}`);

  const p = await open(browser, 1024, 768, 2, true);
  check(await p.evaluate(() => matchMedia('(any-pointer: coarse)').matches), `${b}: the page sees a coarse pointer`);
  const desk = desktopTrace(15, -3, 2);
  check(await drag(p, 'Rychlost v0', 15, true) === 15, `${b}: a finger drags v0 to 15`);
  check(await drag(p, 'Zrychlení a', -3, true) === -3, `${b}: and a to -3`);
  const speed = await sliderAt(p, 'Rychlost animace', null);
  await p.touchscreen.tap(speed.right - 2, speed.y);
  check(await sliderValue(p, 'Rychlost animace') === 2, `${b}: a tap on the speed's track moves it by its page`);
  const words = await p.evaluate(() => ['Rychlost v0', 'Zrychlení a'].map((n) => document.querySelector(`[aria-label="${n}"]`).getAttribute('aria-valuetext')).join('|'));
  check(words === '15 km/h|-3 km/h²', `${b}: their values said in their units`, words);
  await p.screenshot({ path: path.join(outDir, 'touch-1-set.png') });
  const centre = async (caption) => {
    const r = await (await byName(p, caption)).boundingBox();
    return [r.x + r.width / 2, r.y + r.height / 2];
  };
  await p.evaluate((n) => { window.kvTicks = []; Module.kvOnTick = () => window.kvTicks.push(Module.kvTrace(n)); }, traced);
  await p.touchscreen.tap(...await centre('Start'));
  await p.waitForFunction(() => window.kvTicks.length >= 30, { timeout: 30000 });
  await p.touchscreen.tap(...await centre('Pauza'));
  await p.waitForFunction(() => Module.kvTrace(['btnPauza']).includes('Pokračovat'), { timeout: 5000 });
  const held = await p.evaluate(() => window.kvTicks.length);
  await sleep(300);
  check(await p.evaluate(() => window.kvTicks.length) === held, `${b}: a tap on Pauza pauses the run`);
  await p.screenshot({ path: path.join(outDir, 'touch-2-paused.png') });
  await p.touchscreen.tap(...await centre('Pokračovat'));
  await startShown(p, true, 120000);
  const web = await p.evaluate(() => { Module.kvOnTick = null; return window.kvTicks; });
  check(web.length === desk.ticks.length && web.every((t, i) => t === desk.ticks[i]),
    `${b}: v0=15 a=-3 speed 2 by touch, paused and continued: ${desk.ticks.length} ticks as the desktop's`, firstDifference(web, desk.ticks));
  await p.screenshot({ path: path.join(outDir, 'touch-3-ended.png') });
  // The speaker: a tap plays it; it is black again once the finger is gone.
  const speakerEl = await byName(p, 'Přehrát komentář');
  const red = () => speakerEl.evaluate((e) => {
    const d = e.kvSrc.getContext('2d').getImageData(0, 0, e.kvSrc.width, e.kvSrc.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] > 150 && d[i + 1] < 90 && d[i + 2] < 90) n++;
    return n;
  });
  await p.touchscreen.tap(...await centre('Přehrát komentář'));
  const level = await soundLevel(p);
  await sleep(700);
  check(level >= 0.01, `${b}: a tap on the speaker plays the commentary`, `peak ${level}`);
  check(await red() === 0, `${b}: and the speaker is black again when the touch ends`);
  // The close icon, tapped beside its 10 pixels, within its reach.
  const close = await (await byName(p, 'Zavřít')).boundingBox();
  await p.touchscreen.tap(close.x + close.width / 2, close.y + close.height + 5);
  await p.waitForFunction(() => Module.kvEnded, { timeout: 5000 }).catch(() => {});
  const again = await p.evaluate(() => {
    const e = document.getElementById('kv-again'), r = e.getBoundingClientRect();
    return { shown: !e.hidden && r.width >= 24 && r.height >= 24, focused: document.activeElement === e, text: e.textContent,
      page: document.getElementById('kv-page').childElementCount, x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  check(again.page === 0 && again.shown && again.focused && again.text === 'Spustit znovu',
    `${b}: a tap beside the close icon ends the program; one button starts it again`, JSON.stringify(again));
  await p.screenshot({ path: path.join(outDir, 'touch-4-closed.png') });
  await Promise.all([p.waitForNavigation({ waitUntil: 'load' }), p.touchscreen.tap(again.x, again.y)]);
  await startShown(p, false, 30000);
  check(await trace(p) === desk.start, `${b}: its tap starts the program again`);
  check(p.kvErrors.length === 0, `${b}: no console error`, p.kvErrors.join('; '));
  await p.close();
}

async function views(browser, b) {
  for (const [w, h] of [[1920, 1080], [1366, 768], [800, 600], [390, 844]]) {
    for (const scale of [1, 1.5, 2]) {
      if (b === 'firefox' && scale !== 1 && w !== 1366) continue;
      const p = await open(browser, w, h, scale);
      try {
        const got = await p.evaluate(() => {
          const box = [...document.querySelectorAll('#kv-page *')].find((e) => e.kvSize);
          const r = box.getBoundingClientRect();
          const k = (Module.kvFit || 1) * devicePixelRatio;
          const canvases = [...document.querySelectorAll('canvas')].filter((c) => c.kvSrc && c.offsetParent !== null);
          const backed = canvases.every((c) => c.width === Math.max(1, Math.round(c.kvLogical[0] * k))
            && c.height === Math.max(1, Math.round(c.kvLogical[1] * k)));
          // The boat, a vector picture, is played at the device's pixels.
          const boat = document.querySelector('[aria-label="Loď"]');
          const sharp = boat.kvSrc.width === boat.width;
          return { r: [r.left, r.top, r.right, r.bottom], vw: innerWidth, vh: innerHeight, dpr: devicePixelRatio,
            backed, sharp, n: canvases.length, ratio: r.width / r.height };
        });
        const [l, t, r, bt] = got.r;
        const inside = l >= -0.5 && t >= -0.5 && r <= got.vw + 0.5 && bt <= got.vh + 0.5;
        check(inside && Math.abs(got.ratio - 800 / 600) < 0.01 && got.dpr === scale,
          `${b} ${w}x${h}@${scale}: the whole window in view, 4:3`, JSON.stringify(got));
        check(got.backed && got.n >= 5, `${b} ${w}x${h}@${scale}: ${got.n} canvases backed at the device's pixels`);
        check(got.sharp, `${b} ${w}x${h}@${scale}: the boat drawn at the device's pixels`);
        await p.screenshot({ path: path.join(outDir, `${b}-${w}x${h}@${scale}.png`) });
        if (w === 1366 || w === 390) await sliderByMouse(p, `${b} ${w}x${h}@${scale}`);
        if (scale === 1 && w === 1366) {
          // A zoom or another monitor: the density changes under the open page.
          // At 1 a canvas is its own picture; at 2 it shows a copy of it,
          // each picture pixel as 2 x 2 device pixels (the speaker changes
          // under the pointer below, the boat is played anew).
          const pictures = () => p.evaluate(() => Object.fromEntries([...document.querySelectorAll('canvas')]
            .filter((c) => c.kvSrc && c.offsetParent !== null && !/^(Loď|Přehrát komentář)$/.test(c.getAttribute('aria-label') || ''))
            .map((c) => [c.dataset.kv, Array.from(c.kvSrc.getContext('2d').getImageData(0, 0, c.kvSrc.width, c.kvSrc.height).data).join()])));
          const before = await pictures();
          await p.setViewport({ width: w, height: h, deviceScaleFactor: 2 });
          await p.waitForFunction(() => devicePixelRatio === 2);
          // Something drawn after it (Chromium's emulation tells no listener).
          const speakerBox = await (await byName(p, 'Přehrát komentář')).boundingBox();
          await p.mouse.move(speakerBox.x + 15, speakerBox.y + 15);
          await sleep(300);
          const rebacked = await p.evaluate(() => [...document.querySelectorAll('canvas')]
            .filter((c) => c.kvSrc && c.offsetParent !== null)
            .every((c) => c.width === Math.max(1, Math.round(c.kvLogical[0] * (Module.kvFit || 1) * 2))));
          const boat = await p.evaluate(() => { const e = document.querySelector('[aria-label="Loď"]'); return e.kvSrc.width === e.width; });
          check(rebacked && boat, `${b} ${w}x${h}: when the density changes to 2, the canvases are backed and the boat played anew`);
          const after = await pictures();
          const scaled = await p.evaluate((ids) => ids.every((id) => {
            const c = document.querySelector(`canvas[data-kv="${id}"]`);
            const src = c.kvSrc.getContext('2d').getImageData(0, 0, c.kvSrc.width, c.kvSrc.height).data;
            const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            for (let y = 0; y < c.kvSrc.height; y++)
              for (let x = 0; x < c.kvSrc.width; x++)
                for (let i = 0; i < 4; i++)
                  if (src[(y * c.kvSrc.width + x) * 4 + i] !== shown[(2 * y * c.width + 2 * x) * 4 + i]) return false;
            return c.kvSrc !== c;
          }), Object.keys(before));
          check(Object.keys(before).length >= 4 && Object.keys(before).every((id) => after[id] === before[id]) && scaled,
            `${b} ${w}x${h}: at density 2 the ${Object.keys(before).length} pictures are kept and shown at 2 x 2 device pixels each`);
        }
      } finally {
        await p.close();
      }
    }
  }
}

for (const b of browsers) {
  const browser = await b.launch();
  try {
    const p = await open(browser);
    check(await p.evaluate(() => document.documentElement.lang === 'cs' && document.title === 'Kvarlet'), `${b.name}: lang cs, title Kvarlet`);
    check(await focusedName(p) === 'Rychlost v0', `${b.name}: the focus starts on the first slider`, await focusedName(p));
    const desk = desktopTrace(20, -10, 2);
    check(await trace(p) === desk.start, `${b.name}: the first frame's canvases and labels as the desktop's`,
      firstDifference([await trace(p)], [desk.start]));
    // Page Up and Page Down move by the slider's page, as the desktop's do.
    const v0 = await byName(p, 'Rychlost v0');
    await v0.focus();
    await p.keyboard.press('PageUp');
    await p.keyboard.press('PageUp');
    const paged = await v0.evaluate((e) => [e.value, e.getAttribute('aria-valuetext')].join('|'));
    await p.keyboard.press('PageDown');
    await p.keyboard.press('PageDown');
    check(paged === '4|4 km/h' && await v0.evaluate((e) => e.value) === '0', `${b.name}: Page Up and Page Down step by the slider's page`, paged);
    const atFirst = await p.evaluate(() => window.kvRecordingAtFirstFrame.join());
    await p.waitForFunction(() => Module.kvResources['/res/WAVE/SND_KOMENT'][0] === 0x52, { timeout: 10000 }).catch(() => {});
    // Byte for byte the recording's file: the page carries its samples as
    // their prediction's misses.
    const filled = await p.evaluate(`(${fnv1a})(Module.kvResources['/res/WAVE/SND_KOMENT'])`);
    check(atFirst === '0,0,0,0' && filled === fnv1a(wav),
      `${b.name}: the recording is inflated after the first frame, byte for byte the file`, `${atFirst}; ${filled} against ${fnv1a(wav)}`);
    await screenReader(p, b.name);
    await keyboardRun(p, b.name, 20, -10, 2);
    await keyboardRun(p, b.name, -15, 7, 1, 40);
    await keyboardRun(p, b.name, 20, 20, 2);
    await p.screenshot({ path: path.join(outDir, `${b.name}-after-runs.png`) });
    await speaker(p, b.name);
    // The close icon: timers and sound stop, the page stays black.
    await p.evaluate(() => { window.kvAfterEnd = 0; Module.kvOnTick = () => window.kvAfterEnd++; });
    await setSlider(p, 'Rychlost animace', 0);
    const speakerBox = await (await byName(p, 'Přehrát komentář')).boundingBox();
    await p.mouse.click(speakerBox.x + 15, speakerBox.y + 15);
    await (await button(p, 'Start')).focus();
    await p.keyboard.press('Enter');
    await sleep(200);
    const close = await byName(p, 'Zavřít');
    await close.click();
    await sleep(50);
    const ticksAtEnd = await p.evaluate(() => window.kvAfterEnd);
    await sleep(500);
    const ended = await p.evaluate(() => ({ children: document.getElementById('kv-page').childElementCount,
      background: getComputedStyle(document.body).backgroundColor, ticks: window.kvAfterEnd,
      sound: Module.kvAudio === null && Module.kvSource === null && window.kvTap.analyser.context.state === 'closed' }));
    check(ended.children === 0 && ended.background === 'rgb(0, 0, 0)' && ended.ticks === ticksAtEnd && ticksAtEnd > 0 && ended.sound,
      `${b.name}: the close icon ends the program: timer and sound stop, the page black`, JSON.stringify(ended));
    check(p.kvErrors.length === 0, `${b.name}: no console error`, p.kvErrors.join('; '));
    check(p.kvRequests.length === 0, `${b.name}: no network request`, p.kvRequests.join(' '));
    await p.reload({ waitUntil: 'load' });
    await startShown(p, false, 30000);
    check(await trace(p) === desk.start, `${b.name}: a reload starts again`);
    await p.close();
    await speakerBeforeFill(browser, b.name);
    await views(browser, b.name);
    if (b.name === 'chromium') await touchLesson(browser);
  } catch (e) {
    check(false, `${b.name}: ${e.message.split('\n')[0]}`);
  } finally {
    await browser.close();
  }
}
finish();
