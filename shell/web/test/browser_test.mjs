// Plays the web page in Debian's chromium the way a player would: loads it,
// starts the game with a key, skips the logo and the title, plays, fires,
// pauses, loses a run, and checks that the best score is still there after a
// reload and after the browser is started again on the same profile.
// Usage: node browser_test.mjs URL [screenshot folder]
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';

import {
  countColours, launch, makeProfile, readPicture, removeProfile, sleep,
} from './browser.mjs';

const [url, shotsDir] = process.argv.slice(2);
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
  let picture = null;
  while (Date.now() < until) {
    picture = await readPicture(page);
    if (predicate(picture)) return picture;
    await sleep(100);
  }
  return null;
}

const countShotPixels = (page) =>
  countColours(page, 0, 0, 640, 480, (r, g, b) => r > 200 && g > 140 && b < 150 && r - b > 100);

async function shoot(page, name) {
  if (shotsDir) await page.screenshot({ path: join(shotsDir, `${name}.png`) });
}

async function tap(page, key, holdMs = 120) {
  await page.keyboard.down(key);
  await sleep(holdMs);
  await page.keyboard.up(key);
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
// row by row): the heads-up text sits in the top-left cell during play only;
// the start screen's title fills the upper middle and its prompt the lower
// middle.
const litAt = (picture, cell) => picture.lit[cell];
const isLogo = (p) => p.mean > 8 && litAt(p, 5) + litAt(p, 6) > 0.05;
const isPlay = (p) => litAt(p, 0) > 0.02 && litAt(p, 0) < 0.5;
const isStartScreen = (p) =>
  !isPlay(p) && litAt(p, 1) + litAt(p, 2) > 0.3 && litAt(p, 13) + litAt(p, 14) > 0.02;

async function openGame(browser, errors) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('requestfailed', (request) => errors.push(`request failed: ${request.url()}`));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(
    () => document.getElementById('prompt')?.textContent.includes('press a key'),
    { timeout: 60000 },
  );
  return page;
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

async function bestScoreOnFile(page) {
  return page.evaluate(() => {
    try {
      const text = new TextDecoder().decode(FS.readFile('/save/score.ini'));
      const match = /1st=(-?\d+)/.exec(text);
      return match ? Number(match[1]) : null;
    } catch (error) {
      return null;
    }
  });
}

async function storedFilesSettled(page) {
  await page.waitForFunction(() => Module.savedFilesSettled(), { timeout: 10000 });
  // A second look after one more frame, in case a write came with the last one.
  await sleep(200);
  await page.waitForFunction(() => Module.savedFilesSettled(), { timeout: 10000 });
}

const profile = makeProfile();
let browser = await launch(profile);
try {
  const errors = [];
  let page = await openGame(browser, errors);
  check('the page loads with no error', errors.length === 0, errors.join('; '));
  check('the page title is the window title', (await page.title()).startsWith('Ferrow'),
        await page.title());

  const logo = await startGame(page);
  check('a key starts the game and the logo shows', logo !== null);
  await sleep(600);
  await shoot(page, 'logo');
  check('the page title is the game window\'s', (await page.title()) === 'Ferrow ver 1.00',
        await page.title());

  const start = await skipToStartScreen(page);
  check('keys skip the logo and the title to the start screen', start !== null);
  await shoot(page, 'start-screen');

  await tap(page, 'Space');
  const play = await waitForPicture(page, isPlay, 10000);
  check('a key on the start screen starts play', play !== null);
  await sleep(500);
  await shoot(page, 'play');

  // Shots: hot yellow streaks while the arrow is held (the ship is cyan, the
  // enemies grey).
  const quiet = await countShotPixels(page);
  await page.keyboard.down('ArrowUp');
  await sleep(700);
  const firing = await countShotPixels(page);
  await shoot(page, 'firing');
  await page.keyboard.up('ArrowUp');
  check('shots appear while an arrow key is held', firing > quiet + 20,
        `shot-coloured pixels ${quiet} before, ${firing} while firing`);

  await tap(page, 'p');
  await sleep(300);
  const pausedStill = !(await moving(page, 600));
  await shoot(page, 'paused');
  check('P pauses play (the picture stands still)', pausedStill);
  await tap(page, 'p');
  await sleep(300);
  check('P again resumes play', await moving(page, 600));

  // Lose the run: keep firing while the enemies come; the ship has four lives.
  const before = await bestScoreOnFile(page);
  await page.keyboard.down('ArrowUp');
  const gameOver = await waitForPicture(page, isStartScreen, 240000);
  await page.keyboard.up('ArrowUp');
  const best = await bestScoreOnFile(page);
  check('a lost run returns to the start screen with its score on file',
        gameOver !== null && best !== null && best > 0 && best !== before,
        `best before ${before}, after ${best}`);
  await storedFilesSettled(page);

  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(
    () => document.getElementById('prompt')?.textContent.includes('press a key'),
    { timeout: 60000 },
  );
  const afterReload = await bestScoreOnFile(page);
  check('the best score survives a reload', afterReload === best,
        `${afterReload} after the reload, ${best} before`);

  await browser.close();
  browser = await launch(profile);
  page = await openGame(browser, errors);
  const afterRestart = await bestScoreOnFile(page);
  check('the best score survives a browser restart', afterRestart === best,
        `${afterRestart} after the restart, ${best} before`);
  check('no error on the way', errors.length === 0, errors.join('; '));
} catch (error) {
  check('the run went through', false, error.stack);
} finally {
  await browser.close();
  removeProfile(profile);
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
