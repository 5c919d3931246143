// Plays the web page in Debian's chromium the way a player would: loads it,
// starts the game with a key, skips the logo and the title, plays, fires
// (keys and a pad), pauses, stops the sound in a hidden tab, loses a run, and
// checks that the best score is still there after a
// reload and after the browser is started again on the same profile; that the
// lost run, saved from the page, plays on the desktop game to the same score;
// that damaged files in the browser's storage are played over and kept; and
// that a run given as ?replay=<url> plays in the page to its recorded end;
// that the game keeps its speed at 1920 x 1080; and on an emulated phone,
// upright and sideways, that the picture fits the screen with nothing over
// it and a run is played to its end by touch alone. Then the page where the browser cannot keep the files (no IndexedDB, a
// write refused), its download on a progress bar, the server's gzip, and the
// page played again with the network gone.
// Ends with an "N passed, N failed" line; the exit status is 1 on any failure.
// Usage: FERROW_PAGE_DIR=PAGE_FOLDER node browser_test.mjs URL [screenshot folder]
import { execFileSync, spawn } from 'node:child_process';
import { get as httpGet } from 'node:http';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gunzipSync } from 'node:zlib';

import { countColours, countFrames, launch, makeProfile, readPicture, removeProfile, sleep, tap } from './browser.mjs';
import { checkPictureScaling } from './picture_scaling.mjs';

const [url, shotsDir] = process.argv.slice(2);
// The desktop game's folder (ferrow beside its img, model, snd and bgm).
const desktopGame = process.env.FERROW_DESKTOP_GAME;
const here = dirname(fileURLToPath(import.meta.url));
const replayDir = join(here, '../../tests/replays');
// The page's folder, served again by the offline case on a server of its own.
const pageDir = process.env.FERROW_PAGE_DIR;
if (!url) {
  console.error('usage: node browser_test.mjs URL [screenshot folder]');
  process.exit(2);
}
if (shotsDir) mkdirSync(shotsDir, { recursive: true });

let passed = 0;
let failed = 0;
function check(name, ok, detail = '') {
  if (ok) {
    passed += 1;
    console.log(`ok   ${name}`);
  } else {
    failed += 1;
    console.log(`FAIL ${name}${detail ? ': ' + detail : ''}`);
  }
  return ok;
}

// Polls until predicate(picture) holds; the last picture, or null on time-out.
async function waitForPicture(page, predicate, timeoutMs) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    const picture = await readPicture(page);
    if (predicate(picture)) return picture;
    await sleep(100);
  }
  return null;
}

// Shots are hot yellow streaks (the ship is cyan, the enemies grey): their
// pixels in the column above or below the middle of the picture, where the
// ship starts.
async function countShotPixels(page, half) {
  const [width, height] = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    return [canvas.width, canvas.height];
  });
  const top = half === 'lower' ? height / 2 : 0;
  const bottom = half === 'upper' ? height / 2 : height;
  return countColours(
    page,
    Math.round(width * 0.45),
    top,
    Math.round(width * 0.55),
    bottom,
    (r, g, b) => r > 200 && g > 140 && b < 150 && r - b > 100,
  );
}

// Shot-coloured pixels in a part of the picture given as fractions of it.
async function countShotPixelsIn(page, left, top, right, bottom) {
  const [width, height] = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    return [canvas.width, canvas.height];
  });
  return countColours(
    page,
    Math.round(width * left),
    Math.round(height * top),
    Math.round(width * right),
    Math.round(height * bottom),
    (r, g, b) => r > 200 && g > 140 && b < 150 && r - b > 100,
  );
}

// A pad as the browser's gamepad support shows one (the standard layout); a
// real pad cannot be plugged into CI. Its buttons are set from the test.
function fakePad() {
  const pad = {
    id: 'Test pad (STANDARD GAMEPAD)',
    index: 0,
    connected: true,
    mapping: 'standard',
    timestamp: 1,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  navigator.getGamepads = () => [pad, null, null, null];
  window.testPad = pad;
}

async function plugInPad(page) {
  await page.evaluate(() => {
    const event = new Event('gamepadconnected');
    event.gamepad = window.testPad;
    window.dispatchEvent(event);
  });
}

async function setPadButton(page, button, down) {
  await page.evaluate(
    (button, down) => {
      const pad = window.testPad;
      pad.buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
      pad.timestamp += 1;
    },
    button,
    down,
  );
}

async function shoot(page, name) {
  if (shotsDir) await page.screenshot({ path: join(shotsDir, `${name}.png`) });
}

// Whether two pictures taken some frames apart differ (the stars move in
// every screen but the logo and the pause).
async function moving(page, gapMs = 400) {
  const first = await readPicture(page);
  await sleep(gapMs);
  const second = await readPicture(page);
  return first.checksum !== second.checksum;
}

// Screens, told apart by where the picture is lit (cells of a 4 x 4 grid,
// row by row, 0 to 15). The logo sits alone in the middle two rows, its name
// over its subtitle, with nothing else lit; the start screen's title fills the
// second row from edge to edge and its prompt lights the middle of the last;
// in play the score lines light the top-left cell and the middle is dark but
// for the ship.
const lit = (picture, ...cells) => cells.reduce((sum, cell) => sum + picture.lit[cell], 0);
const isLogo = (p) =>
  lit(p, 0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15) < 0.01 && lit(p, 5, 6) > 0.1 && lit(p, 9, 10) > 0.3;
const isStartScreen = (p) => lit(p, 4) > 0.3 && lit(p, 5, 6) > 1.2 && lit(p, 7) > 0.3 && lit(p, 13, 14) > 0.02;
const isPlay = (p) => lit(p, 0) > 0.02 && lit(p, 0) < 0.5 && lit(p, 4, 7) < 0.1 && lit(p, 5, 6) < 0.3;

async function openGame(browser, errors, viewport = null) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  await countFrames(page);
  await page.evaluateOnNewDocument(fakePad);
  await page.goto(url, { waitUntil: 'load' });
  await waitUntilReady(page);
  return page;
}

// The page has loaded the game and the stored files and asks for a key.
async function waitUntilReady(page) {
  await page.waitForFunction(() => document.getElementById('prompt')?.textContent.includes('press a key'), {
    timeout: 60000,
  });
}

async function startGame(page) {
  await tap(page, 'Enter');
  return waitForPicture(page, isLogo, 15000);
}

// Taps a key until the start screen shows (the logo and the title each skip
// on a press that follows a moment with nothing held).
async function skipToStartScreen(page) {
  const until = Date.now() + 60000;
  while (Date.now() < until) {
    await tap(page, 'Space');
    const picture = await waitForPicture(page, isStartScreen, 1500);
    if (picture) return picture;
  }
  return null;
}

// Space on the start screen until play shows, as a player presses again when
// a press was not taken (the game may still be loading behind the picture).
async function startPlay(page) {
  for (let attempt = 0; attempt < 4; attempt += 1) {
    await tap(page, 'Space');
    const picture = await waitForPicture(page, isPlay, 4000);
    if (picture) return picture;
  }
  return null;
}

async function bestScoreOnFile(page) {
  return page.evaluate(() => {
    try {
      const text = new TextDecoder().decode(FS.readFile('/save/score.ini'));
      const match = /1st=(-?\d+)/.exec(text);
      return match ? Number(match[1]) : null;
    } catch {
      return null;
    }
  });
}

