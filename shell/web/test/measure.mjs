// Measures the web page in headless chromium, beside another build of it (an
// older one, to compare) in the same run: the download size, the time from
// the click to the first frame, and at each window size the frames per second
// the page shows, the game's speed in play and the CPU of all the browser's
// processes while the logo is held and in play.
// Usage: node measure.mjs URL PAGE_FOLDER [--against URL PAGE_FOLDER]
//                         [--trace FOLDER] [WIDTHxHEIGHT ...]
// (default sizes 1366x768 1920x1080 2560x1440). --trace writes a chromium
// trace of the held logo and of play for each page and size into FOLDER.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { countFrames, launch, makeProfile, removeProfile, sleep, tap } from './browser.mjs';

const args = process.argv.slice(2);
const pages = [{ name: 'this page', url: args.shift(), folder: args.shift() }];
let traceFolder = null;
const sizeArgs = [];
while (args.length > 0) {
  const arg = args.shift();
  if (arg === '--against') pages.push({ name: 'other page', url: args.shift(), folder: args.shift() });
  else if (arg === '--trace') traceFolder = args.shift();
  else sizeArgs.push(arg);
}
if (!pages[0].url || !pages[0].folder || pages.some((page) => !page.url || !page.folder)) {
  console.error(
    'usage: node measure.mjs URL PAGE_FOLDER [--against URL PAGE_FOLDER] [--trace FOLDER] [WIDTHxHEIGHT ...]',
  );
  process.exit(2);
}
const sizes = (sizeArgs.length > 0 ? sizeArgs : ['1366x768', '1920x1080', '2560x1440']).map((text) => {
  const [width, height] = text.split('x').map(Number);
  return { width, height };
});
const GameFramesPerSecond = 60;

// What a browser downloads: the page's own files, not the .gz copies a
// server sends in their place (their size is the gzipped figure).
function downloadSize(page) {
  let total = 0;
  let totalGzip = 0;
  console.log(`\n${page.name}: ${page.folder}`);
  for (const name of readdirSync(page.folder).sort()) {
    const path = join(page.folder, name);
    if (name.endsWith('.gz') || !statSync(path).isFile()) continue;
    const bytes = readFileSync(path);
    const gzipped = Math.min(bytes.length, gzipSync(bytes, { level: 9 }).length);
    total += bytes.length;
    totalGzip += gzipped;
    console.log(
      `${name.padEnd(22)} ${(bytes.length / 1024).toFixed(0).padStart(6)} KiB, gzipped ${(gzipped / 1024).toFixed(0).padStart(6)} KiB`,
    );
  }
  console.log(
    `${'all'.padEnd(22)} ${(total / 1024).toFixed(0).padStart(6)} KiB, gzipped ${(totalGzip / 1024).toFixed(0).padStart(6)} KiB`,
  );
}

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

async function framesOver(page, browserPid, seconds, traceName) {
  const read = () => page.evaluate(() => [window.framesDrawn, window.framesShown]);
  if (traceFolder && traceName) await page.tracing.start({ path: join(traceFolder, traceName + '.json') });
  const [game0, shown0] = await read();
  const cpu0 = browserCpuSeconds(browserPid);
  const time0 = Date.now();
  await sleep(seconds * 1000);
  const [game1, shown1] = await read();
  const cpu1 = browserCpuSeconds(browserPid);
  const elapsed = (Date.now() - time0) / 1000;
  if (traceFolder && traceName) await page.tracing.stop();
  const gameFps = (game1 - game0) / elapsed;
  return {
    shownFps: (shown1 - shown0) / elapsed,
    gameFps,
    speed: gameFps / GameFramesPerSecond,
    cpu: (cpu1 - cpu0) / elapsed,
  };
}

// While the logo is held the game shows no new frames on purpose: only what
// the browser shows and its CPU mean anything then.
function heldLine(figures) {
  return (
    `${'logo (held)'.padEnd(16)} ${figures.shownFps.toFixed(1).padStart(5)} frames/s shown, ` +
    `browser CPU ${figures.cpu.toFixed(2)} of a core`
  );
}

