// Debian's chromium, headless, with a profile folder of its own; the page's
// canvas read back as numbers. Shared by the browser test and the measuring.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

export const Chromium = '/usr/bin/chromium';

// The flags this machine's closed network needs (no background connections).
const flags = [
  '--headless=new',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-background-timer-throttling',
  '--disable-renderer-backgrounding',
  '--disable-backgrounding-occluded-windows',
];

export function makeProfile() {
  return mkdtempSync(join(tmpdir(), 'ferrow-browser-'));
}

export function removeProfile(profile) {
  rmSync(profile, { recursive: true, force: true });
}

export async function launch(profile, width = 1280, height = 960) {
  return puppeteer.launch({
    executablePath: Chromium,
    headless: true,
    userDataDir: profile,
    args: [...flags, `--window-size=${width},${height}`],
    defaultViewport: { width, height },
  });
}

// Counts the frames the game shows in window.framesDrawn (and the time of the
// first in window.firstFrameAt). The page counts them itself where it has
// page_picture.js; an older page's pictures reach the canvas through
// putImageData, counted here. Call before the page is opened.
export async function countFrames(page) {
  await page.evaluateOnNewDocument(() => {
    let drawn = 0;
    let firstAt = null;
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      drawn += 1;
      if (firstAt === null) firstAt = performance.now();
      return put.apply(this, args);
    };
    Object.defineProperty(window, 'framesDrawn', {
      get: () => (window.ferrowPicture ? window.ferrowPicture.frames : drawn),
      configurable: true,
    });
    Object.defineProperty(window, 'firstFrameAt', {
      get: () => (window.ferrowPicture ? window.ferrowPicture.firstAt : firstAt),
      configurable: true,
    });
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A press the game sees: held until the game has shown two more frames (on a
// loaded machine a frame can take longer than a quick tap, and a key pressed
// and released between two looks is never seen down), or for a second where
// the game holds a picture without drawing.
export async function tap(page, key) {
  const framesBefore = await page.evaluate(() => window.framesDrawn);
  await page.keyboard.down(key);
  const until = Date.now() + 1000;
  await sleep(120);
  while (Date.now() < until && (await page.evaluate(() => window.framesDrawn)) < framesBefore + 2) {
    await sleep(20);
  }
  await page.keyboard.up(key);
}

// Brightness figures of the 640 x 480 picture: the mean of the whole, the
// share of lit pixels in each of a 4 x 4 grid of cells, and a checksum that
// changes with any pixel.
export async function readPicture(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const { width, height } = canvas;
    // A canvas the game has not sized yet shows nothing.
    if (width === 0 || height === 0) return { mean: 0, lit: new Array(16).fill(0), checksum: 0 };
    // The 640 x 480 frame: from the game's memory where the page draws it on
    // the GPU (page_picture.js), else from the canvas the kit draws.
    const shown = window.ferrowPicture;
    const data =
      shown && shown.webgl
        ? shown.pixels(0, 0, width, height)
        : canvas.getContext('2d').getImageData(0, 0, width, height).data;
    let sum = 0;
    let checksum = 0;
    const cells = new Array(16).fill(0);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const i = (y * width + x) * 4;
        const light = data[i] + data[i + 1] + data[i + 2];
        sum += light;
        checksum = (checksum * 31 + light + x) >>> 0;
        if (light > 60) cells[Math.floor((y * 4) / height) * 4 + Math.floor((x * 4) / width)] += 1;
      }
    }
    const cellSize = (width / 4) * (height / 4);
    return {
      mean: sum / (3 * width * height),
      lit: cells.map((count) => count / cellSize),
      checksum,
    };
  });
}

// Counts of the pixels of each colour in a rectangle of the picture.
export async function countColours(page, x0, y0, x1, y1, test) {
  return page.evaluate(
    (x0, y0, x1, y1, testSource) => {
      const matches = new Function('r', 'g', 'b', `return (${testSource})(r, g, b);`);
      const canvas = document.getElementById('canvas');
      const shown = window.ferrowPicture;
      const data =
        shown && shown.webgl
          ? shown.pixels(x0, y0, x1 - x0, y1 - y0)
          : canvas.getContext('2d').getImageData(x0, y0, x1 - x0, y1 - y0).data;
      let count = 0;
      for (let i = 0; i < data.length; i += 4) {
        if (matches(data[i], data[i + 1], data[i + 2])) count += 1;
      }
      return count;
    },
    x0,
    y0,
    x1,
    y1,
    test.toString(),
  );
}
