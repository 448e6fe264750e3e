// The page in a real browser: Debian's chromium, headless, WebGL 2 through SwiftShader, driven by
// playwright-core over touch events. Serves build/web itself, then:
//   1. the built-in player plays the first level through the page (?autoplay=1&skill=perfect) to
//      its result panel; its result line comes on the console; the panel is photographed;
//      a finger on "continue" goes on to level 2;
//   2. the tab is closed and the page opened again: it stands at level 2 with the coins kept;
//   3. in a fresh browser profile, a short scripted touch sequence: tap to play, a mould, a
//      flavour, hold to squeeze;
//   4. a damaged save file in IndexedDB is set aside and reported, and the game starts afresh;
//   5. with a save at level 8 made by the desktop program (build/release/frostmill, when built),
//      the frame rates of the pour and the dip.
// Prints the start-up time and the frames per second of the pour and the dip at 540 x 960 CSS
// pixels (the drawing buffer may be smaller: the page lowers it when frames are slow).
//
//   node web/test/run.mjs [--build DIR] [--shots DIR] [--desktop PROGRAM]
//   CHROMIUM=/usr/bin/chromium  FROSTMILL_WEB_SHOTS=/work/shots/web
import { chromium } from 'playwright-core';
import { mkdtemp, mkdir, readFile, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { gzipSync } from 'node:zlib';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from './server.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const buildDir = resolve(option('--build', join(here, '..', '..', 'build', 'web')));
const shotsDir = resolve(option('--shots', process.env.FROSTMILL_WEB_SHOTS || join(tmpdir(), 'frostmill-web-shots')));
const desktop = resolve(option('--desktop', join(here, '..', '..', 'build', 'release', 'frostmill')));
const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
// Game time passes with real time (each frame at most 0.1 s), and a software GPU on a busy
// machine draws a few frames a second: a level may take minutes.
const LEVEL_TIMEOUT = 15 * 60 * 1000;

let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
};

async function status(page) {
  return page.evaluate(() =>
    typeof Module !== 'undefined' && Module._frostmill_status ? JSON.parse(UTF8ToString(Module._frostmill_status())) : null);
}

async function waitFor(page, test, timeout, what) {
  const start = Date.now();
  for (;;) {
    const s = await status(page).catch(() => null);
    if (s && test(s)) return s;
    if (Date.now() - start > timeout) throw new Error(`timed out after ${timeout / 1000} s waiting for ${what}; last status ${JSON.stringify(s)}`);
    await page.waitForTimeout(100);
  }
}

/// The centre of a shown panel widget in page pixels, or null.
async function widgetPoint(page, path) {
  const text = await page.evaluate((p) => {
    const ptr = Module.stringToNewUTF8 ? Module.stringToNewUTF8(p) : allocateUTF8(p);
    const out = UTF8ToString(Module._frostmill_widget_point(ptr));
    Module._free(ptr);
    return out;
  }, path);
  if (!text) return null;
  const box = await page.locator('#canvas').boundingBox();
  const [x, y] = text.split(',').map(Number);
  return { x: box.x + x, y: box.y + y };
}

/// A finger put down (touchStart) or lifted (touchEnd), through one DevTools session per page
/// (a touch belongs to the session that began it).
const sessions = new WeakMap();
async function touch(page, type, point) {
  if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
  await sessions.get(page).send('Input.dispatchTouchEvent', {
    type,
    touchPoints: type === 'touchEnd' ? [] : [{ x: point.x, y: point.y, id: 1 }],
  });
}

async function tapWidget(page, path, timeout = 60000) {
  const start = Date.now();
  let point = null;
  while (!(point = await widgetPoint(page, path))) {
    if (Date.now() - start > timeout) throw new Error(`widget ${path} was not shown within ${timeout / 1000} s`);
    await page.waitForTimeout(100);
  }
  await page.touchscreen.tap(point.x, point.y);
}

function watchConsole(page, lines, errors) {
  page.on('console', (m) => {
    const text = m.text();
    if (text.startsWith('{"level"')) lines.push(JSON.parse(text));
    if (m.type() === 'error' && /\[error\]|Aborted|RuntimeError/.test(text)) errors.push(text);
  });
  page.on('pageerror', (e) => errors.push(e.message));
}