// The bytes behind the page's "save this run" link.
async function savedRunBytes(page) {
  const base64 = await page.evaluate(async () => {
    const link = document.getElementById('save-run');
    if (link.hidden) return null;
    const bytes = new Uint8Array(await (await fetch(link.href)).arrayBuffer());
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text);
  });
  return base64 === null ? null : Buffer.from(base64, 'base64');
}

// The summary line of ferrow --replay FILE --fast in the desktop game.
function playOnDesktop(bytes) {
  const folder = mkdtempSync(join(tmpdir(), 'ferrow-page-run-'));
  try {
    const file = join(folder, 'run.ferrow-replay');
    writeFileSync(file, bytes);
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    return execFileSync('./ferrow', ['--replay', file, '--fast'], { cwd: desktopGame, env }).toString().trim();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

async function storedFilesSettled(page) {
  await page.waitForFunction(() => Module.savedFilesSettled(), { timeout: 10000 });
  // A second look after one more frame, in case a write came with the last one.
  await sleep(200);
  await page.waitForFunction(() => Module.savedFilesSettled(), { timeout: 10000 });
}

// The verdict of a best-scores board (the desktop build's ferrow-board, on a
// free port of 127.0.0.1 with its own database) on a run: its JSON.
async function verifyOnBoard(bytes) {
  const folder = mkdtempSync(join(tmpdir(), 'ferrow-page-board-'));
  const board = spawn(
    join(desktopGame, 'ferrow-board'),
    ['--port', '0', '--db', `sqlite:${join(folder, 'board.sqlite')}`, '--workers', '1'],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  try {
    const port = await new Promise((resolve, reject) => {
      let text = '';
      board.stdout.on('data', (chunk) => {
        text += chunk;
        const found = /127\.0\.0\.1:(\d+)/.exec(text);
        if (found) resolve(Number(found[1]));
      });
      board.on('exit', () => reject(new Error('the board did not start')));
      setTimeout(() => reject(new Error('the board did not start in time')), 20000);
    });
    const base = `http://127.0.0.1:${port}`;
    const sent = await (await fetch(`${base}/api/runs?name=page`, { method: 'POST', body: bytes })).json();
    for (let i = 0; i < 600; i++) {
      const run = await (await fetch(`${base}/api/runs/${sent.id}`)).json();
      if (run.status === 'verified' || run.status === 'rejected') return run;
      await sleep(100);
    }
    return { status: 'not played in a minute' };
  } finally {
    board.kill('SIGKILL');
    rmSync(folder, { recursive: true, force: true });
  }
}

// ---- Phones: the layout, and play by touch alone ----------------------------

const phones = [
  { name: 'portrait', width: 390, height: 844 },
  { name: 'landscape', width: 844, height: 390 },
];
const phoneViewport = (phone) => ({
  width: phone.width,
  height: phone.height,
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
});

// Where the picture is on the page, and every visible control that overlaps it.
async function pictureLayout(page) {
  return page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    const overlapping = [];
    for (const element of document.querySelectorAll('button, a, input, progress, #panel, #notice')) {
      const rect = element.getBoundingClientRect();
      if (rect.width === 0 || rect.height === 0 || getComputedStyle(element).visibility === 'hidden') continue;
      if (
        rect.left < box.right - 0.5 &&
        rect.right > box.left + 0.5 &&
        rect.top < box.bottom - 0.5 &&
        rect.bottom > box.top + 0.5
      ) {
        overlapping.push(element.id || element.tagName.toLowerCase());
      }
    }
    return {
      left: box.left,
      top: box.top,
      right: box.right,
      bottom: box.bottom,
      width: box.width,
      height: box.height,
      overlapping,
    };
  });
}

function layoutProblems(layout, phone) {
  const problems = [];
  if (
    layout.left < -0.5 ||
    layout.top < -0.5 ||
    layout.right > phone.width + 0.5 ||
    layout.bottom > phone.height + 0.5
  ) {
    problems.push(
      `picture at ${layout.left},${layout.top} to ${layout.right},${layout.bottom} ` +
        `in a ${phone.width}x${phone.height} screen`,
    );
  }
  if (Math.abs(layout.width / layout.height - 4 / 3) > 0.01) {
    problems.push(`picture ${layout.width}x${layout.height}, not 4:3`);
  }
  // The largest that fits: it fills the screen's width or its height.
  if (Math.max(layout.width / phone.width, layout.height / phone.height) < 0.97) {
    problems.push(`picture ${layout.width}x${layout.height}, small for the screen`);
  }
  if (layout.overlapping.length > 0) problems.push(`over the picture: ${layout.overlapping.join(', ')}`);
  return problems;
}

// Fingers on the touch screen, through the browser's own touch events.
async function touchScreen(page) {
  const session = await page.target().createCDPSession();
  const fingers = new Map();
  const send = (type) =>
    session.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: [...fingers.entries()].map(([id, at]) => ({ id, x: at.x, y: at.y })),
    });
  return {
    down: async (id, x, y) => {
      fingers.set(id, { x, y });
      await send('touchStart');
    },
    move: async (id, x, y) => {
      fingers.set(id, { x, y });
      await send('touchMove');
    },
    // touchEnd names the fingers lifted.
    up: async (id) => {
      const at = fingers.get(id);
      fingers.delete(id);
      await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [{ id, x: at.x, y: at.y }] });
    },
  };
}

// A point of the picture, given as fractions of it, in the page.
async function pointOnPicture(page, x, y) {
  const box = await pictureLayout(page);
  return { x: box.left + box.width * x, y: box.top + box.height * y };
}

// The sticks' zones outside the picture, where the layout gives them room.
async function stickZones(page) {
  return page.evaluate(() =>
    document.getElementById('stick-zones').hidden
      ? []
      : [...document.querySelectorAll('#stick-zones .zone')].map((zone) => zone.getBoundingClientRect().toJSON()),
  );
}

// Where a thumb goes for a stick: the middle of its zone, or where the
// sticks are the picture's halves, a point in that half.
async function stickPoint(page, side) {
  const zones = await stickZones(page);
  if (zones.length === 2) {
    const zone = zones[side === 'move' ? 0 : 1];
    return { x: zone.left + zone.width * 0.35, y: zone.top + zone.height * 0.6 };
  }
  return pointOnPicture(page, side === 'move' ? 0.2 : 0.8, 0.7);
}

// A tap the game sees (held for two frames of the game, as tap() holds a key).
async function tapPicture(page, fingers, x = 0.5, y = 0.5) {
  const at = await pointOnPicture(page, x, y);
  const framesBefore = await page.evaluate(() => window.framesDrawn);
  await fingers.down(9, at.x, at.y);
  const until = Date.now() + 1000;
  await sleep(120);
  while (Date.now() < until && (await page.evaluate(() => window.framesDrawn)) < framesBefore + 2) {
    await sleep(20);
  }
  await fingers.up(9);
}