function playLine(label, figures) {
  return (
    `${label.padEnd(16)} ${figures.shownFps.toFixed(1).padStart(5)} frames/s shown, ` +
    `game ${figures.gameFps.toFixed(1).padStart(5)} frames/s (speed ${figures.speed.toFixed(2)}), ` +
    `browser CPU ${figures.cpu.toFixed(2)} of a core`
  );
}

async function measurePage(pageInfo, { width, height }) {
  const profile = makeProfile();
  const browser = await launch(profile, width, height);
  const tag = `${pageInfo.name.replace(/ /g, '-')}-${width}x${height}`;
  try {
    const browserPid = browser.process().pid;
    const page = await browser.newPage();
    await countFrames(page);
    await countShownFrames(page);
    const loadStart = Date.now();
    await page.goto(pageInfo.url, { waitUntil: 'load' });
    await page.waitForFunction(
      () => /(click|tap|press a key)/i.test(document.getElementById('prompt')?.textContent || ''),
      { timeout: 60000 },
    );
    const ready = Date.now() - loadStart;
    // The click, as a player gives it: in the middle of the picture.
    const box = await page.evaluate(() => {
      const rect = document.getElementById('stage').getBoundingClientRect();
      return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
    });
    const clickedAt = await page.evaluate(() => performance.now());
    await page.mouse.click(box.x, box.y);
    await page.waitForFunction(() => window.firstFrameAt !== null, { timeout: 30000 });
    const firstFrame = (await page.evaluate(() => window.firstFrameAt)) - clickedAt;
    // The keys go to the picture, as a click on it gives them: a page that
    // lost them to the click that started it would be measured in its title.
    await page.evaluate(() => document.getElementById('canvas').focus());
    const drawing = await page.evaluate(() => {
      const shown = document.getElementById('picture') || document.getElementById('canvas');
      const rect = shown.getBoundingClientRect();
      const how = window.ferrowPicture && window.ferrowPicture.webgl ? 'WebGL' : 'canvas copy';
      return `${how}, canvas ${shown.width}x${shown.height} shown at ${Math.round(rect.width)}x${Math.round(rect.height)} CSS px`;
    });
    const lines = [
      `${pageInfo.name} (${drawing}): ready ${ready} ms after loading began, first frame ${firstFrame.toFixed(0)} ms after the click`,
    ];

    const held = await framesOver(page, browserPid, 1.5, `${tag}-logo`);
    lines.push(heldLine(held));
    for (let i = 0; i < 6; ++i) {
      await tap(page, 'Space');
      await sleep(700);
    }
    await sleep(2000);
    await page.keyboard.down('ArrowUp');
    const firing = await framesOver(page, browserPid, 10, `${tag}-play`);
    await page.keyboard.up('ArrowUp');
    lines.push(playLine('play (firing)', firing));
    const still = await framesOver(page, browserPid, 5);
    lines.push(playLine('play (still)', still));
    return { lines, firstFrame, held: held.cpu, firing: firing.cpu, still: still.cpu };
  } finally {
    await browser.close();
    removeProfile(profile);
  }
}

for (const page of pages) downloadSize(page);
const summary = [];
for (const size of sizes) {
  console.log(`\n${size.width}x${size.height}:`);
  const results = [];
  for (const page of pages) {
    const result = await measurePage(page, size);
    for (const text of result.lines) console.log('  ' + text);
    results.push(result);
  }
  summary.push({ size, results });
}

const cell = (value, digits) => value.toFixed(digits).padStart(7);
console.log('\nbrowser CPU in cores (logo held / play firing / play still), first frame ms after the click:');
for (const { size, results } of summary) {
  const parts = results.map(
    (result, i) =>
      `${pages[i].name}: ${cell(result.held, 2)} ${cell(result.firing, 2)} ${cell(result.still, 2)} ${cell(result.firstFrame, 0)} ms`,
  );
  console.log(`${(size.width + 'x' + size.height).padEnd(10)} ${parts.join('   |   ')}`);
}
