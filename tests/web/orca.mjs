// The page with the screen reader Orca, in Firefox ESR on the display and
// buses tests/e2e/test_orca.sh --web starts: keys pressed as a blind pupil
// presses them (xdotool, through the X server, as Orca hears them), and
// what Orca said read from its debug log ("SPEECH OUTPUT: '...'"):
//   - the page opened, its window activated and the document focused,
//     Orca names it;
//   - the pictures, read in browse mode, are images, none "clickable";
//   - the sliders say their names and their values in their units;
//   - a whole run: Start, Pauza while it runs, the end with the final
//     velocity said once (not again as the focus comes back to Start);
//   - Enter on the speaker says that it plays.
//
//   node orca.mjs PAGE.html ORCA_LOG [TRANSCRIPT.md]
import { check, finish, sleep } from './common.mjs';
import puppeteer from 'puppeteer-core';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [pageFile, logFile, transcript] = process.argv.slice(2);
if (!pageFile || !logFile) {
  console.error('usage: node orca.mjs PAGE.html ORCA_LOG [TRANSCRIPT.md]');
  process.exit(2);
}
const SPEECH = /SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?[[{]/;
const heard = () => fs.readFileSync(logFile, 'utf8').split('\n').map((l) => SPEECH.exec(l)).filter(Boolean).map((m) => m[1].trim());
// Orca has said all it will about a key once its log is quiet this long.
async function quiet(ms = 900, limit = 20000) {
  let size = -1, since = Date.now();
  for (const end = Date.now() + limit; Date.now() < end; await sleep(100)) {
    const now = fs.statSync(logFile).size;
    if (now !== size) { size = now; since = Date.now(); } else if (Date.now() - since >= ms) return;
  }
}
const record = [];
async function press(keys, wait = 900) {
  const mark = heard().length;
  for (const k of keys.split(' ')) execFileSync('xdotool', ['key', '--delay', '80', k], { timeout: 20000 });
  await quiet(wait);
  const said = heard().slice(mark).filter((h) => h && !/^(tab|return|space|right|left|up|down|escape|end|home|(left |right )?control)$/i.test(h));
  record.push([keys, said]);
  return said;
}

// Opened as a pupil opens the file, by naming it to the browser: the page
// has the focus from the start (a blank first tab gives it to the address
// bar, and a page loaded into it by the protocol leaves it there).
const url = pathToFileURL(path.resolve(pageFile)).href;
const browser = await puppeteer.launch({ executablePath: '/usr/bin/firefox-esr', browser: 'firefox', product: 'firefox',
  protocol: 'webDriverBiDi', headless: false, args: ['--kiosk', url],
  userDataDir: fs.mkdtempSync(path.join(os.tmpdir(), 'kv-orca-firefox-')),
  // Firefox serves a screen reader when one asks (GNOME_ACCESSIBILITY,
  // set by the caller); never disabled here.
  extraPrefsFirefox: { 'accessibility.force_disabled': -1 } });
try {
  const p = (await browser.pages())[0];
  await p.waitForFunction(() => [...document.querySelectorAll('button')].some((x) => x.textContent === 'Start'), { timeout: 30000 });
  // The window activated and the document focused as a pupil does it.
  // Back to the browser's window as from another one: Firefox's window
  // became active as it started, before Orca knew of it, and activating an
  // active window does nothing. Then a click on the page's own black
  // behind the program's window: the focus leaves the slider the program
  // focused for the document, and Orca its focus mode for browse mode.
  // Orca 48 names the page with the window ("Kvarlet — Mozilla Firefox
  // frame"), Orca 43 with the document ("Kvarlet document web"; the window
  // it calls "Mozilla Firefox frame").
  const win = execFileSync('xdotool', ['search', '--onlyvisible', '--class', 'firefox']).toString().trim().split('\n').pop();
  execFileSync('xdotool', ['windowminimize', '--sync', win]);
  execFileSync('xdotool', ['windowactivate', '--sync', win]);
  await quiet(1500);
  record.push(['(Orca on, the page opened, its window activated)', heard()]);
  const { spot, seen } = await p.evaluate(() => {
    const seen = [];
    for (const [x, y] of [[2, 2], [innerWidth - 3, 2], [2, innerHeight - 3], [innerWidth - 3, innerHeight - 3]]) {
      const e = document.elementFromPoint(x, y);
      if (e && e.closest('#kv-page') && !e.firstElementChild && !e.closest('button, input, canvas, [role], [tabindex]')) {
        return { spot: [Math.round(mozInnerScreenX + x), Math.round(mozInnerScreenY + y)] };
      }
      seen.push(e ? e.outerHTML.slice(0, 60) : 'nothing');
    }
    return { seen };
  });
  if (!spot) throw new Error(`no corner of the page shows its own black: ${seen.join(', ')}`);
  let mark = heard().length;
  execFileSync('xdotool', ['mousemove', '--sync', String(spot[0]), String(spot[1]), 'click', '1']);
  await quiet();
  record.push(['(a click on the page\'s black)', heard().slice(mark)]);
  check(heard().some((h) => /Kvarlet/.test(h)), 'orca firefox: Orca presents the page', heard().slice(-6).join(' / '));

  // Browse mode from the top of the document: the pictures.
  await press('control+Home');
  const pictures = [];
  for (let i = 0; i < 12; i++) pictures.push(...await press('Right', 700));
  const images = pictures.filter((h) => /image/.test(h));
  check(['Loď', 'Graf rychlosti v čase', 'Graf dráhy v čase'].every((n) => images.some((h) => h.startsWith(n + ' image')))
    && !pictures.some((h) => /clickable/i.test(h)), 'orca firefox: the pictures are images, none said to be clickable', pictures.join(' / '));

  // The sliders, by Tab from the page's start: the close icon, the speaker,
  // then v0 and a.
  await p.evaluate(() => document.activeElement && document.activeElement.blur());
  let said = [];
  for (let i = 0; i < 6 && !said.some((h) => /Rychlost v0/.test(h)); i++) said = await press('Tab');
  check(said.some((h) => /Rychlost v0/.test(h)) && said.some((h) => /0 km\/h/.test(h)), 'orca firefox: Tab to v0 says its name and "0 km/h"', said.join(' / '));
  said = await press('End');
  check(said.some((h) => /^20 km\/h/.test(h)), 'orca firefox: End on it says "20 km/h"', said.join(' / '));
  said = await press('Tab');
  check(said.some((h) => /Zrychlení a/.test(h)) && said.some((h) => /0 km\/h²/.test(h)), 'orca firefox: Tab to a says its name and "0 km/h²"', said.join(' / '));
  said = await press('Right');
  check(said.some((h) => /^1 km\/h²/.test(h)), 'orca firefox: Right on it says "1 km/h²"', said.join(' / '));
  said = await press('End');
  check(said.some((h) => /^20 km\/h²/.test(h)), 'orca firefox: End on it says "20 km/h²"', said.join(' / '));
  said = await press('Tab');
  check(said.some((h) => /^Start/.test(h)), 'orca firefox: Tab to Start', said.join(' / '));

  // A run: Start, the focus on Pauza, the end back on Start.
  mark = heard().length;
  said = await press('Return', 600);
  check(said.some((h) => /Pauza/.test(h)), 'orca firefox: Enter on Start: the focus on Pauza', said.join(' / '));
  await p.waitForFunction(() => [...document.querySelectorAll('button')].some((x) => x.textContent === 'Start' && !x.disabled), { timeout: 120000 });
  await quiet(1500);
  // From the press on: a short run may end before Orca is quiet.
  const end = heard().slice(mark).filter((h) => !/^return$/i.test(h));
  record.push(['(until the run has ended)', heard().slice(mark + said.length + 1)]);
  const final = await p.evaluate(() => Module.kvTrace(['lblVakt']).match(/'([^']*)'/)[1]);
  const times = end.join(' / ').split(final).length - 1;
  check(end.some((h) => /^Start/.test(h)) && times === 1, `orca firefox: at the end the focus on Start and the final velocity (${final}) said once`, end.join(' / '));

  // The speaker: back from Start past a and v0.
  said = [];
  for (let i = 0; i < 4 && !said.some((h) => /Přehrát komentář/.test(h)); i++) said = await press('shift+Tab');
  check(said.some((h) => /Přehrát komentář/.test(h)), 'orca firefox: Shift+Tab back to the speaker', said.join(' / '));
  said = await press('Return');
  check(said.some((h) => /Přehrává se/.test(h)), 'orca firefox: Enter on the speaker says that it plays', said.join(' / '));
} catch (e) {
  check(false, `orca firefox: ${e.message.split('\n')[0]}`);
} finally {
  await browser.close();
}
if (transcript) {
  const cell = (s) => s.replace(/\|/g, '\\|');
  fs.writeFileSync(transcript, '| Keys | Orca says |\n|---|---|\n'
    + record.map(([k, s]) => `| ${cell(k)} | ${cell(s.map((h) => `“${h}”`).join(' / '))} |`).join('\n') + '\n');
}
finish();