// Plays on a phone by touch alone: a tap starts the game and skips to play;
// a finger held on the right half fires, a drag on the left half moves the
// ship, the pause button pauses; then the run is played to its end.
async function playByTouch(browser, phone, errors) {
  const page = await openGame(browser, errors, phoneViewport(phone));
  const name = `touch, ${phone.name} ${phone.width}x${phone.height}`;
  const fingers = await touchScreen(page);
  const before = await pictureLayout(page);
  await tapPicture(page, fingers);
  const logo = await waitForPicture(page, isLogo, 15000);
  check(`${name}: a tap starts the game`, logo !== null);
  const problems = layoutProblems(await pictureLayout(page), phone);
  check(
    `${name}: the picture is the largest 4:3 on the screen, wholly inside it, with nothing over it`,
    problems.length === 0 && layoutProblems(before, phone).length === 0,
    [...layoutProblems(before, phone).map((problem) => `before the start: ${problem}`), ...problems].join('; '),
  );

  // The sticks have room of their own beside the picture (sideways) or
  // below it (upright) on both phones: drawn there, large enough for a thumb,
  // and none of them over the picture.
  const zones = await stickZones(page);
  const picture = await pictureLayout(page);
  const overPicture = zones.filter(
    (zone) =>
      zone.left < picture.right - 0.5 &&
      zone.right > picture.left + 0.5 &&
      zone.top < picture.bottom - 0.5 &&
      zone.bottom > picture.top + 0.5,
  );
  check(
    `${name}: the sticks' touch zones lie beside or below the picture, not over it`,
    zones.length === 2 && overPicture.length === 0 && zones.every((zone) => zone.width >= 100 && zone.height >= 120),
    JSON.stringify({ zones, picture }),
  );

  let start = null;
  for (const until = Date.now() + 60000; start === null && Date.now() < until;) {
    await tapPicture(page, fingers);
    start = await waitForPicture(page, isStartScreen, 1500);
  }
  let play = null;
  for (let attempt = 0; start !== null && play === null && attempt < 4; attempt += 1) {
    await tapPicture(page, fingers);
    play = await waitForPicture(page, isPlay, 4000);
  }
  check(
    `${name}: taps skip to the start screen and start play`,
    start !== null && play !== null,
    `start screen ${start !== null}, play ${play !== null}`,
  );
  await shoot(page, `touch-${phone.name}-play`);

  // A finger held still on the aim stick (its zone, or the right half) fires up, as the up arrow does.
  const aimAt = await stickPoint(page, 'aim');
  const quiet = await countShotPixels(page, 'upper');
  await fingers.down(2, aimAt.x, aimAt.y);
  await sleep(700);
  const firing = await countShotPixels(page, 'upper');
  check(
    `${name}: a finger held on the aim stick fires`,
    firing > quiet + 20,
    `shot-coloured pixels above the ship ${quiet} before, ${firing} while held`,
  );

  // With it still held, a second finger dragged right on the move stick moves
  // the ship right: its shots now rise from the right of the picture.
  const rightBefore = await countShotPixelsIn(page, 0.65, 0, 1, 0.5);
  const moveAt = await stickPoint(page, 'move');
  const box = await pictureLayout(page);
  await fingers.down(1, moveAt.x, moveAt.y);
  for (let step = 1; step <= 5; step += 1) {
    await fingers.move(1, moveAt.x + (box.width * 0.12 * step) / 5, moveAt.y);
    await sleep(30);
  }
  await sleep(900);
  await fingers.up(1);
  await sleep(300);
  const rightAfter = await countShotPixelsIn(page, 0.65, 0, 1, 0.5);
  await shoot(page, `touch-${phone.name}-moved`);
  check(
    `${name}: a drag on the move stick moves the ship while the other finger fires`,
    rightAfter > rightBefore + 50,
    `shot-coloured pixels in the right third above ${rightBefore} before the drag, ${rightAfter} after`,
  );
  await fingers.up(2);

  // The pause button, shown on a touch screen beside the picture.
  const pauseButton = await page.$('#pause-button');
  const pauseShown = pauseButton !== null && (await pauseButton.isVisible());
  if (pauseShown) {
    await pauseButton.tap();
    await sleep(400);
  }
  const paused = pauseShown && !(await moving(page, 600));
  await shoot(page, `touch-${phone.name}-paused`);
  if (pauseShown) {
    await pauseButton.tap();
    await sleep(400);
  }
  check(
    `${name}: the pause button pauses and resumes`,
    paused && (await moving(page, 600)),
    `button shown ${pauseShown}, paused ${paused}`,
  );

  // The run to its end: fire for a while, then let the enemies end it.
  await fingers.down(2, aimAt.x, aimAt.y);
  await sleep(8000);
  await fingers.up(2);
  const gameOver = await waitForPicture(page, isStartScreen, 240000);
  await shoot(page, `touch-${phone.name}-game-over`);
  await storedFilesSettled(page);
  const runBytes = await savedRunBytes(page);
  let line;
  try {
    line = runBytes ? playOnDesktop(runBytes) : 'no run offered';
  } catch (error) {
    line = `${error.message} ${error.stderr ?? ''}`;
  }
  const played = /score=(\d+) lives=(-?\d+)/.exec(line);
  const scores = await page.evaluate(() => new TextDecoder().decode(FS.readFile('/save/score.ini')));
  const onFile = played !== null && new RegExp(`=${played[1]}\\n`).test(scores);
  check(
    `${name}: a run played by touch to its end is scored and plays the same on the desktop`,
    gameOver !== null && played !== null && Number(played[1]) > 0 && played[2] === '-3' && onFile,
    `start screen ${gameOver !== null}, desktop: ${line}, scores on file: ${scores.replace(/\n/g, ' ')}`,
  );
  await page.close();
}

// The frame rate at 1920 x 1080: the game keeps its 60 frames a second (a
// floor with room for a loaded machine; measure.mjs gives the figures).
async function frameRateAt1080p(browser, errors) {
  const page = await openGame(browser, errors, { width: 1920, height: 1080 });
  await startGame(page);
  const start = await skipToStartScreen(page);
  const play = start !== null && (await startPlay(page)) !== null;
  await sleep(1000);
  await page.keyboard.down('ArrowUp');
  const frames0 = await page.evaluate(() => window.framesDrawn);
  const time0 = Date.now();
  await sleep(4000);
  const fps = ((await page.evaluate(() => window.framesDrawn)) - frames0) / ((Date.now() - time0) / 1000);
  await page.keyboard.up('ArrowUp');
  await shoot(page, 'play-1920x1080');
  check(
    'at 1920x1080 the game plays at its own speed (50 frames a second or more)',
    play && fps >= 50,
    `play ${play}, ${fps.toFixed(1)} frames a second`,
  );
  await page.close();
}

// Presses Tab from the picture until the focus comes back to it (or 40
// presses): the controls it reached, the visible ones it never reached, and
// those whose focus showed no ring.
async function tabThroughPage(page) {
  const name = () =>
    page.evaluate(() => {
      const element = document.activeElement;
      const style = getComputedStyle(element);
      const ring = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2;
      return { id: element.id || element.tagName.toLowerCase(), ring };
    });
  await page.evaluate(() => document.getElementById('canvas').focus());
  const reached = [];
  const unringed = [];
  for (let press = 0; press < 40; press += 1) {
    await page.keyboard.press('Tab');
    const now = await name();
    if (now.id === 'canvas') break;
    // Past the last control the focus leaves the page for a press.
    if (now.id === 'body') continue;
    reached.push(now.id);
    if (!now.ring) unringed.push(now.id);
  }
  const shown = await page.evaluate(() =>
    [...document.querySelectorAll('a[href], button, input, select, textarea, [tabindex]')]
      .filter((element) => element.tabIndex >= 0 && !element.disabled && element.checkVisibility())
      .map((element) => element.id || element.tagName.toLowerCase()),
  );
  return { reached, missing: shown.filter((id) => id !== 'canvas' && !reached.includes(id)), unringed };
}

