// The page around the game: the picture fitted to the page, the first click or
// key that starts the game (a browser gives sound and keys only after one),
// full screen, each finished run offered to save, and a run given as
// ?replay=<url> played back. The player's files, the download and the sound
// in a hidden tab have files of their own (page_storage.js, page_loading.js,
// page_sound.js).
// Under node (replay_node.js) there is no page: the game runs as it is told.
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  const PictureWidth = 640;
  const PictureHeight = 480;
  const canvas = document.getElementById('canvas');
  const prompt = document.getElementById('prompt');
  const fullscreenButton = document.getElementById('fullscreen');

  Module.canvas = canvas;
  Module.preRun = Module.preRun || [];
  Module.printErr = (text) => console.warn(text);

  // The largest 4:3 rectangle of the page, centred, in whole device pixels.
  // The kit draws the canvas at the next whole factor of the picture, sharp,
  // and the browser shrinks it smoothly into the rectangle (exactly, at a
  // whole factor): the same rule as the desktop window's.
  let factor = 1;
  function fitPicture() {
    const ratio = window.devicePixelRatio || 1;
    const pageWidth = Math.floor(window.innerWidth * ratio);
    const pageHeight = Math.floor(window.innerHeight * ratio);
    const scale = Math.min(pageWidth / PictureWidth, pageHeight / PictureHeight);
    const width = Math.floor(PictureWidth * scale);
    const height = Math.floor(PictureHeight * scale);
    factor = Math.max(1, Math.ceil(width / PictureWidth));
    canvas.style.width = width / ratio + 'px';
    canvas.style.height = height / ratio + 'px';
    canvas.style.left = Math.floor((pageWidth - width) / 2) / ratio + 'px';
    canvas.style.top = Math.floor((pageHeight - height) / 2) / ratio + 'px';
  }
  Module.pictureFactor = () => factor;
  window.addEventListener('resize', fitPicture);
  document.addEventListener('fullscreenchange', fitPicture);
  fitPicture();

  Module.toggleFullscreen = function () {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  };
  fullscreenButton.addEventListener('click', (event) => {
    event.stopPropagation();
    Module.toggleFullscreen();
    fullscreenButton.blur();
  });

  // Each finished run, offered as a file that ferrow --replay plays.
  const saveRun = document.getElementById('save-run');
  let savedRunUrl = null;
  Module.offerRun = function (bytes) {
    if (savedRunUrl) URL.revokeObjectURL(savedRunUrl);
    savedRunUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\..*$/, '');
    saveRun.href = savedRunUrl;
    saveRun.download = 'ferrow-' + stamp + '.ferrow-replay';
    saveRun.hidden = false;
  };
  saveRun.addEventListener('click', () => saveRun.blur());

  // ?replay=<url>: the page watches that run instead of playing.
  const replayUrl = new URLSearchParams(window.location.search).get('replay');
  const ReplayPath = '/tmp/watched.ferrow-replay';
  let replayBytes = null;
  let replayEnding = null;
  Module.print = (text) => {
    console.log(text);
    const summary = /^frames=(\d+) level=(-?\d+) score=(-?\d+)/.exec(text);
    if (summary) replayEnding = 'The run ended at level ' + summary[2] + ' with ' + summary[3] + ' points.';
  };

  let ready = false;
  let started = false;
  function start() {
    if (!ready || started) return;
    started = true;
    prompt.remove();
    canvas.focus();
    if (replayBytes) {
      FS.writeFile(ReplayPath, replayBytes);
      Module.callMain(['--replay', ReplayPath]);
    } else {
      Module.callMain([]);
    }
  }
  function becomeReady(text) {
    ready = true;
    prompt.textContent = text;
  }
  Module.onRuntimeInitialized = function () {
    if (!replayUrl) {
      becomeReady('Click or press a key to play');
      return;
    }
    prompt.textContent = 'Fetching the run\u2026';
    fetch(replayUrl)
      .then((response) => {
        if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
        return response.arrayBuffer();
      })
      .then((buffer) => {
        replayBytes = new Uint8Array(buffer);
        becomeReady('Click or press a key to watch the run');
      })
      .catch((error) => {
        prompt.textContent = 'The run could not be fetched (' + error.message + ').';
      });
  };
  Module.onExit = function () {
    document.body.appendChild(prompt);
    const again = replayBytes ? 'Reload the page to watch it again.' : 'Reload the page to play again.';
    prompt.textContent = (replayEnding ? replayEnding + ' ' : 'Goodbye. ') + again;
  };
  window.addEventListener('pointerdown', start);
  window.addEventListener('keydown', (event) => {
    if (started || !ready) return;
    event.preventDefault();
    start();
  });
  // A pad's button starts the game too (sound then waits for a click or key).
  function watchPads() {
    if (started) return;
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of pads) {
      if (pad && pad.buttons.some((button) => button.pressed)) start();
    }
    window.requestAnimationFrame(watchPads);
  }
  window.requestAnimationFrame(watchPads);
})();
