// The page's layout: the picture and the panel placed in the part of the
// page the player sees, and full screen. The other page files reach the
// layout through Module.page (set here, the first of them).
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  const PictureWidth = 640;
  const PictureHeight = 480;
  const fullscreenButton = document.getElementById('fullscreen');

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
  const browserScalesSharp =
    typeof CSS !== 'undefined' &&
    CSS.supports &&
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

  // On a touch screen with room beside the picture (sideways) or below it
  // (upright), the sticks take that room, drawn there, and leave the picture
  // to the eyes; the picture stays as large as the screen gives it. Where
  // there is no room they are the picture's own halves.
  const zones = document.getElementById('stick-zones');
  const MinZoneWidth = 110;
  const MinZoneHeight = 130;
  const MinPanelHeight = 160;
  let sticksOutside = false;

  function layOutWithSticks(width, height, ratio) {
    const full = largestPicture(width, height, ratio);
    const side = snap((width - full.width) / 2, ratio);
    if (width > height && side >= MinZoneWidth) {
      // Sideways: move on the left, fire on the right, the panel below them.
      pictureBox = { left: side, top: snap((height - full.height) / 2, ratio), width: full.width, height: full.height };
      document.body.classList.add('sticks-beside');
      panel.className = 'below';
      place(panel, 0, height, width, null);
      place(zones.children[0], 0, 0, side, height);
      place(zones.children[1], side + full.width, 0, width - side - full.width, height);
      return full;
    }
    const upright = largestPicture(width, height - MinZoneHeight - MinPanelHeight, ratio);
    if (width <= height && upright.width >= width - 1) {
      // Upright: the sticks in a band under the picture, the panel below it.
      const band = Math.min(Math.round(width * 0.5), height - upright.height - MinPanelHeight);
      pictureBox = {
        left: snap((width - upright.width) / 2, ratio),
        top: 0,
        width: upright.width,
        height: upright.height,
      };
      panel.className = 'below';
      place(zones.children[0], 0, upright.height, width / 2, band);
      place(zones.children[1], width / 2, upright.height, width / 2, band);
      place(panel, 0, upright.height + band, width, height - upright.height - band);
      return upright;
    }
    return null;
  }

  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const { width, height } = viewportSize();
    document.body.classList.remove('sticks-beside');
    const withSticks = document.body.classList.contains('touch') ? layOutWithSticks(width, height, ratio) : null;
    sticksOutside = withSticks !== null;
    zones.hidden = !sticksOutside;
    if (sticksOutside) {
      place(stage, pictureBox.left, pictureBox.top, pictureBox.width, pictureBox.height);
      factor = browserScalesSharp ? 1 : Math.max(1, Math.ceil(withSticks.deviceWidth / PictureWidth));
      return;
    }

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
  Module.hooks.pictureFactor = () => factor;

  // Beside the picture the panel is as tall as the page: when what it shows
  // grows past that (the board's rows, a game over's line), the open help
  // cards fold to their titles rather than the panel scrolling. A card the
  // player opens again stays open.
  function fitPanel() {
    if (panel.className !== 'beside' || panel.scrollHeight <= panel.clientHeight) return;
    for (const card of panel.querySelectorAll('.help details[open]')) card.open = false;
  }
  new MutationObserver(fitPanel).observe(panel, { childList: true, subtree: true, characterData: true });
  window.addEventListener('resize', layOut);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', layOut);
  window.addEventListener('resize', fitPanel);
  layOut();

  Module.hooks.toggleFullscreen = function () {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  };
  fullscreenButton.addEventListener('click', (event) => {
    event.stopPropagation();
    Module.hooks.toggleFullscreen();
  });
  if (!document.fullscreenEnabled) fullscreenButton.hidden = true;
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.querySelector('.label').textContent = document.fullscreenElement
      ? 'Leave full screen'
      : 'Full screen';
  });

  Module.page = {
    layOut,
    pictureBox: () => pictureBox,
    // Whether the touch sticks live outside the picture (#stick-zones).
    sticksOutside: () => sticksOutside,
    // Set by page.js: whether the game has started, and a run watched.
    started: false,
    watching: false,
    // Called once the player's files are loaded, before the game starts.
    whenFilesLoaded: [],
    // The keys go to the game when its picture has the focus.
    focusGame: () => document.getElementById('canvas').focus({ preventScroll: true }),
  };
})();