// The game played, its best score kept, runs saved and watched.
async function playAndKeepScores() {
  const profile = makeProfile();
  let browser = await launch(profile);
  try {
    const errors = [];
    let page = await openGame(browser, errors);
    check('the page loads with no error', errors.length === 0, errors.join('; '));

    const logo = await startGame(page);
    check('a key starts the game and the logo shows', logo !== null);
    await sleep(600);
    await shoot(page, 'logo');
    check("the page title is the game window's", (await page.title()) === 'Ferrow ver 1.00', await page.title());

    const start = await skipToStartScreen(page);
    check('keys skip the logo and the title to the start screen', start !== null);
    await shoot(page, 'start-screen');

    const pauseHiddenBefore = await page.$eval('#pause-button', (button) => button.hidden);
    const play = await startPlay(page);
    check('a key on the start screen starts play', play !== null);
    const pauseInPlay = await page.$eval('#pause-button', (button) => !button.hidden && button.textContent.trim());
    check(
      'the Pause button shows once play starts, not before',
      pauseHiddenBefore && pauseInPlay === 'Pause',
      `hidden before play ${pauseHiddenBefore}, in play ${pauseInPlay}`,
    );
    await sleep(500);
    await shoot(page, 'play');

    // Shots while the up arrow is held: above the ship, which starts in the middle.
    const quiet = await countShotPixels(page, 'upper');
    await page.keyboard.down('ArrowUp');
    await sleep(700);
    const firing = await countShotPixels(page, 'upper');
    await shoot(page, 'firing');
    await page.keyboard.up('ArrowUp');
    check(
      'shots appear while an arrow key is held',
      firing > quiet + 20,
      `shot-coloured pixels above the ship ${quiet} before, ${firing} while firing`,
    );

    // The pad's bottom face button fires downward, as on the desktop.
    await plugInPad(page);
    await sleep(1000);
    const padQuiet = await countShotPixels(page, 'lower');
    await setPadButton(page, 0, true);
    await sleep(700);
    const padFiring = await countShotPixels(page, 'lower');
    await setPadButton(page, 0, false);
    check(
      "a pad's bottom face button fires downward",
      padFiring > padQuiet + 20,
      `shot-coloured pixels below the ship ${padQuiet} before, ${padFiring} while held`,
    );

    await tap(page, 'p');
    await sleep(300);
    const pausedStill = !(await moving(page, 600));
    await shoot(page, 'paused');
    check('P pauses play (the picture stands still)', pausedStill);
    await tap(page, 'p');
    await sleep(300);
    check('P again resumes play', await moving(page, 600));

    // The sound stops while the tab is hidden and comes back with it.
    const soundStates = await page.evaluate(async () => {
      const context = Module.SDL2 && Module.SDL2.audioContext;
      if (!context) return 'no audio context';
      const states = [context.state];
      const show = async (hidden) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
        Object.defineProperty(document, 'visibilityState', {
          configurable: true,
          get: () => (hidden ? 'hidden' : 'visible'),
        });
        document.dispatchEvent(new Event('visibilitychange'));
        await new Promise((resolve) => setTimeout(resolve, 300));
        states.push(context.state);
      };
      await show(true);
      await show(false);
      delete document.hidden;
      delete document.visibilityState;
      return states.join(' ');
    });
    check(
      'the sound stops while the tab is hidden and comes back with it',
      soundStates === 'running suspended running',
      soundStates,
    );
    // The hidden tab paused play through the game's own pause: back in the
    // tab the picture stands still and the button reads Resume, which resumes.
    const stillOnReturn = !(await moving(page, 600));
    const labelOnReturn = await page.$eval('#pause-button', (button) => button.textContent.trim());
    await shoot(page, 'paused-after-hidden-tab');
    await page.click('#pause-button');
    await sleep(300);
    const resumed = await moving(page, 600);
    const labelAfter = await page.$eval('#pause-button', (button) => button.textContent.trim());
    check(
      'a hidden tab pauses play; back in the tab the game waits, Resume resumes it',
      stillOnReturn && labelOnReturn === 'Resume' && resumed && labelAfter === 'Pause',
      `still ${stillOnReturn}, button ${labelOnReturn}; after the click moving ${resumed}, button ${labelAfter}`,
    );

    // Lose the run by the game's own rules: fire for a while to score, then
    // stop firing and let the enemies, which home in on the ship, end it.
    const before = await bestScoreOnFile(page);
    const lossStarted = Date.now();
    await page.keyboard.down('ArrowUp');
    await sleep(10000);
    await page.keyboard.up('ArrowUp');
    const gameOver = await waitForPicture(page, isStartScreen, 240000);
    const best = await bestScoreOnFile(page);
    console.log(`     (the run was lost after ${((Date.now() - lossStarted) / 1000).toFixed(0)} s)`);
    check(
      'a lost run returns to the start screen with its score on file',
      gameOver !== null && best !== null && best > 0 && best !== before,
      `start screen ${gameOver !== null}, best before ${before}, after ${best}`,
    );
    await storedFilesSettled(page);

    // The panel tells the run's score and place, to screen readers too, and
    // lists it first among the player's ten best (a new player's first run).
    const told = await page.evaluate(() => {
      const line = document.getElementById('run-ended');
      return {
        text: line.textContent,
        live: line.getAttribute('aria-live') || line.getAttribute('role'),
        first: document.querySelector('#best-scores li')?.textContent,
      };
    });
    const bestText = best === null ? '' : best.toLocaleString('en');
    check(
      "after a game over the panel tells the run's score and place aloud and lists it among the ten best",
      told.text.startsWith(`Game over: ${bestText} points, your 1st best.`) &&
        told.live === 'polite' &&
        told.first === bestText,
      JSON.stringify(told),
    );

    // Tab from the picture reaches every control the panel shows, in turn.
    const tabbing = await tabThroughPage(page);
    check(
      'after a game over Tab reaches every control, "save this run" among them, each with a visible focus ring',
      tabbing.missing.length === 0 && tabbing.reached.includes('save-run') && tabbing.unringed.length === 0,
      `reached ${tabbing.reached.join(' ')}; missing ${tabbing.missing.join(' ')}; no ring ${tabbing.unringed.join(' ')}`,
    );
    await shoot(page, 'game-over-focus');
    await page.evaluate(() => Module.page.focusGame());

    // The run just lost, saved from the page, is the same run on the desktop.
    const runBytes = await savedRunBytes(page);
    await shoot(page, 'save-this-run');
    if (check('the page offers the lost run to save', runBytes !== null && runBytes.length > 0)) {
      let line = '';
      try {
        line = playOnDesktop(runBytes);
      } catch (error) {
        line = `${error.message} ${error.stderr ?? ''}`;
      }
      const played = /score=(\d+) lives=(-?\d+)/.exec(line);
      check(
        'the saved run plays on the desktop game to the score the page recorded',
        played !== null && Number(played[1]) === best && played[2] === '-3',
        `desktop: ${line}; best on file in the page ${best}`,
      );
      let verdict = {};
      try {
        verdict = await verifyOnBoard(runBytes);
      } catch (error) {
        verdict = { status: error.message };
      }
      check(
        'a best-scores board verifies the saved run with the score the page recorded',
        verdict.status === 'verified' && verdict.score === best,
        `board: ${JSON.stringify(verdict)}; best on file in the page ${best}`,
      );
    }

    await page.reload({ waitUntil: 'load' });
    await waitUntilReady(page);
    const afterReload = await bestScoreOnFile(page);
    check(
      'the best score survives a reload',
      best > 0 && afterReload === best,
      `${afterReload} after the reload, ${best} before`,
    );

    await browser.close();
    browser = await launch(profile);
    page = await openGame(browser, errors);
    const afterRestart = await bestScoreOnFile(page);
    check(
      'the best score survives a browser restart',
      best > 0 && afterRestart === best,
      `${afterRestart} after the restart, ${best} before`,
    );

    // Damaged files in the browser's storage: the game plays on and leaves
    // them as they are, as on the desktop (the next game over rewrites the
    // scores; unreadable volumes fall back to their defaults).
    const damaged = { 'score.ini': '1st=4321\n2nd=lost\n', 'config.ini': 'BGM_VOLUME=loud\nSE_VOLUME\n' };
    await page.evaluate(
      (files) =>
        new Promise((resolve, reject) => {
          for (const [name, text] of Object.entries(files)) FS.writeFile(`/save/${name}`, text);
          FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
        }),
      damaged,
    );
    await page.reload({ waitUntil: 'load' });
    await waitUntilReady(page);
    await startGame(page);
    const damagedStart = await skipToStartScreen(page);
    const damagedPlay = damagedStart !== null && (await startPlay(page)) !== null;
    await shoot(page, 'damaged-files');
    const kept = await page.evaluate(
      (files) =>
        Object.entries(files).every(([name, text]) => new TextDecoder().decode(FS.readFile(`/save/${name}`)) === text),
      damaged,
    );
    check(
      'damaged stored files: the game plays on and keeps them as they were',
      damagedPlay && kept,
      `start screen ${damagedStart !== null}, play ${damagedPlay}, files kept ${kept}`,
    );

    // A run given as ?replay=<url>, recorded on the desktop, watched in the page
    // to its end, which the page tells with the run's level and score.
    const watched = await browser.newPage();
    watched.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
    const runBytesFromDesktop = readFileSync(join(replayDir, 'pause-v3.ferrow-replay'));
    const [, level, points] = /level=(\d+) score=(\d+)/.exec(readFileSync(join(replayDir, 'pause-v3.summary'), 'utf8'));
    await watched.setRequestInterception(true);
    watched.on('request', (request) => {
      if (new URL(request.url()).pathname === '/runs/pause.ferrow-replay') {
        request.respond({ status: 200, contentType: 'application/octet-stream', body: runBytesFromDesktop });
      } else {
        request.continue();
      }
    });
    await watched.goto(new URL('?replay=/runs/pause.ferrow-replay', url).href, { waitUntil: 'load' });
    await watched.waitForFunction(() => document.getElementById('prompt')?.textContent.includes('watch the run'), {
      timeout: 60000,
    });
    await tap(watched, 'Enter');
    const shown = await waitForPicture(watched, (picture) => picture.mean > 0, 30000);
    await shoot(watched, 'replay-watched');
    check('a run given as ?replay= shows the game in the picture as it plays', shown !== null);
    const ending = `The run ended at level ${level} with ${points} points.`;
    const ended = await watched
      .waitForFunction(
        (text) => document.getElementById('prompt')?.textContent.includes(text),
        { timeout: 120000 },
        ending,
      )
      .then(
        () => true,
        () => false,
      );
    await shoot(watched, 'replay-ended');
    check(
      'a run given as ?replay= plays in the page to its recorded end',
      ended,
      await watched.evaluate(() => document.getElementById('prompt')?.textContent),
    );
    await watched.close();
    check('no error on the way', errors.length === 0, errors.join('; '));
  } catch (error) {
    check('the run went through', false, error.stack);
  } finally {
    await browser.close();
    removeProfile(profile);
  }
}

