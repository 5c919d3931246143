// The page around the game: the picture fitted to the page, the first click or
// key that starts the game (a browser gives sound and keys only after one),
// full screen, and the player's files kept in the browser's IndexedDB.
(function () {
  'use strict';
  const PictureWidth = 640;
  const PictureHeight = 480;
  const canvas = document.getElementById('canvas');
  const prompt = document.getElementById('prompt');
  const fullscreenButton = document.getElementById('fullscreen');

  Module.canvas = canvas;
  Module.preRun = Module.preRun || [];
  Module.print = (text) => console.log(text);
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

  // The working folder is the player's folder, kept in IndexedDB: loaded
  // before the game starts, stored again whenever the kit says a file changed.
  Module.preRun.push(function () {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    FS.chdir('/save');
    addRunDependency('saved-files');
    FS.syncfs(true, function (error) {
      if (error) console.warn('Ferrow: the stored files could not be read: ' + error);
      removeRunDependency('saved-files');
    });
  });
  let storing = false;
  let storeAgain = false;
  Module.storeSavedFiles = function () {
    if (storing) {
      storeAgain = true;
      return;
    }
    storing = true;
    FS.syncfs(false, function (error) {
      storing = false;
      if (error) console.warn('Ferrow: the files could not be stored: ' + error);
      if (storeAgain) {
        storeAgain = false;
        Module.storeSavedFiles();
      }
    });
  };
  Module.savedFilesSettled = () => !storing && !storeAgain;

  let ready = false;
  let started = false;
  function start() {
    if (!ready || started) return;
    started = true;
    prompt.remove();
    canvas.focus();
    Module.callMain([]);
  }
  Module.onRuntimeInitialized = function () {
    ready = true;
    prompt.textContent = 'Click or press a key to play';
  };
  Module.onExit = function () {
    document.body.appendChild(prompt);
    prompt.textContent = 'Goodbye. Reload the page to play again.';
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
