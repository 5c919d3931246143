// The game started by the first click, tap or key (a browser gives sound
// and keys only after one), each finished run offered to save, the state of
// play shown on the Pause button, and a run given as ?replay=<url> watched.
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  const canvas = document.getElementById('canvas');
  const prompt = document.getElementById('prompt');
  const stage = document.getElementById('stage');

  Module.canvas = canvas;
  Module.preRun = Module.preRun || [];
  // The picture is the game's display: a run watched here (?replay=) plays
  // in it, where the same run played under node has none and goes headless.
  Module.preRun.push(() => {
    ENV.DISPLAY = 'page';
  });
  Module.printErr = (text) => console.warn(text);

  // Each finished run, offered as a file to keep (the desktop game plays it
  // again), told in the panel with its score and place, and handed to the
  // board's "submit this run" when the page has a board (board.js).
  const saveRun = document.getElementById('save-run');
  let savedRunUrl = null;
  Module.hooks.offerRun = function (bytes, score) {
    if (savedRunUrl) URL.revokeObjectURL(savedRunUrl);
    savedRunUrl = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const stamp = new Date().toISOString().replace(/[-:]/g, '').replace(/\..*$/, '');
    saveRun.href = savedRunUrl;
    saveRun.download = 'ferrow-' + stamp + '.ferrow-replay';
    saveRun.hidden = false;
    if (Module.page.showRunEnded) Module.page.showRunEnded(score);
    if (window.ferrowBoard) window.ferrowBoard.offerRun(bytes);
  };
  saveRun.addEventListener('click', () => Module.page.focusGame());

  // The state of play: the Pause button shows in play and reads Resume while
  // paused. A tab hidden in play pauses the game with the pause button's own
  // press, so the run's replay has the pause where the player had it; coming
  // back finds the game paused.
  const pauseButton = document.getElementById('pause-button');
  const pauseLabel = pauseButton.querySelector('span');
  let playState = 'none';
  Module.hooks.showPlayState = function (state) {
    playState = state;
    pauseButton.hidden = Module.page.watching || state === 'start';
    pauseLabel.textContent = state === 'paused' ? 'Resume' : 'Pause';
    pauseButton.setAttribute('aria-pressed', state === 'paused' ? 'true' : 'false');
    document.body.dataset.play = state;
  };
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && playState === 'playing' && !Module.page.watching) Module.page.pressPause();
  });

  // ?replay=<url>: the page watches that run instead of playing.
  const replayUrl = new URLSearchParams(window.location.search).get('replay');
  const ReplayPath = '/tmp/watched.ferrow-replay';
  let replayBytes = null;
  if (replayUrl) {
    Module.page.watching = true;
    document.getElementById('play-instead').hidden = false;
  }
  let replayEnding = null;
  Module.print = (text) => {
    console.log(text);
    // The summary line: name=value fields, as replay/format/run_outcome.h writes them.
    const fields = Object.fromEntries(text.split(' ').map((word) => word.split('=')));
    if (/^\d+$/.test(fields.frames) && /^-?\d+$/.test(fields.level) && /^-?\d+$/.test(fields.score))
      replayEnding = 'The run ended at level ' + fields.level + ' with ' + fields.score + ' points.';
  };

  // The game starts as soon as it is loaded, before the player's click: the
  // kit, its window, the sound and the logo are made ready behind the
  // prompt, and the game's first frame waits for the click (the kit calls
  // waitForGo there). The prompt asks for the click once the game waits.
  let ready = false;
  let go;
  const gone = new Promise((resolve) => {
    go = resolve;
  });
  let readyText = '';
  Module.hooks.waitForGo = function () {
    if (!Module.page.started) becomeReady(readyText);
    return gone;
  };
  function start() {
    if (!ready || Module.page.started) return;
    Module.page.started = true;
    prompt.remove();
    // The picture takes the keys once the starting click or tap has moved
    // the focus where it landed (the prompt, gone by then, so the page's
    // body), or the game would hear no key until the player clicked it again.
    setTimeout(() => Module.page.focusGame(), 0);
    // A context made before the click starts suspended; the click lets it play.
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio && audio.state === 'suspended') audio.resume().catch(() => {});
    go();
  }
  function becomeReady(text) {
    ready = true;
    prompt.textContent = text;
  }
  // Started from a task of its own, so that the page shows what it has
  // first; the prompt keeps its bar until the game waits for the click.
  function startGameBehindPrompt(text, args) {
    readyText = text;
    setTimeout(() => Module.callMain(args), 0);
  }
  Module.onRuntimeInitialized = function () {
    for (const loaded of Module.page.whenFilesLoaded) loaded();
    if (!replayUrl) {
      startGameBehindPrompt(
        document.body.classList.contains('touch') ? 'Tap or press a key to play' : 'Click or press a key to play',
        [],
      );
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
        FS.writeFile(ReplayPath, replayBytes);
        startGameBehindPrompt('Click or press a key to watch the run', ['--replay', ReplayPath]);
      })
      .catch((error) => {
        prompt.textContent = 'The run could not be fetched (' + error.message + ').';
      });
  };
  Module.onExit = function () {
    stage.appendChild(prompt);
    const again = replayBytes ? 'Reload the page to watch it again.' : 'Reload the page to play again.';
    prompt.textContent = (replayEnding ? replayEnding + ' ' : 'Goodbye. ') + again;
    pauseButton.hidden = true;
  };
  stage.addEventListener('pointerdown', start);
  document.getElementById('stick-zones').addEventListener('pointerdown', start);
  // A click on the picture gives it the keys again.
  canvas.addEventListener('pointerdown', () => Module.page.focusGame());
  // Tab leaves the picture for the page's controls: the game never sees it
  // (its keyboard handling would keep the focus on the picture). The
  // picture shows its focus ring only when Tab brought the focus to it.
  for (const type of ['keydown', 'keyup']) {
    window.addEventListener(
      type,
      (event) => {
        if (event.key !== 'Tab') return;
        if (type === 'keyup') canvas.classList.toggle('tabbed', document.activeElement === canvas);
        if (event.target === canvas) event.stopPropagation();
      },
      true,
    );
  }
  canvas.addEventListener('blur', () => canvas.classList.remove('tabbed'));

  // A key starts the game unless it is typed into one of the page's controls.
  window.addEventListener('keydown', (event) => {
    if (
      Module.page.started ||
      !ready ||
      (event.target.closest && event.target.closest('input, button, a, select, textarea'))
    )
      return;
    event.preventDefault();
    start();
  });
  // A pad's button starts the game too (sound then waits for a click or key).
  function watchPads() {
    if (Module.page.started) return;
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (const pad of pads) {
      if (pad && pad.buttons.some((button) => button.pressed)) start();
    }
    window.requestAnimationFrame(watchPads);
  }
  window.requestAnimationFrame(watchPads);
})();