const noticeText = (page) =>
  page.evaluate(() => {
    const notice = document.getElementById('notice');
    return notice && !notice.hidden && notice.offsetWidth > 0 ? notice.textContent : null;
  });
const NotKept = 'best scores are not kept in this browser';

// Runs a case in a browser of its own with a new player's storage: a throw
// fails the check named, and the browser and its profile go either way.
async function inOwnBrowser(name, body) {
  const profile = makeProfile();
  const browser = await launch(profile);
  try {
    await body(browser);
  } catch (error) {
    check(name, false, error.stack);
  } finally {
    await browser.close();
    removeProfile(profile);
  }
}

// Started by a click on the picture, as a player with a mouse starts it: the
// logo shows, and the keys are the game's at once (Space skips the logo and
// the title), not the page's until a second click.
async function startByClick() {
  const name = 'a click on the picture starts the game and leaves the keys with it';
  await inOwnBrowser(name, async (browser) => {
    const errors = [];
    const page = await openGame(browser, errors);
    const middle = await page.evaluate(() => {
      const box = document.getElementById('stage').getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    });
    await page.mouse.click(middle.x, middle.y);
    const logo = await waitForPicture(page, isLogo, 15000);
    const focused = await page.evaluate(() => document.activeElement?.id || document.activeElement?.tagName);
    const start = logo !== null ? await skipToStartScreen(page) : null;
    check(
      name,
      logo !== null && focused === 'canvas' && start !== null && errors.length === 0,
      `logo ${logo !== null}, the keys went to ${focused}, start screen ${start !== null}; ${errors.join('; ')}`,
    );
  });
}

// A browser without IndexedDB (some private modes, embedded browsers): the
// game plays from memory and the page says its scores are not kept.
async function playWithoutIndexedDB() {
  const name = 'without IndexedDB the game plays and the page says the scores are not kept';
  await inOwnBrowser(name, async (browser) => {
    const page = await browser.newPage();
    await countFrames(page);
    await page.evaluateOnNewDocument(() => {
      delete window.indexedDB;
    });
    await page.goto(url, { waitUntil: 'load' });
    const gone = await page.evaluate(() => typeof indexedDB === 'undefined');
    await waitUntilReady(page);
    await startGame(page);
    const played = (await skipToStartScreen(page)) !== null && (await startPlay(page)) !== null;
    const notice = await noticeText(page);
    await shoot(page, 'no-indexeddb');
    check(name, gone && played && notice === NotKept, `IndexedDB gone ${gone}, played ${played}, notice ${notice}`);
  });
}

// Storage that refuses the write of a game over's scores, as a full quota or
// a failing IndexedDB does: either the write throws at once, or the browser
// aborts it after it was taken. The page says the scores are not kept, the
// game goes on, and what was stored before stays as it was.
const refusals = {
  throws: () => {
    IDBObjectStore.prototype.put = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  },
  'is aborted': () => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      const request = put.apply(this, args);
      this.transaction.abort();
      return request;
    };
  },
};

