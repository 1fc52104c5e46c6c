// Opens the browser edition from file:// in headless Chromium (and Firefox
// ESR where puppeteer can drive it) and checks: no console error, no
// network request, the first frame's labels, a keyboard-driven start with
// the velocity label running, and screenshots at a desktop and a phone size.
//
//   node run.mjs PAGE.html OUTDIR
import puppeteer from 'puppeteer-core';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [page_, outDir = 'web-shots'] = process.argv.slice(2);
const url = pathToFileURL(path.resolve(page_)).href;
fs.mkdirSync(outDir, { recursive: true });

const browsers = [
  { name: 'chromium', launch: () => puppeteer.launch({
      executablePath: '/usr/bin/chromium', browser: 'chrome', headless: true,
      userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'kv-chromium-')),
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--autoplay-policy=no-user-gesture-required'] }) },
  { name: 'firefox', launch: () => puppeteer.launch({
      executablePath: '/usr/bin/firefox-esr', browser: 'firefox', product: 'firefox', protocol: 'webDriverBiDi', headless: true,
      userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'kv-firefox-')) }) },
];

const failures = [];
const check = (ok, what) => { if (!ok) failures.push(what); console.log((ok ? 'ok   ' : 'FAIL ') + what); };

// The visible texts of the program's labels, by position.
const labelTexts = (p) => p.evaluate(() => [...document.querySelectorAll('#kv-page div')]
  .filter((d) => d.childElementCount === 0 && d.textContent && d.offsetParent !== null)
  .map((d) => d.textContent));

for (const b of browsers) {
  const browser = await b.launch();
  try {
    const p = await browser.newPage();
    const errors = [];
    const requests = [];
    p.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    p.on('pageerror', (e) => errors.push(String(e)));
    p.on('request', (r) => { if (!r.url().startsWith('file:') && !r.url().startsWith('data:')) requests.push(r.url()); });
    await p.setViewport({ width: 1920, height: 1080 });
    await p.goto(url, { waitUntil: 'load' });
    await p.waitForFunction(() => [...document.querySelectorAll('button')].some((x) => x.textContent === 'Start'), { timeout: 20000 });
    const first = await labelTexts(p);
    check(first.includes('Rychlost animace') && first.includes('0 km/h'), `${b.name}: first frame's labels (${first.slice(0, 6).join(' | ')})`);
    check(await p.evaluate(() => document.documentElement.lang === 'cs' && document.title === 'Kvarlet'), `${b.name}: lang cs, title Kvarlet`);
    await p.screenshot({ path: path.join(outDir, `${b.name}-1920x1080.png`) });

    // The keyboard alone: the acceleration slider up, then Start.
    const focused = () => p.evaluate(() => document.activeElement && (document.activeElement.textContent || document.activeElement.type));
    const slider = await p.$$('input[type=range]');
    await slider[1].focus();
    for (let i = 0; i < 5; i++) await p.keyboard.press('ArrowRight');
    const buttons = await p.$$('button');
    let startButton = null;
    for (const x of buttons) if ((await x.evaluate((n) => n.textContent)) === 'Start') startButton = x;
    await startButton.focus();
    await p.keyboard.press('Enter');
    await new Promise((r) => setTimeout(r, 1500));
    const running = await labelTexts(p);
    const velocity = running.find((t) => / km\/h$/.test(t) && t !== '0 km/h' && !t.startsWith('?'));
    check(!!velocity, `${b.name}: the run shows a velocity (${velocity}), focus on ${await focused()}`);
    await p.screenshot({ path: path.join(outDir, `${b.name}-1920x1080-run.png`) });
    await p.setViewport({ width: 390, height: 844 });
    await new Promise((r) => setTimeout(r, 300));
    await p.screenshot({ path: path.join(outDir, `${b.name}-390x844.png`) });
    check(errors.length === 0, `${b.name}: no console error ${errors.join('; ')}`);
    check(requests.length === 0, `${b.name}: no network request ${requests.join(' ')}`);
  } catch (e) {
    check(false, `${b.name}: ${e.message.split('\n')[0]}`);
  } finally {
    await browser.close();
  }
}
process.exit(failures.length ? 1 : 0);
