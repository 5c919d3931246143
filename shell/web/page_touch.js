// The touch sticks and the pause button. A finger on the left half of the
// picture is the move stick, one on the right half the aim stick: the
// stick's centre is where the finger landed, its deflection the finger's way
// from there, full at a tenth of the picture's width. The kit reads them as a
// pad's two sticks (touch_sticks_page.cpp), in its units of a full
// deflection, and puts the aim and the pause where the player's key.ini
// binds them. An aim finger held still fires the way it last aimed (up at
// first), as a held arrow key does. The pause button is the pad's pause.
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  const stage = document.getElementById('stage');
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
    document.querySelector('.card.touch').open = true;
    document.querySelector('.card.keys').open = false;
    Module.page.layOut();
  }
  if ((window.matchMedia && window.matchMedia('(pointer: coarse)').matches) || navigator.maxTouchPoints > 0) {
    showTouchControls();
  }

  const reach = () => Math.max(1, Module.page.pictureBox().width * ReachOfPictureWidth);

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

  // A finger down for a stick: on the picture's halves, or on the zones
  // beside or below it where the layout gives the sticks room of their own.
  function fingerDown(event, side) {
    if (event.pointerType === 'mouse' || !Module.page.started || Module.page.watching) return;
    event.preventDefault();
    touchUsed = true;
    touchSeen = false;
    if (fingers[side]) return;
    const x = event.clientX;
    const y = event.clientY;
    fingers[side] = { id: event.pointerId, startX: x, startY: y, x: x, y: y };
    drawStick(side);
  }
  stage.addEventListener('pointerdown', (event) => {
    if (event.pointerType !== 'mouse') showTouchControls();
    if (Module.page.sticksOutside()) {
      // The sticks are elsewhere: a tap on the picture is a press the
      // game's any-key poll sees (it starts play and skips screens).
      if (event.pointerType === 'mouse' || !Module.page.started || Module.page.watching) return;
      touchUsed = true;
      touchSeen = false;
      return;
    }
    const box = stage.getBoundingClientRect();
    fingerDown(event, event.clientX < box.left + box.width / 2 ? 'move' : 'aim');
  });
  document.querySelector('#stick-zones .move').addEventListener('pointerdown', (event) => fingerDown(event, 'move'));
  document.querySelector('#stick-zones .aim').addEventListener('pointerdown', (event) => fingerDown(event, 'aim'));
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
    if (event.detail === 0) Module.page.pressPause();
    Module.page.focusGame();
  });
  // The pause as the pause button presses it: the game sees one press
  // (page.js pauses play in a hidden tab with it).
  Module.page.pressPause = () => {
    pressPause(true);
    pressPause(false);
  };

  Module.hooks.readTouchSticks = function (index, count, fullDeflection) {
    const values = [touchUsed ? 1 : 0, 0, 0, 0, 0, pauseDown || !pauseSeen ? 1 : 0];
    pauseSeen = true;
    if (fingers.move) {
      const way = deflection(fingers.move);
      if (way.length >= MoveDeadZone) {
        values[1] = Math.round(way.x * fullDeflection);
        values[2] = Math.round(way.y * fullDeflection);
      }
    }
    if (fingers.aim) {
      const way = deflection(fingers.aim);
      if (way.length >= AimDeadZone) lastAim = { x: way.x / way.length, y: way.y / way.length };
      values[3] = Math.round(lastAim.x * fullDeflection);
      values[4] = Math.round(lastAim.y * fullDeflection);
    }
    for (let i = 0; i < Math.min(count, values.length); ++i) HEAP32[index + i] = values[i];
  };
  Module.hooks.touchDown = function () {
    const down = fingers.move !== null || fingers.aim !== null || pauseDown || !touchSeen || !pauseSeen;
    touchSeen = true;
    return down;
  };
})();