async function playWithStorageRefusing(kind) {
  const name = `storage that refuses a write (it ${kind}): the game goes on, the page says so, nothing stored is lost`;
  await inOwnBrowser(name, async (browser) => {
    const stored = '1st=98765\n2nd=400\n3rd=300\n4th=200\n5th=100\n6th=0\n7th=0\n8th=0\n9th=0\n10th=0\n';
    // A first visit makes the player's files; then the best scores on file.
    let page = await browser.newPage();
    await countFrames(page);
    await page.goto(url, { waitUntil: 'load' });
    await waitUntilReady(page);
    await tap(page, 'Enter');
    await page.waitForFunction(
      () => ['key.ini', 'config.ini', 'score.ini'].every((file) => FS.analyzePath(`/save/${file}`).exists),
      { timeout: 60000 },
    );
    await storedFilesSettled(page);
    await page.evaluate(
      (text) =>
        new Promise((resolve, reject) => {
          FS.writeFile('/save/score.ini', text);
          FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
        }),
      stored,
    );
    await page.close();

    page = await browser.newPage();
    await countFrames(page);
    await page.evaluateOnNewDocument(refusals[kind]);
    await page.goto(url, { waitUntil: 'load' });
    await waitUntilReady(page);
    await startGame(page);
    const played = (await skipToStartScreen(page)) !== null && (await startPlay(page)) !== null;
    const noticeInPlay = await noticeText(page);
    const lossStarted = Date.now();
    await page.keyboard.down('ArrowUp');
    await sleep(5000);
    await page.keyboard.up('ArrowUp');
    const gameOver = (await waitForPicture(page, isStartScreen, 360000)) !== null;
    console.log(`     (the run was lost after ${((Date.now() - lossStarted) / 1000).toFixed(0)} s)`);
    await page.waitForFunction(() => Module.savedFilesSettled(), { timeout: 10000 });
    const notice = await noticeText(page);
    await shoot(page, `storage-${kind.replace(' ', '-')}`);
    const inMemory = await page.evaluate(() => new TextDecoder().decode(FS.readFile('/save/score.ini')));
    const playsOn = (await startPlay(page)) !== null;
    await page.close();

    page = await browser.newPage();
    await page.goto(url, { waitUntil: 'load' });
    await waitUntilReady(page);
    const kept = await page.evaluate(() => new TextDecoder().decode(FS.readFile('/save/score.ini')));
    await page.close();
    check(
      name,
      played &&
        noticeInPlay === null &&
        gameOver &&
        notice === NotKept &&
        playsOn &&
        inMemory.startsWith('1st=98765\n') &&
        kept === stored,
      `played ${played}, notice in play ${noticeInPlay}, game over ${gameOver}, notice then ${notice}, ` +
        `plays on ${playsOn}, kept ${JSON.stringify(kept)}`,
    );
  });
}

// The download shown on the progress bar, on a slow line, then the bar gone.
async function watchTheDownload() {
  const name = 'a progress bar shows the download and goes once the game is in';
  await inOwnBrowser(name, async (browser) => {
    const page = await browser.newPage();
    await page.emulateNetworkConditions({ download: 2e6, upload: 2e6, latency: 20 });
    await page.evaluateOnNewDocument(() => {
      window.progressSeen = [];
      window.progressCounts = [];
      const look = () => {
        const bar = document.getElementById('progress');
        if (bar && bar.isConnected && bar.offsetWidth > 0) {
          const last = window.progressSeen[window.progressSeen.length - 1];
          if (last !== bar.value) window.progressSeen.push(bar.value);
          const count = document.getElementById('progress-count');
          if (count) window.progressCounts.push(count.textContent);
        }
        setTimeout(look, 20);
      };
      look();
    });
    const started = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    await waitUntilReady(page);
    const seconds = (Date.now() - started) / 1000;
    const seen = await page.evaluate(() => window.progressSeen);
    const gone = await page.evaluate(() => {
      const bar = document.getElementById('progress');
      return !bar || !bar.isConnected || bar.offsetWidth === 0;
    });
    const between = seen.filter((value) => value > 0 && value < 1);
    const rising = seen.every((value, i) => i === 0 || value >= seen[i - 1]);
    console.log(`     (the page loaded in ${seconds.toFixed(1)} s at 2 MB/s; the bar showed ${seen.length} values)`);
    check(
      name,
      between.length >= 3 && rising && seen[seen.length - 1] === 1 && gone,
      `values seen ${seen.map((value) => value.toFixed(2)).join(' ')}, gone at the end ${gone}`,
    );
    // Beside the bar, how much has come of the download's size, and its share.
    const counts = await page.evaluate(() => window.progressCounts);
    const shares = counts.map((text) => /^([\d.]+) of ([\d.]+) MB \u00b7 (\d+) %$/.exec(text));
    const total = shares.length > 0 && shares[0] ? Number(shares[0][2]) : 0;
    const partway = shares.filter(
      (got) =>
        got &&
        Number(got[3]) > 0 &&
        Number(got[3]) < 100 &&
        Math.abs((Number(got[1]) / total) * 100 - Number(got[3])) < 1 + 6 / total,
    );
    const whole = shares.length > 0 && shares[shares.length - 1]?.[3] === '100';
    check(
      "the bar tells the download's size in MB and its share in %",
      shares.every((got) => got !== null) && total > 1 && partway.length >= 3 && whole,
      `texts seen ${[...new Set(counts)].slice(0, 6).join(' | ')}`,
    );
  });
}

