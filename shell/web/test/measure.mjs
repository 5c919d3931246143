// Measures the web page in headless chromium: download size, the time to the
// first frame, frames per second and the browser's CPU on the start screen
// and in play. Usage: node measure.mjs URL PAGE_FOLDER
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { countFrames, launch, makeProfile, removeProfile, sleep, tap } from './browser.mjs';

const [url, folder] = process.argv.slice(2);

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

async function framesOver(page, browserPid, seconds) {
  const frames0 = await page.evaluate(() => window.framesDrawn);
  const cpu0 = browserCpuSeconds(browserPid);
  const time0 = Date.now();
  await sleep(seconds * 1000);
  const frames1 = await page.evaluate(() => window.framesDrawn);
  const cpu1 = browserCpuSeconds(browserPid);
  const elapsed = (Date.now() - time0) / 1000;
  return { fps: (frames1 - frames0) / elapsed, cpu: (cpu1 - cpu0) / elapsed };
}

const profile = makeProfile();
const browser = await launch(profile);
try {
  const browserPid = browser.process().pid;
  const page = await browser.newPage();
  await countFrames(page);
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
  console.log(`page ready to start ${ready} ms after loading began; first frame ${firstFrame.toFixed(0)} ms after the key`);

  const logo = await framesOver(page, browserPid, 2);
  console.log(`logo: ${logo.fps.toFixed(1)} frames/s, browser CPU ${logo.cpu.toFixed(2)} of a core`);
  for (let i = 0; i < 6; ++i) {
    await tap(page, 'Space');
    await sleep(700);
  }
  await sleep(2000);
  await page.keyboard.down('ArrowUp');
  const play = await framesOver(page, browserPid, 10);
  await page.keyboard.up('ArrowUp');
  console.log(`play (firing): ${play.fps.toFixed(1)} frames/s, browser CPU ${play.cpu.toFixed(2)} of a core`);
  const idle = await framesOver(page, browserPid, 5);
  console.log(`play (still): ${idle.fps.toFixed(1)} frames/s, browser CPU ${idle.cpu.toFixed(2)} of a core`);
} finally {
  await browser.close();
  removeProfile(profile);
}
