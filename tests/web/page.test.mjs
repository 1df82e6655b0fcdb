// The browser build in a real browser: headless Chromium (the one on PATH) driven by playwright-core.
//   node --test tests/web/page.test.mjs      (WY_WEB_SITE names the built page's folder)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../../web/serve.mjs';

const site = resolve(process.env.WY_WEB_SITE || 'build-web/site');
// A phone-sized portrait screen with two device pixels per CSS pixel.
const phone = { viewport: { width: 405, height: 720 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

let server, browser, base, profile, noBrowser;

function chromiumOnPath() {
  try {
    return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

before(async () => {
  server = await serve(site, '127.0.0.1', 0);
  base = `http://127.0.0.1:${server.address().port}/`;
  const executablePath = chromiumOnPath();
  if (!executablePath) {
    noBrowser = 'no chromium on PATH';
    return;
  }
  // The GPU is SwiftShader's, on the CPU; the sandbox needs a user other than root. Sound waits for a
  // touch, as on a phone.
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=document-user-activation-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  profile = mkdtempSync(join(tmpdir(), 'wy-web-profile-'));
  try {
    // A persistent profile, so IndexedDB outlives a reload as it does on a phone.
    browser = await chromium.launchPersistentContext(profile, {
      executablePath, headless: true, args, ignoreDefaultArgs: ['--autoplay-policy=no-user-gesture-required'], ...phone,
    });
  } catch (e) {
    noBrowser = 'chromium did not start: ' + String(e.message).split('\n')[0];
  }
  if (noBrowser) console.log(`web tests: skipped, ${noBrowser}`);
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

// Opens the page and waits for its first frame; `query` goes on the address (?autoplay).
async function open(query = '') {
  const page = browser.pages()[0] || (await browser.newPage());
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(base + query);
  await page.waitForFunction(() => window.wreckyard && window.wreckyard.frames > 2, null, { timeout: 60000 });
  return { page, errors };
}

const command = (page, line) => page.evaluate((l) => JSON.parse(window.wreckyard.command(l)), line);
const prefInt = async (page, key) => (await command(page, `prefs get ${key}`)).value;
const vehicle = async (page) => (await command(page, 'get /Vehicle Transform position')).value;

function skipWithout(t) {
  if (noBrowser) {
    t.skip(noBrowser);
    return true;
  }
  return false;
}

test('the page loads and its first frame draws the scene', async (t) => {
  if (skipWithout(t)) return;
  const { page, errors } = await open();
  const shot = await page.evaluate(() => window.wreckyard.samplePixels());
  // The drawing buffer has the device's pixels, not the CSS pixels.
  assert.equal(shot.width, phone.viewport.width * phone.deviceScaleFactor);
  assert.equal(shot.height, phone.viewport.height * phone.deviceScaleFactor);
  assert.ok(shot.colours > 20, `only ${shot.colours} colours drawn`);
  assert.ok(shot.litFraction > 0.3, `only ${Math.round(shot.litFraction * 100)}% of the pixels are lit`);
  assert.equal(await page.isHidden('#overlay'), true, 'the loading overlay is still up');
  assert.deepEqual(errors, []);
  // The server compresses as static hosts do; the page counts what came over the wire.
  const { firstFrameMs, downloadBytes } = await page.evaluate(() => window.wreckyard);
  const built = readdirSync(site).reduce((sum, f) => sum + statSync(join(site, f)).size, 0);
  assert.ok(downloadBytes > 0 && downloadBytes < built * 0.6, `${downloadBytes} bytes downloaded of ${built} built`);
  console.log(`web: first frame ${Math.round(firstFrameMs)} ms after the page started; ` +
              `${(downloadBytes / 1e6).toFixed(2)} MB downloaded (compressed) of ${(built / 1e6).toFixed(2)} MB built`);
});

test('the canvas follows a rotation to landscape and back', async (t) => {
  if (skipWithout(t)) return;
  const { page } = await open();
  await page.setViewportSize({ width: 720, height: 405 });
  await page.waitForFunction(() => window.wreckyard.frames > 0 && document.getElementById('canvas').width === 1440);
  assert.equal(await page.evaluate(() => document.getElementById('canvas').height), 810);
  assert.equal(await page.isVisible('#rotate'), true, 'no message asks to turn the phone upright');
  await page.setViewportSize(phone.viewport);
  await page.waitForFunction(() => document.getElementById('canvas').width === 810);
  assert.equal(await page.isHidden('#rotate'), true, 'the rotate message stays up in portrait');
});

test('the sound is off until a touch; a touch drag drives the vehicle; a second finger does not steer', async (t) => {
  if (skipWithout(t)) return;
  // Playwright's own evaluate counts as a user gesture, which lets sound start; the protocol's plain
  // evaluate does not, so the page is watched through that until the sound has been seen muted.
  const page = browser.pages()[0] || (await browser.newPage());
  const cdp = await page.context().newCDPSession(page);
  const read = async (expression) =>
    (await cdp.send('Runtime.evaluate', { expression, returnByValue: true })).result.value;
  await page.goto(base);
  for (let waited = 0; !(await read('!!window.wreckyard && wreckyard.frames > 2 && wreckyard.sound !== "none"')); waited += 50) {
    assert.ok(waited < 60000, 'no frame with sound within a minute');
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.equal(await read('wreckyard.sound'), 'muted');
  assert.equal(await read('getComputedStyle(document.getElementById("sound")).display'), 'block',
               'nothing says the sound is off');
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
  const start = await vehicle(page);
  const x = 200, y = 500;
  await touch('touchStart', [{ x, y, id: 1 }]);
  for (let i = 1; i <= 10; i++) {
    await touch('touchMove', [{ x, y: y - 8 * i, id: 1 }]);
    await page.waitForTimeout(16);
  }
  // A second finger joins and swings hard to the side; the first keeps steering.
  await touch('touchStart', [{ x, y: y - 80, id: 1 }, { x: 100, y: 300, id: 2 }]);
  await touch('touchMove', [{ x, y: y - 80, id: 1 }, { x: 390, y: 300, id: 2 }]);
  await page.waitForTimeout(1500);
  await touch('touchEnd', []);
  await page.waitForFunction(() => window.wreckyard.sound === 'on', null, { timeout: 5000 });
  assert.equal(await page.evaluate(() => Module.SDL2.audioContext.state), 'running');
  assert.equal(await page.isHidden('#sound'), true, 'the sound note stays up once the sound is on');
  const moved = await vehicle(page);
  const dx = moved[0] - start[0], dz = moved[2] - start[2];
  assert.ok(Math.hypot(dx, dz) > 1, `the vehicle moved only ${Math.hypot(dx, dz).toFixed(2)} from ${start} to ${moved}`);
  // Dragging up the screen drives away from the camera, not along the second finger's swing.
  assert.ok(Math.abs(dz) > Math.abs(dx), `the vehicle went sideways: dx ${dx.toFixed(2)}, dz ${dz.toFixed(2)}`);
});

test('the bot plays a level through, and a reload keeps the level and the counts', async (t) => {
  if (skipWithout(t)) return;
  const { page } = await open('?autoplay');
  const startLevel = await prefInt(page, 'CurrentLevelIndex');
  await page.waitForFunction(
    (from) => JSON.parse(window.wreckyard.command('prefs get CurrentLevelIndex')).value > from,
    startLevel, { timeout: 600000, polling: 500 });
  const keys = ['CurrentLevelIndex', 'PlayerBrickCount', 'PlayerGoldCount', 'PlayerCementCount'];
  const before = {};
  for (const k of keys) before[k] = await prefInt(page, k);
  const saves = await page.evaluate(() => window.wreckyard.savesSettled());
  assert.ok(saves.syncs > 0 && saves.failed === 0, JSON.stringify(saves));
  console.log(`web: ${saves.writes} writes, ${saves.syncs} copies to IndexedDB, ` +
              `${(saves.totalMs / saves.syncs).toFixed(2)} ms each on average`);
  const { page: again } = await open();
  for (const k of keys) assert.equal(await prefInt(again, k), before[k], `${k} after the reload`);
});

test('a damaged store is moved aside with one log line and the game starts fresh', async (t) => {
  if (skipWithout(t)) return;
  const { page } = await open();
  await command(page, 'prefs set CurrentLevelIndex 3');
  await page.evaluate(async () => {
    await window.wreckyard.savesSettled();
    // What a torn copy would leave: garbage where the database was, and its log gone.
    const junk = new Uint8Array(8192).fill(0x5a);
    for (const f of ['/saves/prefs.db-wal', '/saves/prefs.db-shm']) try { FS.unlink(f); } catch {}
    FS.writeFile('/saves/prefs.db', junk);
    await new Promise((done) => FS.syncfs(false, done));
  });
  const { page: again } = await open();
  assert.equal(await prefInt(again, 'CurrentLevelIndex'), 0);
  const log = await again.evaluate(() => FS.readFile('/saves/log.txt', { encoding: 'utf8' }));
  const lines = log.split('\n').filter((l) => l.includes('was damaged'));
  assert.equal(lines.length, 1, log);
  const files = await again.evaluate(() => FS.readdir('/saves'));
  assert.ok(files.some((f) => f.startsWith('prefs.db.damaged-')), files.join(' '));
});

test('a browser without WebGL2 gets a plain message instead of the game', async (t) => {
  if (skipWithout(t)) return;
  const page = await browser.newPage();
  await page.addInitScript(() => {
    const real = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : real.call(this, kind, ...rest);
    };
  });
  await page.goto(base);
  await page.waitForFunction(() => window.wreckyard && window.wreckyard.noWebGL2);
  assert.match(await page.textContent('#status'), /needs WebGL2/);
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => window.wreckyard.frames), 0);
  await page.close();
});
