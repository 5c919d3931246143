// Measures the web page in headless chromium: download size, the time to the
// first frame, and at each window size the frames per second the page shows,
// the game's speed (its frames per second against the 60 it should make) and
// the browser's CPU on the logo and in play.
// Usage: node measure.mjs URL PAGE_FOLDER [WIDTHxHEIGHT ...]
// (default 1280x960 1920x1080 2560x1440)
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { countFrames, launch, makeProfile, removeProfile, sleep, tap } from './browser.mjs';

const [url, folder, ...sizeArgs] = process.argv.slice(2);
const sizes = (sizeArgs.length > 0 ? sizeArgs : ['1280x960', '1920x1080', '2560x1440']).map((text) => {
  const [width, height] = text.split('x').map(Number);
  return { width, height };
});
const GameFramesPerSecond = 60;

let total = 0;
let totalGzip = 0;
for (const name of readdirSync(folder).sort()) {
  const path = join(folder, name);
  if (!statSync(path).isFile()) continue;
  const bytes = readFileSync(path);
  const gzipped = gzipSync(bytes, { level: 9 }).length;
  total += bytes.length;
  totalGzip += gzipped;
  console.log(`${name.padEnd(12)} ${(bytes.length / 1024).toFixed(0).padStart(6)} KiB, gzipped ${(gzipped / 1024).toFixed(0).padStart(6)} KiB`);
}
console.log(`${'all'.padEnd(12)} ${(total / 1024).toFixed(0).padStart(6)} KiB, gzipped ${(totalGzip / 1024).toFixed(0).padStart(6)} KiB`);

// CPU seconds of every process of the browser, from /proc.
function browserCpuSeconds(rootPid) {
  const ticks = 100;
  let sum = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      const self = Number(entry);
      if (self !== rootPid && !isDescendant(parent, rootPid)) continue;
      sum += (Number(fields[11]) + Number(fields[12])) / ticks;
    } catch {
      // gone meanwhile
    }
  }
  return sum;
}

function isDescendant(pid, rootPid) {
  for (let depth = 0; pid > 1 && depth < 10; ++depth) {
    if (pid === rootPid) return true;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      pid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch {
      return false;
    }
  }
  return false;
}

// Counts the page's animation frames (what the browser shows) beside the
// game's own frames (window.framesDrawn, from countFrames).
async function countShownFrames(page) {
  await page.evaluateOnNewDocument(() => {
    window.framesShown = 0;
    const count = () => {
      window.framesShown += 1;
      requestAnimationFrame(count);
    };
    requestAnimationFrame(count);
  });
}

async function framesOver(page, browserPid, seconds) {
  const read = () => page.evaluate(() => [window.framesDrawn, window.framesShown]);
  const [game0, shown0] = await read();
  const cpu0 = browserCpuSeconds(browserPid);
  const time0 = Date.now();
  await sleep(seconds * 1000);
  const [game1, shown1] = await read();
  const cpu1 = browserCpuSeconds(browserPid);
  const elapsed = (Date.now() - time0) / 1000;
  const gameFps = (game1 - game0) / elapsed;
  return {
    shownFps: (shown1 - shown0) / elapsed,
    gameFps,
    speed: gameFps / GameFramesPerSecond,
    cpu: (cpu1 - cpu0) / elapsed,
  };
}

function line(label, figures) {
  return `${label.padEnd(16)} ${figures.shownFps.toFixed(1).padStart(5)} frames/s shown, ` +
    `game ${figures.gameFps.toFixed(1).padStart(5)} frames/s (speed ${figures.speed.toFixed(2)}), ` +
    `browser CPU ${figures.cpu.toFixed(2)} of a core`;
}

async function measureAt({ width, height }) {
  const profile = makeProfile();
  const browser = await launch(profile, width, height);
  try {
    const browserPid = browser.process().pid;
    const page = await browser.newPage();
    await countFrames(page);
    await countShownFrames(page);
    const loadStart = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(
      () => document.getElementById('prompt')?.textContent.includes('press a key'),
      { timeout: 60000 },
    );
    const ready = Date.now() - loadStart;
    const pressedAt = await page.evaluate(() => performance.now());
    await tap(page, 'Enter');
    await page.waitForFunction(() => window.firstFrameAt !== null, { timeout: 30000 });
    const firstFrame = (await page.evaluate(() => window.firstFrameAt)) - pressedAt;
    const canvasSize = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      return `canvas ${canvas.width}x${canvas.height} shown at ${Math.round(box.width)}x${Math.round(box.height)}`;
    });
    console.log(`\n${width}x${height}: ${canvasSize}; page ready ${ready} ms after loading began, first frame ${firstFrame.toFixed(0)} ms after the key`);

    console.log(line('logo', await framesOver(page, browserPid, 2)));
    for (let i = 0; i < 6; ++i) {
      await tap(page, 'Space');
      await sleep(700);
    }
    await sleep(2000);
    await page.keyboard.down('ArrowUp');
    const firing = await framesOver(page, browserPid, 10);
    await page.keyboard.up('ArrowUp');
    console.log(line('play (firing)', firing));
    console.log(line('play (still)', await framesOver(page, browserPid, 5)));
  } finally {
    await browser.close();
    removeProfile(profile);
  }
}

for (const size of sizes) await measureAt(size);
