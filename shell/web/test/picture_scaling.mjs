// The page's picture on the GPU (page_picture.js), checked on frames with
// known one-pixel features drawn by the real script into a stage of the size
// the page gives the picture at 1366 x 768 (1024 x 768) and 1920 x 1080
// (1440 x 1080), read back from a screenshot of what the browser shows:
// - which source column (and row) each device pixel shows, and how much of
//   the next, against values worked out by hand for the desktop's scaler
//   (enlarge by the next whole factor, shrink with a linear filter);
// - that every game pixel covers the same width and height on screen, within
//   a fifth of a device pixel (the linear filter's share, summed; plain
//   nearest-neighbour enlargement is off by 0.4 at 1.6 times and 0.75 at
//   2.25 times), and that its plainly shown part varies by at most one
//   device pixel.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
// The page's list of hooks first, which page_picture.js sets its own in.
const pictureScript = ['../page_hooks.js', '../page_picture.js']
  .map((file) => readFileSync(join(here, file), 'utf8'))
  .join('\n');
const Width = 640;
const Height = 480;

// Output pixel -> [source pixel, next source pixel, share of the next], by
// hand. At 1024 (factor 2, enlarged 1280): the centre of output pixel x lies
// at 1.25 x + 0.125 in the enlarged picture; at 1440 (factor 3, enlarged
// 1920) at 4/3 x + 1/6. Its enlarged pixel and the next come from source
// pixels floor(e / factor); where they differ the two are mixed by the
// centre's fraction. At 768 rows (factor 2, 960 enlarged) the centre of row y
// lies at 1.25 y + 0.125 as for 1024; at 1080 rows (factor 3, 1440) at
// 4/3 y + 1/6 as for 1440.
const handWorked = {
  1024: [
    [0, 0, 0],
    [0, 1, 0.375],
    [1, 1, 0],
    [1, 2, 0.875],
    [2, 3, 0.125],
    [3, 3, 0],
    [3, 4, 0.625],
    [4, 4, 0],
    [5, 5, 0],
    [5, 6, 0.375],
  ],
  1440: [
    [0, 0, 0],
    [0, 0, 0],
    [0, 1, 0.8333],
    [1, 1, 0],
    [1, 2, 0.5],
    [2, 2, 0],
    [2, 3, 0.1667],
    [3, 3, 0],
    [3, 3, 0],
    [4, 4, 0],
  ],
};
handWorked[768] = handWorked[1024];
handWorked[1080] = handWorked[1440];
const Tolerance = 0.04;

// A stage of the given size with the page's picture script, fed frames here.
async function openPictureStage(page, width, height) {
  await page.setViewport({ width: width + 40, height: height + 40, deviceScaleFactor: 1 });
  await page.setContent(`<!doctype html><body style="margin:0;background:#808">
    <div id="stage" style="position:absolute;left:16px;top:8px;width:${width}px;height:${height}px">
    <canvas id="canvas" width="640" height="480" style="width:100%;height:100%"></canvas></div></body>`);
  await page.evaluate(
    (width, height) => {
      // Headless chromium renders WebGL in software, where the page keeps to
      // the canvas copy unless told otherwise.
      window.Module = { pictureOnAnyRenderer: true };
      window.HEAPU8 = new Uint8Array(width * height * 4);
    },
    Width,
    Height,
  );
  await page.addScriptTag({ content: pictureScript });
  return page.evaluate(() => window.ferrowPicture.webgl);
}

// Shows a frame whose pixel (x, y) has colour colourAt(x, y) = [r, g, b]
// (given as source text) and reads back one line of the shown picture: along
// the middle row (axis 'x') or the middle column (axis 'y'), 0 to 1 a channel.
async function showAndRead(page, colourSource, axis) {
  const line = await page.evaluate(
    async (colourSource, axis, width, height) => {
      const colourAt = new Function('x', 'y', `return (${colourSource})(x, y);`);
      for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
          const [r, g, b] = colourAt(x, y);
          const i = (y * width + x) * 4;
          HEAPU8[i] = b;
          HEAPU8[i + 1] = g;
          HEAPU8[i + 2] = r;
          HEAPU8[i + 3] = 255;
        }
      }
      Module.hooks.showPicture(0, width * 4, 0, height, 0);
      await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
      const box = document.getElementById('stage').getBoundingClientRect();
      return { left: box.left, top: box.top, width: box.width, height: box.height };
    },
    colourSource,
    axis,
    Width,
    Height,
  );
  const shot = await page.screenshot({
    encoding: 'base64',
    clip: { x: line.left, y: line.top, width: line.width, height: line.height },
  });
  return page.evaluate(
    async (shot, axis) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + shot;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const { data } =
        axis === 'x'
          ? context.getImageData(0, Math.floor(image.height / 2), image.width, 1)
          : context.getImageData(Math.floor(image.width / 2), 0, 1, image.height);
      const out = [];
      for (let i = 0; i < data.length; i += 4) out.push([data[i] / 255, data[i + 1] / 255, data[i + 2] / 255]);
      return out;
    },
    shot,
    axis,
  );
}