// What the server sends for each file, asked with and without gzip.
function fetchRaw(address, acceptGzip) {
  return new Promise((resolve, reject) => {
    const headers = acceptGzip ? { 'Accept-Encoding': 'gzip, deflate, br' } : {};
    httpGet(address, { headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

async function checkCompression() {
  const files = [
    ['index.wasm', 'application/wasm'],
    ['index.data', 'application/octet-stream'],
    ['index.js', 'text/javascript'],
    ['', 'text/html'],
  ];
  for (const [file, type] of files) {
    const name = `the server sends ${file || 'the page'} gzipped to a browser that takes gzip, as ${type}`;
    try {
      const address = new URL(file, url).href;
      const packed = await fetchRaw(address, true);
      const plain = await fetchRaw(address, false);
      const unpacked = packed.headers['content-encoding'] === 'gzip' ? gunzipSync(packed.body) : null;
      console.log(`     (${file || 'index.html'}: ${plain.body.length} bytes plain, ${packed.body.length} gzipped)`);
      check(
        name,
        unpacked !== null &&
          unpacked.equals(plain.body) &&
          packed.body.length < plain.body.length &&
          packed.headers['content-type'].startsWith(type) &&
          plain.headers['content-type'].startsWith(type) &&
          plain.headers['content-encoding'] === undefined,
        `with gzip: ${packed.headers['content-encoding']} ${packed.headers['content-type']}, ` +
          `without: ${plain.headers['content-encoding']} ${plain.headers['content-type']}`,
      );
    } catch (error) {
      check(name, false, error.message);
    }
  }
}

// A server of the test's own for the page, so the network can really go.
async function servePage(folder = pageDir) {
  const server = spawn('python3', [join(here, '../serve.py'), folder, '0'], {
    env: { ...process.env, FERROW_SERVE_QUIET: '1' },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const address = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (part) => {
      text += part;
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(text);
      if (found) resolve(found[0]);
    });
    server.on('exit', () => reject(new Error('the page server ended')));
  });
  return { address, stop: () => server.kill() };
}

// After one visit the page loads and plays with the network gone, and the
// browser takes it as an app to install.
async function playOffline() {
  const name = 'after one visit the page loads and plays with the network gone';
  await inOwnBrowser(name, async (browser) => {
    if (!pageDir) throw new Error('set FERROW_PAGE_DIR to the page folder');
    let server = await servePage();
    try {
      const page = await browser.newPage();
      await countFrames(page);
      await page.goto(server.address, { waitUntil: 'load' });
      await waitUntilReady(page);
      const kept = await page.evaluate(() =>
        Promise.race([
          navigator.serviceWorker.ready.then(() => true),
          new Promise((resolve) => setTimeout(() => resolve(false), 30000)),
        ]),
      );
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
      const session = await page.createCDPSession();
      const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
      check(
        'the browser can install the page as an app',
        installabilityErrors.length === 0,
        JSON.stringify(installabilityErrors),
      );

      server.stop();
      server = null;
      await page.setOfflineMode(true);
      await page.reload({ waitUntil: 'load' });
      await waitUntilReady(page);
      await startGame(page);
      const played = (await skipToStartScreen(page)) !== null && (await startPlay(page)) !== null;
      await shoot(page, 'offline');
      check(name, kept && played, `worker ready ${kept}, played ${played}`);
    } finally {
      if (server) server.stop();
    }
  });
}

// A new build served after a visit is the one played on the next visit,
// online and then offline, and the older build's cache is gone.
async function playNewBuild() {
  const name = 'a new build is played on the next visit and kept in place of the old one';
  await inOwnBrowser(name, async (browser) => {
    if (!pageDir) throw new Error('set FERROW_PAGE_DIR to the page folder');
    const folder = mkdtempSync(join(tmpdir(), 'ferrow-page-copy-'));
    let server = null;
    try {
      cpSync(pageDir, join(folder, 'page'), { recursive: true });
      cpSync(join(pageDir, 'icons'), join(folder, 'icons'), { recursive: true });
      server = await servePage(join(folder, 'page'));
      const page = await browser.newPage();
      // Marked in the page's head: the game, started behind the prompt, sets
      // the document's title to its window's by then.
      const isNewBuild = () =>
        page.evaluate(() => document.querySelector('meta[name="ferrow-build"]')?.content === 'new');
      await page.goto(server.address, { waitUntil: 'load' });
      await waitUntilReady(page);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 30000 });
      const oldCaches = await page.evaluate(() => caches.keys());

      // The next build: another page, finished as the build finishes it.
      const html = join(folder, 'page', 'index.html');
      writeFileSync(
        html,
        readFileSync(html, 'utf8').replace(
          '<title>Ferrow</title>',
          '<title>Ferrow</title><meta name="ferrow-build" content="new">',
        ),
      );
      execFileSync('python3', [join(here, '../finish_page.py'), join(folder, 'page'), join(folder, 'icons')]);
      await page.reload({ waitUntil: 'load' });
      await waitUntilReady(page);
      const online = await isNewBuild();
      await page
        .waitForFunction(
          (old) => caches.keys().then((names) => names.length === 1 && names[0] !== old[0]),
          { timeout: 30000 },
          oldCaches,
        )
        .catch(() => {});
      const newCaches = await page.evaluate(() => caches.keys());

      server.stop();
      server = null;
      await page.setOfflineMode(true);
      await page.reload({ waitUntil: 'load' });
      await waitUntilReady(page);
      const offline = await isNewBuild();
      check(
        name,
        online && offline && oldCaches.length === 1 && newCaches.length === 1 && newCaches[0] !== oldCaches[0],
        `new build online ${online}, offline ${offline}, caches before ${oldCaches}, after ${newCaches}`,
      );
    } finally {
      if (server) server.stop();
      rmSync(folder, { recursive: true, force: true });
    }
  });
}

// The frame rate at 1080p, then phones upright and sideways played by touch,
// in a browser of their own with storage as a new player's.
async function playOnPhones() {
  const errors = [];
  await inOwnBrowser('phones: the runs went through', async (browser) => {
    await checkPictureScaling(browser, check);
    await frameRateAt1080p(browser, errors);
    for (const phone of phones) await playByTouch(browser, phone, errors);
    check('phones: no error on the way', errors.length === 0, errors.join('; '));
  });
}

// ---- The panel's own controls while the game runs --------------------------

// The loudest sample of the game's sound after the page's gain over a while
// (0 when silent).
async function soundPeak(page, ms = 800) {
  return page.evaluate(async (ms) => {
    const output = Module.page.soundOutput();
    if (!output) return -1;
    const analyser = output.context.createAnalyser();
    analyser.fftSize = 2048;
    output.connect(analyser);
    const samples = new Float32Array(analyser.fftSize);
    let peak = 0;
    for (const until = performance.now() + ms; performance.now() < until;) {
      await new Promise((resolve) => setTimeout(resolve, 40));
      analyser.getFloatTimeDomainData(samples);
      for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
    }
    output.disconnect(analyser);
    return peak;
  }, ms);
}

// Moves a slider with the keyboard to a value (its step is 5).
async function setSlider(page, id, value) {
  await page.focus('#' + id);
  const now = await page.$eval('#' + id, (slider) => Number(slider.value));
  const key = value > now ? 'ArrowRight' : 'ArrowLeft';
  for (let step = 0; step < Math.abs(value - now) / 5; step += 1) await page.keyboard.press(key);
}

const soundSettings = (page) =>
  page.evaluate(() => ({
    music: document.getElementById('music-volume').value,
    effects: document.getElementById('effects-volume').value,
    muted: document.getElementById('mute').getAttribute('aria-pressed'),
    file: new TextDecoder().decode(FS.readFile('/save/config.ini')),
  }));

// Names the board refuses or takes, as the page's field counts them: 1 to 16
// characters as a reader sees them, NFC, no white space around, nothing that
// does not show.
const hostileNames = [
  { typed: '', name: null },
  { typed: ' \t\u3000 ', name: null },
  { typed: '  Ada  ', name: 'Ada' },
  { typed: 'A'.repeat(16), name: 'A'.repeat(16) },
  { typed: 'A'.repeat(17), name: null },
  // Sixteen flags are 32 code points, 64 UTF-16 units: still 16 characters.
  { typed: '\u{1F1EB}\u{1F1F7}'.repeat(16), name: '\u{1F1EB}\u{1F1F7}'.repeat(16) },
  { typed: '\u{1F1EB}\u{1F1F7}'.repeat(17), name: null },
  // A hand with a skin tone is one character of two code points.
  { typed: '\u{1F44B}\u{1F3FD}'.repeat(16), name: '\u{1F44B}\u{1F3FD}'.repeat(16) },
  { typed: '\u{1F44B}\u{1F3FD}'.repeat(17), name: null },
  // A family joined by zero-width joiners holds a format character.
  { typed: '\u{1F468}\u200D\u{1F469}\u200D\u{1F467}', name: null },
  // e and a combining acute: one character, sent in its composed form.
  { typed: 'Jose\u0301', name: 'Jos\u00e9' },
  { typed: 'e\u0301'.repeat(16), name: '\u00e9'.repeat(16) },
  { typed: 'Ada\u0000', name: null },
  { typed: 'Ada\u202Eevil', name: null },
  { typed: 'Ada\u200B', name: null },
  { typed: 'Ada\uFEFF', name: null },
  { typed: 'Ada\u2028Lovelace', name: null },
  { typed: 'A\u2029da', name: null },
  // White space at the ends goes, a paragraph separator among it.
  { typed: 'Ada\u2029', name: 'Ada' },
  { typed: 'Ada\uE000', name: null },
  { typed: 'Ada\uD800', name: null },
  { typed: 'Ada\u0378', name: null },
  { typed: 'Ada\u001B[31m', name: null },
  { typed: '<b>x</b>', name: '<b>x</b>' },
  { typed: '\u05E9\u05DC\u05D5\u05DD', name: '\u05E9\u05DC\u05D5\u05DD' },
];

// In one browser: the panel at 1366 x 768, the sound controls and their
// keeping, the name field in play, and hostile names.
async function playWithThePanelsControls() {
  const profile = makeProfile();
  const browser = await launch(profile, 1366, 768);
  try {
    const errors = [];
    const page = await openGame(browser, errors);
    await startGame(page);
    const start = await skipToStartScreen(page);
    check('panel controls: the game reaches its start screen', start !== null);
    await shoot(page, 'panel-1366x768');
    const panelFits = await page.$eval('#panel', (panel) => panel.scrollHeight <= panel.clientHeight + 1);
    check('at 1366x768 the whole panel shows without scrolling', panelFits);

    // The music plays at the start screen: both volumes at 0 are silence,
    // the music alone at full is heard, muted is silence again.
    await setSlider(page, 'effects-volume', 0);
    await setSlider(page, 'music-volume', 0);
    await sleep(300);
    const silent = await soundPeak(page);
    await setSlider(page, 'music-volume', 100);
    await sleep(300);
    const loud = await soundPeak(page);
    await page.click('#mute');
    await sleep(300);
    const mutedPeak = await soundPeak(page);
    const mutedGain = await page.evaluate(() => Module.page.soundGain());
    const settings = await soundSettings(page);
    check(
      'the volume sliders and the mute button change the sound at once and are written to config.ini',
      silent < 0.0005 &&
        loud > 0.01 &&
        mutedPeak < 0.0005 &&
        mutedGain === 0 &&
        /^BGM_VOLUME=100\nSE_VOLUME=0\nMUTED=1\n$/.test(settings.file),
      `peaks: volumes at 0 ${silent}, music full ${loud}, muted ${mutedPeak}; gain ${mutedGain}; ` +
        `config.ini ${JSON.stringify(settings.file)}`,
    );
    await page.evaluate(() => Module.page.focusGame());
    await page.keyboard.press('m');
    const unmutedByKey = await page.evaluate(() => Module.page.soundGain());
    await page.keyboard.press('m');
    const mutedByKey = await page.evaluate(() => Module.page.soundGain());
    check('M mutes and unmutes', unmutedByKey === 1 && mutedByKey === 0, `gain ${unmutedByKey}, then ${mutedByKey}`);
    await storedFilesSettled(page);
    await page.reload({ waitUntil: 'load' });
    await waitUntilReady(page);
    const reloaded = await soundSettings(page);
    await startGame(page);
    await skipToStartScreen(page);
    const reloadedGain = await page.evaluate(() => Module.page.soundGain());
    check(
      'the volumes and the muted state survive a reload',
      reloaded.music === '100' && reloaded.effects === '0' && reloaded.muted === 'true' && reloadedGain === 0,
      `${JSON.stringify(reloaded)}, gain ${reloadedGain}`,
    );

    // The board's name field takes typing while the game runs (the page is
    // built without a board here, so its form is shown for the check).
    const play = await startPlay(page);
    await page.evaluate(() => {
      document.getElementById('board').hidden = false;
      document.getElementById('board-submit').hidden = false;
    });
    await page.click('#board-name');
    await page.keyboard.type('Wasd Player é', { delay: 30 });
    const typed = await page.$eval('#board-name', (field) => field.value);
    check(
      "a name typed into the board's field while the game runs is the field's",
      play !== null && typed === 'Wasd Player é',
      `play ${play !== null}, field ${JSON.stringify(typed)}`,
    );
    await shoot(page, 'name-typed-in-play');

    // A board's ten rows beside the player's ten best and a game over's line,
    // as board.js and the scores' list write them: the panel at 1366 x 768
    // still shows whole, the help cards folded to their titles.
    await page.evaluate(() => {
      const scores = [31400, 22650, 18200, 12800, 9600, 7400, 5100, 3800, 2200, 900];
      document
        .getElementById('best-scores')
        .replaceChildren(
          ...scores.map((score) => Object.assign(document.createElement('li'), { textContent: String(score) })),
        );
      document.getElementById('run-ended').textContent = 'Game over: 12,800 points, your 4th best.';
      document.getElementById('board-top').replaceChildren(
        ...scores.map((score, place) => {
          const row = document.createElement('li');
          const link = row.appendChild(document.createElement('a'));
          link.href = '#';
          link.append(
            Object.assign(document.createElement('span'), { className: 'score', textContent: String(score) }),
            Object.assign(document.createElement('bdi'), { className: 'name', textContent: 'Player ' + place }),
            Object.assign(document.createElement('span'), { className: 'level', textContent: 'level 9' }),
          );
          return row;
        }),
      );
    });
    await sleep(100);
    const fullPanel = await page.$eval('#panel', (panel) => ({
      fits: panel.scrollHeight <= panel.clientHeight + 1 && panel.scrollWidth <= panel.clientWidth + 1,
      openHelp: panel.querySelectorAll('.help details[open]').length,
    }));
    await shoot(page, 'panel-with-board-1366x768');
    check(
      'at 1366x768 a board and both ten best lists show without scrolling',
      fullPanel.fits && fullPanel.openHelp === 0,
      JSON.stringify(fullPanel),
    );

    const judged = await page.evaluate(
      (names) => names.map(({ typed }) => Module.page.checkBoardName(typed).name ?? null),
      hostileNames,
    );
    const wrong = hostileNames
      .map((entry, index) => ({ ...entry, got: judged[index] }))
      .filter((entry) => entry.got !== entry.name);
    check(
      "hostile names against the page's name field: counted as the board counts them",
      wrong.length === 0,
      wrong.map((entry) => `${JSON.stringify(entry.typed)} gave ${JSON.stringify(entry.got)}`).join('; '),
    );
    const noMaxLength = await page.$eval('#board-name', (field) => !field.hasAttribute('maxlength'));
    check('the name field cuts no character (no maxlength)', noMaxLength);
    check('panel controls: no error on the way', errors.length === 0, errors.join('; '));
  } catch (error) {
    check('panel controls: the run went through', false, error.stack);
  } finally {
    await browser.close();
    removeProfile(profile);
  }
}

// FERROW_BROWSER_CASES=name,name runs only those (all when unset).
const cases = {
  compression: checkCompression,
  progress: watchTheDownload,
  'no-indexeddb': playWithoutIndexedDB,
  offline: playOffline,
  'new-build': playNewBuild,
  play: playAndKeepScores,
  'click-start': startByClick,
  touch: playOnPhones,
  controls: playWithThePanelsControls,
  'refusing-storage': async () => {
    for (const kind of Object.keys(refusals)) await playWithStorageRefusing(kind);
  },
};
const chosen = process.env.FERROW_BROWSER_CASES?.split(',') ?? Object.keys(cases);
for (const name of chosen) {
  if (!cases[name]) {
    console.error(`no case ${name}: ${Object.keys(cases).join(', ')}`);
    process.exit(2);
  }
  await cases[name]();
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