/// Frames per second while the phase is `phase`, from the page's own frame counter.
async function measurePhase(page, phase, timeout) {
  const a = await waitFor(page, (s) => s.phase === phase, timeout, `phase ${phase}`);
  const t0 = Date.now();
  await page.waitForTimeout(2000);
  const b = await status(page);
  return { fps: ((b.frames - a.frames) * 1000) / (Date.now() - t0), size: `${b.width}x${b.height}`, still: b.phase === phase };
}

const server = await serve(buildDir);
const origin = `http://127.0.0.1:${server.address().port}`;
await mkdir(shotsDir, { recursive: true });
const profile = await mkdtemp(join(tmpdir(), 'frostmill-web-profile-'));
const launch = (userDataDir) =>
  chromium.launchPersistentContext(userDataDir, {
    executablePath,
    headless: true,
    args: ['--headless=new', '--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--autoplay-policy=user-gesture-required'],  // as on phones: sound waits for a touch
    ignoreDefaultArgs: ['--autoplay-policy=no-user-gesture-required'],
    viewport: { width: 540, height: 960 },
    deviceScaleFactor: 1,
    hasTouch: true,
    isMobile: true,
  });

/// navigator.vibrate, recorded (headless chromium has no vibrator to ask).
async function recordVibrations(context) {
  await context.addInitScript(() => {
    window.frostmillVibrations = [];
    navigator.vibrate = (ms) => { window.frostmillVibrations.push(ms); return true; };
  });
}
const audioState = (page) => page.evaluate(() => (typeof AL !== 'undefined' && AL.currentCtx ? AL.currentCtx.audioCtx.state : 'none'));

