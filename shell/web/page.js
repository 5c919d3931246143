// The page around the game: the picture and the panel laid out in the page,
// the first click, tap or key that starts the game (a browser gives sound and
// keys only after one), the touch sticks, full screen, each finished run
// offered to save, and a run given as ?replay=<url> played back. The player's
// files, the download and the sound in a hidden tab have files of their own
// (page_storage.js, page_loading.js, page_sound.js).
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

  // The page's layout: the picture in the largest 4:3 rectangle that fits
  // beside the panel (wide pages) or above it (tall ones), whichever gives
  // the larger picture, in whole device pixels, within the part of the page
  // the player sees. A phone's browser may lay the page out wider than its
  // screen, so the size comes from the viewport, never from innerWidth.
  const stage = document.getElementById('stage');
  const panel = document.getElementById('panel');
  const Gap = 16;
  const PanelMinWidth = 280;
  const PanelMaxWidth = 340;
  // Where the browser enlarges a canvas sharp, the canvas stays 640 x 480 and
  // the browser (on the GPU where it has one) scales it; elsewhere the kit
  // draws the canvas at the next whole factor and the browser shrinks it.
  const browserScalesSharp = typeof CSS !== 'undefined' && CSS.supports &&
    (CSS.supports('image-rendering', 'pixelated') || CSS.supports('image-rendering', 'crisp-edges'));
  let factor = 1;
  let pictureBox = { left: 0, top: 0, width: PictureWidth, height: PictureHeight };

  function viewportSize() {
    const root = document.documentElement;
    let width = root.clientWidth;
    let height = root.clientHeight;
    const view = window.visualViewport;
    if (view && Math.abs(view.scale - 1) < 0.01) {
      width = Math.min(width, Math.floor(view.width));
      height = Math.min(height, Math.floor(view.height));
    }
    return { width, height };
  }

  // The largest 4:3 size within width x height (CSS pixels), whole in device pixels.
  function largestPicture(width, height, ratio) {
    const scale = Math.max(0, Math.min((width * ratio) / PictureWidth, (height * ratio) / PictureHeight));
    const deviceWidth = Math.floor(PictureWidth * scale);
    const deviceHeight = Math.floor(PictureHeight * scale);
    return { width: deviceWidth / ratio, height: deviceHeight / ratio, deviceWidth };
  }

  function place(element, left, top, width, height) {
    element.style.left = left + 'px';
    element.style.top = top + 'px';
    element.style.width = width + 'px';
    element.style.height = height === null ? 'auto' : height + 'px';
  }

  const snap = (value, ratio) => Math.floor(value * ratio) / ratio;

  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const { width, height } = viewportSize();

    // Beside: the panel to the right of the picture, as tall as the page,
    // at least PanelMinWidth wide and given what the picture leaves, up to
    // PanelMaxWidth.
    const beside = largestPicture(width - PanelMinWidth - Gap, height, ratio);
    const sideWidth = Math.min(PanelMaxWidth, Math.max(PanelMinWidth, width - beside.width - Gap));
    // Below: the panel under the picture, as tall as its text needs, up to
    // half the page.
    panel.className = 'below';
    place(panel, 0, 0, width, null);
    const belowPanelHeight = Math.min(panel.scrollHeight, Math.round(height / 2));
    const below = largestPicture(width, height - belowPanelHeight - Gap, ratio);

    let picture;
    if (beside.width >= below.width) {
      picture = beside;
      panel.className = 'beside';
      const left = snap(Math.max(0, (width - picture.width - Gap - sideWidth) / 2), ratio);
      const top = snap((height - picture.height) / 2, ratio);
      pictureBox = { left, top, width: picture.width, height: picture.height };
      place(panel, left + picture.width + Gap, 0, width - (left + picture.width + Gap), height);
    } else {
      picture = below;
      const panelHeight = Math.min(height - picture.height - Gap, panel.scrollHeight);
      const top = snap(Math.max(0, (height - picture.height - Gap - panelHeight) / 2), ratio);
      const left = snap((width - picture.width) / 2, ratio);
      pictureBox = { left, top, width: picture.width, height: picture.height };
      place(panel, 0, top + picture.height + Gap, width, height - (top + picture.height + Gap));
    }
    place(stage, pictureBox.left, pictureBox.top, pictureBox.width, pictureBox.height);
    factor = browserScalesSharp ? 1 : Math.max(1, Math.ceil(picture.deviceWidth / PictureWidth));
  }
  Module.pictureFactor = () => factor;
  window.addEventListener('resize', layOut);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', layOut);
  layOut();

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
  if (!document.fullscreenEnabled) fullscreenButton.hidden = true;
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.querySelector('span').textContent =
      document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });

  // The touch sticks. A finger on the left half of the picture is the move
  // stick, one on the right half the aim stick: the stick's centre is where
  // the finger landed, its deflection the finger's way from there, full at a
  // tenth of the picture's width. The kit reads them as a pad's two sticks
  // (touch_sticks_page.cpp), in its units of 1000 to a full deflection. An
  // aim finger held still fires the way it last aimed (up at first), as a
  // held arrow key does. The pause button is the pad's Start.
  const FullDeflection = 1000;
  const ReachOfPictureWidth = 0.1;
  const MoveDeadZone = 0.12;
  const AimDeadZone = 0.3;
  const pauseButton = document.getElementById('pause-button');
  const stickViews = {
    move: document.querySelector('.stick.move'),
    aim: document.querySelector('.stick.aim'),
  };
  const fingers = { move: null, aim: null };
  let lastAim = { x: 0, y: -1 };
  let touchUsed = false;
  let touchSeen = true;
  let pauseDown = false;
  let pauseSeen = true;

  function showTouchControls() {
    if (document.body.classList.contains('touch')) return;
    document.body.classList.add('touch');
    pauseButton.hidden = false;
    layOut();
  }
  if ((window.matchMedia && window.matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0) {
    showTouchControls();
  }

  const reach = () => Math.max(1, pictureBox.width * ReachOfPictureWidth);

  // The finger's way from where it landed, in full deflections, at most 1 long.
  function deflection(finger) {
    let x = (finger.x - finger.startX) / reach();
    let y = (finger.y - finger.startY) / reach();
    const length = Math.hypot(x, y);
    if (length > 1) {
      x /= length;
      y /= length;
    }
    return { x, y, length: Math.min(length, 1) };
  }

  function drawStick(side) {
    const view = stickViews[side];
    const finger = fingers[side];
    view.classList.toggle('held', finger !== null);
    if (!finger) return;
    const radius = reach();
    const base = view.firstElementChild;
    const knob = view.lastElementChild;
    base.style.width = base.style.height = 2 * radius + 'px';
    base.style.left = finger.startX + 'px';
    base.style.top = finger.startY + 'px';
    const way = deflection(finger);
    knob.style.width = knob.style.height = radius + 'px';
    knob.style.left = finger.startX + way.x * radius + 'px';
    knob.style.top = finger.startY + way.y * radius + 'px';
  }

  function fingerSide(pointerId) {
    if (fingers.move && fingers.move.id === pointerId) return 'move';
    if (fingers.aim && fingers.aim.id === pointerId) return 'aim';
    return null;
  }

  stage.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse' || !started || replayBytes) return;
    showTouchControls();
    const box = stage.getBoundingClientRect();
    const side = event.clientX < box.left + box.width / 2 ? 'move' : 'aim';
    event.preventDefault();
    touchUsed = true;
    touchSeen = false;
    if (fingers[side]) return;
    const x = event.clientX;
    const y = event.clientY;
    fingers[side] = { id: event.pointerId, startX: x, startY: y, x: x, y: y };
    drawStick(side);
  });
  window.addEventListener('pointermove', (event) => {
    const side = fingerSide(event.pointerId);
    if (!side) return;
    fingers[side].x = event.clientX;
    fingers[side].y = event.clientY;
    drawStick(side);
  });
  function liftFinger(event) {
    const side = fingerSide(event.pointerId);
    if (!side) return;
    fingers[side] = null;
    drawStick(side);
  }
  window.addEventListener('pointerup', liftFinger);
  window.addEventListener('pointercancel', liftFinger);

  function pressPause(down) {
    pauseButton.classList.toggle('pressed', down);
    if (down && !pauseDown) pauseSeen = false;
    pauseDown = down;
    if (down) touchUsed = true;
  }
  pauseButton.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    pressPause(true);
  });
  pauseButton.addEventListener('pointerup', () => pressPause(false));
  pauseButton.addEventListener('pointercancel', () => pressPause(false));
  pauseButton.addEventListener('pointerleave', () => pressPause(false));
  // A key or a click on the button (Enter, Space): a press the game sees once.
  pauseButton.addEventListener('click', (event) => {
    if (event.detail === 0) {
      pressPause(true);
      pressPause(false);
    }
    pauseButton.blur();
  });

  // Called by the kit once a frame: fills used, move x and y, aim x and y,
  // and pause at HEAP32[index ...].
  Module.readTouchSticks = function (index, count) {
    const values = [touchUsed ? 1 : 0, 0, 0, 0, 0, pauseDown || !pauseSeen ? 1 : 0];
    pauseSeen = true;
    if (fingers.move) {
      const way = deflection(fingers.move);
      if (way.length >= MoveDeadZone) {
        values[1] = Math.round(way.x * FullDeflection);
        values[2] = Math.round(way.y * FullDeflection);
      }
    }
    if (fingers.aim) {
      const way = deflection(fingers.aim);
      if (way.length >= AimDeadZone) lastAim = { x: way.x / way.length, y: way.y / way.length };
      values[3] = Math.round(lastAim.x * FullDeflection);
      values[4] = Math.round(lastAim.y * FullDeflection);
    }
    for (let i = 0; i < Math.min(count, values.length); ++i) HEAP32[index + i] = values[i];
  };
  // The kit's any-key poll: a finger down, or a tap since the last look.
  Module.touchDown = function () {
    const down = fingers.move !== null || fingers.aim !== null || pauseDown || !touchSeen || !pauseSeen;
    touchSeen = true;
    return down;
  };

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
    // The board's "submit this run", when the page has a board (board.js).
    if (window.ferrowBoard) window.ferrowBoard.offerRun(bytes);
  };
  saveRun.addEventListener('click', () => saveRun.blur());

  // ?replay=<url>: the page watches that run instead of playing.
  const replayUrl = new URLSearchParams(window.location.search).get('replay');
  const ReplayPath = '/tmp/watched.ferrow-replay';
  let replayBytes = null;
  let replayEnding = null;
  Module.print = (text) => {
    console.log(text);
    // The summary line: name=value fields, as replay/format/run_outcome.h writes them.
    const fields = Object.fromEntries(text.split(' ').map((word) => word.split('=')));
    if (/^\d+$/.test(fields.frames) && /^-?\d+$/.test(fields.level) && /^-?\d+$/.test(fields.score))
      replayEnding = 'The run ended at level ' + fields.level + ' with ' + fields.score + ' points.';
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
      becomeReady(document.body.classList.contains('touch') ? 'Tap or press a key to play' : 'Click or press a key to play');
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
    stage.appendChild(prompt);
    const again = replayBytes ? 'Reload the page to watch it again.' : 'Reload the page to play again.';
    prompt.textContent = (replayEnding ? replayEnding + ' ' : 'Goodbye. ') + again;
  };
  stage.addEventListener('pointerdown', start);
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