// Channel s % 3 lit on source pixel s along the axis: each output pixel's
// three channels then tell which source pixels it shows and how much.
const threeChannels = {
  x: '(x, y) => [x % 3 === 0 ? 255 : 0, x % 3 === 1 ? 255 : 0, x % 3 === 2 ? 255 : 0]',
  y: '(x, y) => [y % 3 === 0 ? 255 : 0, y % 3 === 1 ? 255 : 0, y % 3 === 2 ? 255 : 0]',
};
// Even source pixels red, odd ones green.
const alternating = {
  x: '(x, y) => (x % 2 === 0 ? [255, 0, 0] : [0, 255, 0])',
  y: '(x, y) => (y % 2 === 0 ? [255, 0, 0] : [0, 255, 0])',
};

function tableProblems(line, table) {
  const problems = [];
  table.forEach(([first, second, weight], at) => {
    const expected = [0, 0, 0];
    expected[first % 3] += 1 - weight;
    expected[second % 3] += weight;
    const seen = line[at];
    if (expected.some((value, channel) => Math.abs(value - seen[channel]) > Tolerance)) {
      problems.push(
        `pixel ${at} shows ${seen.map((v) => v.toFixed(2)).join(',')}, not ${expected.map((v) => v.toFixed(2)).join(',')}`,
      );
    }
  });
  return problems;
}

// The area each source pixel covers on screen (its share summed over the
// output pixels, each output pixel's red share given to the even source pixel
// nearest its place), and the lengths of the runs each colour shows plainly.
function evenness(line, sourceSize) {
  const size = line.length;
  const area = new Array(sourceSize).fill(0);
  line.forEach(([red, green], x) => {
    const place = ((x + 0.5) * sourceSize) / size - 0.5;
    const even = Math.min(sourceSize - 2, Math.max(0, 2 * Math.round(place / 2)));
    const odd = Math.min(sourceSize - 1, Math.max(1, 2 * Math.round((place - 1) / 2) + 1));
    area[even] += red;
    area[odd] += green;
  });
  const expected = size / sourceSize;
  // The first and last pixels lie at the picture's edges.
  const inner = area.slice(1, -1);
  const worstArea = Math.max(...inner.map((value) => Math.abs(value - expected)));
  const runs = [];
  let run = 0;
  let colour = null;
  for (const [red, green] of line) {
    const now = red >= green ? 'red' : 'green';
    if (now === colour) {
      run += 1;
    } else {
      if (colour !== null) runs.push(run);
      colour = now;
      run = 1;
    }
  }
  runs.push(run);
  const innerRuns = runs.slice(1, -1);
  return { worstArea, expected, runSpread: Math.max(...innerRuns) - Math.min(...innerRuns), runs: runs.length };
}

export async function checkPictureScaling(browser, check) {
  const page = await browser.newPage();
  try {
    for (const [width, height] of [
      [1024, 768],
      [1440, 1080],
    ]) {
      const webgl = await openPictureStage(page, width, height);
      check(`the picture at ${width}x${height} is drawn through WebGL`, webgl);
      if (!webgl) continue;
      for (const axis of ['x', 'y']) {
        const size = axis === 'x' ? width : height;
        const sourceSize = axis === 'x' ? Width : Height;
        const name = axis === 'x' ? 'column' : 'row';
        const table = tableProblems(await showAndRead(page, threeChannels[axis], axis), handWorked[size]);
        check(
          `at ${width}x${height} each device ${name} shows the source ${name}s worked out by hand`,
          table.length === 0,
          table.join('; '),
        );
        const even = evenness(await showAndRead(page, alternating[axis], axis), sourceSize);
        check(
          `at ${width}x${height} every game pixel's ${axis === 'x' ? 'width' : 'height'} is the same ` +
            `(${even.expected.toFixed(3)} device pixels) and its plain part varies by at most one`,
          even.worstArea <= 0.2 && even.runSpread <= 1 && even.runs === sourceSize,
          `worst area off by ${even.worstArea.toFixed(3)}, plain runs spread ${even.runSpread}, ${even.runs} runs`,
        );
      }
    }
  } finally {
    await page.close();
  }
}