const testStart = Date.now();
try {
  // What a phone downloads, compressed as a web server would send it.
  let compressed = 0;
  for (const f of ['index.html', 'frostmill.js', 'frostmill.wasm'])
    compressed += gzipSync(await readFile(join(buildDir, f)), { level: 9 }).length;
  check(compressed <= 8 * 1024 * 1024, `the page is ${(compressed / 1024 / 1024).toFixed(2)} MB compressed (at most 8 MB)`);

  // 1. The built-in player, through the page.
  const context = await launch(profile);
  await recordVibrations(context);
  let page = context.pages()[0] || (await context.newPage());
  const lines = [];
  const errors = [];
  watchConsole(page, lines, errors);
  const opened = Date.now();
  await page.goto(`${origin}/?autoplay=1&skill=perfect&seed=5`);
  const first = await waitFor(page, (s) => s.frames > 0, 60000, 'the first frame');
  const firstFrame = Date.now() - opened;
  await waitFor(page, (s) => s.tapToPlay, 120000, '"TAP TO PLAY"');
  const tapToPlay = Date.now() - opened;
  console.log(`start-up: first frame after ${firstFrame} ms, "TAP TO PLAY" after ${tapToPlay} ms (drawing ${first.width}x${first.height})`);
  const start = Date.now();
  while (lines.length === 0 && Date.now() - start < LEVEL_TIMEOUT) await page.waitForTimeout(200);
  check(lines.length === 1, `one result line on the console: ${JSON.stringify(lines[0])}`);
  const result = lines[0] || {};
  check(result.level === 1 && result.stars === 3 && result.outcome === 'served' && result.coins === 900,
        'the perfect player served level 1 for three stars and coins');
  const shown = await waitFor(page, (s) => s.results, 60000, 'the result panel');
  const vibrations = await page.evaluate(() => window.frostmillVibrations);
  check(vibrations.length > 0 && vibrations.every((ms) => ms > 0 && ms < 100),
        `the level's haptic pulses vibrate the phone (${vibrations.length} times)`);
  check(shown.coins === result.coins, `the saved coins (${shown.coins}) are the line's`);
  await page.waitForTimeout(1500);  // the panel's stars and bars fill in
  const shot = join(shotsDir, 'result-panel.png');
  await page.screenshot({ path: shot });
  console.log(`screenshot: ${shot}`);
  // A finger on "continue" goes on to level 2; the save is stored before the tab closes.
  await tapWidget(page, 'TapPanel/results/continueBtn');
  const stored = await waitFor(page, (s) => s.level === 2, 60000, 'level 2 after continue');
  await waitFor(page, (s) => s.savesStored > stored.savesStored, 10000, 'the save stored in IndexedDB');
  check(errors.length === 0, `no errors on the console${errors.length ? ': ' + errors.join(' | ') : ''}`);
  await page.close();

  // 2. The tab closed and opened again: level 2, the coins kept.
  page = await context.newPage();
  const errors2 = [];
  watchConsole(page, [], errors2);
  await page.goto(`${origin}/`);
  const back = await waitFor(page, (s) => s.frames > 2, 60000, 'the reopened page');
  check(back.level === 2, `the reopened page stands at level ${back.level} (2 expected)`);
  check(back.coins === result.coins, `the reopened page has ${back.coins} coins (${result.coins} expected)`);
  await page.reload();
  const again = await waitFor(page, (s) => s.frames > 2, 60000, 'the reloaded page');
  check(again.level === 2 && again.coins === result.coins, `a reload keeps level ${again.level} and ${again.coins} coins`);
  check(errors2.length === 0, `no errors after reopening${errors2.length ? ': ' + errors2.join(' | ') : ''}`);
  await context.close();

  // 3. A fresh profile, a person's fingers: tap to play, a mould, a flavour, hold to squeeze.
  const freshProfile = await mkdtemp(join(tmpdir(), 'frostmill-web-profile-'));
  const fresh = await launch(freshProfile);
  page = fresh.pages()[0] || (await fresh.newPage());
  const errors3 = [];
  watchConsole(page, [], errors3);
  await page.goto(`${origin}/?seed=5`);
  await waitFor(page, (s) => s.tapToPlay, 120000, '"TAP TO PLAY" in a fresh profile');
  const box = await page.locator('#canvas').boundingBox();
  const scene = { x: box.x + box.width / 2, y: box.y + box.height * 0.45 };
  const silent = await audioState(page);
  await page.touchscreen.tap(scene.x, scene.y);
  await page.waitForTimeout(300);
  const sounding = await audioState(page);
  // Headless chromium lets a page's audio start without a touch whatever the policy flag says, so
  // only the state after the touch can be checked here.
  check(sounding === 'running', `sound plays after the first touch (${silent} -> ${sounding})`);
  await waitFor(page, (s) => s.phase === 'ChooseModel', 60000, 'the mould choice after a tap');
  check(true, 'a tap opens the mould box');
  await tapWidget(page, 'TapPanel/ModelButtons/0');
  await waitFor(page, (s) => s.phase === 'ChooseWater', 60000, 'the flavour choice after a mould');
  check(true, 'a touch on a mould button picks it');
  await tapWidget(page, 'TapPanel/EmitterButtons/0');
  await waitFor(page, (s) => s.phase === 'PourWater', 60000, 'the pour after a flavour');
  check(true, 'a touch on a flavour button picks it');
  const before = await status(page);
  await touch(page, 'touchStart', scene);
  await page.waitForTimeout(2500);
  const during = await status(page);
  await touch(page, 'touchEnd', scene);
  check(during.poured > before.poured,
        `holding a finger squeezes liquid in (${before.poured} -> ${during.poured} particles)`);
  // Hidden, the page stops its frames (and the game's clock); shown again it goes on where it stood.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const hiddenAt = await status(page);
  await page.waitForTimeout(1500);
  const stillHidden = await status(page);
  check(stillHidden.frames === hiddenAt.frames, `no frames while hidden (${hiddenAt.frames} -> ${stillHidden.frames})`);
  await setHidden(false);
  const shownAgain = await waitFor(page, (s) => s.frames > stillHidden.frames + 3, 30000, 'frames after showing again');
  // The game's clock went on by its frames only (each at most 0.1 s), not by the time away.
  const ran = shownAgain.time - stillHidden.time;
  check(ran <= (shownAgain.frames - stillHidden.frames) * 0.1 + 1e-3 && ran < 1.5,
        `shown again, play goes on where it stood (${ran.toFixed(2)} s of game time in ${shownAgain.frames - stillHidden.frames} frames)`);
  check(errors3.length === 0, `no errors in the touch run${errors3.length ? ': ' + errors3.join(' | ') : ''}`);

  // 4. Damaged stored data: set aside and reported, and the game starts afresh.
  const storedBefore = (await status(page)).savesStored;
  // The file garbled and its journal lost (with the journal there SQLite would read its pages).
  await page.evaluate(() => {
    FS.writeFile('/save/save.db', 'this is not an SQLite database, it is a damaged save');
    if (FS.analyzePath('/save/save.db-wal').exists) FS.unlink('/save/save.db-wal');
  });
  await waitFor(page, (s) => s.savesStored > storedBefore, 10000, 'the damaged file stored');
  const errors4 = [];
  page.removeAllListeners('console');
  page.on('console', (m) => { if (m.type() === 'error') errors4.push(m.text()); });
  await page.reload();
  await waitFor(page, (s) => s.frames > 2, 60000, 'the page over a damaged save');
  const files = await page.evaluate(() => FS.readdir('/save'));
  check(files.some((f) => /^save\.db\.damaged-/.test(f)), `the damaged file is set aside (${files.join(', ')})`);
  check(errors4.some((t) => /damaged|not a database|set aside/i.test(t)), `the damage is reported: ${errors4.join(' | ')}`);
  const afresh = await status(page);
  check(afresh.level === 1, `the game starts afresh at level ${afresh.level}`);
  await fresh.close();
  await rm(freshProfile, { recursive: true, force: true });

  // 5. Frame rates of the pour and the dip, at level 8 (the first with a dip): the desktop
  //    program's built-in player makes a save that stands there, and the page takes that file.
  if (existsSync(desktop)) {
    const saveDir = await mkdtemp(join(tmpdir(), 'frostmill-web-l8-'));
    execFileSync(desktop, ['--headless', '--autoplay', '7', '--skill', 'perfect', '--save-dir', saveDir, '--seed', '5'],
                 { stdio: ['ignore', 'ignore', 'inherit'] });
    const saved = [...(await readFile(join(saveDir, 'save.db')))];
    await rm(saveDir, { recursive: true, force: true });
    const l8Profile = await mkdtemp(join(tmpdir(), 'frostmill-web-profile-'));
    const l8 = await launch(l8Profile);
    page = l8.pages()[0] || (await l8.newPage());
    // The file goes into the browser's storage as a previous session would have left it: from a
    // page that stops at its query (so no game holds the store open), through the same IndexedDB
    // folder the game mounts.
    await page.goto(`${origin}/?no-such-option=1`);
    await page.waitForFunction(() => /no option/.test(document.getElementById('message').textContent), null, { timeout: 60000 });
    check(true, `an unknown option in the query is refused: "${await page.textContent('#message')}"`);
    await page.evaluate((bytes) => new Promise((done, fail) => {
      if (!FS.analyzePath('/save').exists) FS.mkdir('/save');
      FS.mount(IDBFS, {}, '/save');
      FS.syncfs(true, (err) => {
        if (err) return fail(err);
        FS.writeFile('/save/save.db', new Uint8Array(bytes));
        FS.syncfs(false, (err2) => (err2 ? fail(err2) : done()));
      });
    }), saved);
    await page.goto(`${origin}/?autoplay=1&skill=perfect&seed=5`);
    const at8 = await waitFor(page, (s) => s.frames > 2, 60000, 'the page at level 8');
    check(at8.level === 8, `the page takes the desktop's save: level ${at8.level}`);
    const pour = await measurePhase(page, 'PourWater', LEVEL_TIMEOUT);
    console.log(`pour: ${pour.fps.toFixed(1)} frames/s (drawing ${pour.size})`);
    const dip = await measurePhase(page, 'AddCuiPi', LEVEL_TIMEOUT);
    console.log(`dip: ${dip.fps.toFixed(1)} frames/s (drawing ${dip.size})`);
    await l8.close();
    await rm(l8Profile, { recursive: true, force: true });
  } else {
    console.log(`skip frame rates: no desktop program at ${desktop} to make a level-8 save`);
  }
} catch (e) {
  check(false, e.message);
} finally {
  server.close();
  await rm(profile, { recursive: true, force: true });
}
console.log(`web test: ${failures ? 'FAIL' : 'PASS'} in ${((Date.now() - testStart) / 1000).toFixed(0)} s`);
process.exit(failures ? 1 : 0);
