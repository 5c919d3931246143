// Every function the game's kit and the page call on each other, listed once.
// The kit calls Module.hooks.NAME (kit/core/browser_page.cpp,
// kit/input/touch_sticks_page.cpp, kit/files/page_storage.cpp,
// kit/window/page_window.cpp); the page's files set them here, and a name not
// listed cannot be set. Under node (replay_node.js) none is set and the kit
// goes on without a page.
//
// The page calls the game through emscripten's own Module.callMain (to start
// it, page.js) and FS (the player's files); it calls nothing else.
Module.hooks = Object.seal({
  // pictureFactor() -> whole number: the factor the kit draws the canvas at
  // (1 where the browser enlarges it sharp). page_layout.js.
  pictureFactor: null,
  // toggleFullscreen(): Alt+Enter in the game. page_layout.js.
  toggleFullscreen: null,
  // readTouchSticks(index, count, fullDeflection): fills HEAP32[index ...]
  // with used, move x and y, aim x and y and pause, the sticks in the kit's
  // units of fullDeflection, once a frame. page_touch.js.
  readTouchSticks: null,
  // touchDown() -> bool: a finger down, or a tap since the last look (the
  // any-key poll). page_touch.js.
  touchDown: null,
  // storeSavedFiles(): the kit changed a file of the player's folder; store
  // it in the browser. page_storage.js.
  storeSavedFiles: null,
  // offerRun(bytes, score): a run just ended with that score; its replay
  // file to offer to save (and to the board). page.js.
  offerRun: null,
  // showPlayState(state): 'start' (the start screen), 'playing' or 'paused'.
  // page.js.
  showPlayState: null,
  // takeSettingsChange() -> bool: whether the page changed config.ini since
  // the last look, asked once a frame; the game then applies it.
  // page_sound.js.
  takeSettingsChange: null,
  // showPicture(pixels, pitch, top, bottom, wholeFactorsOnly) -> bool: each
  // present hands the page the frame (BGRA at HEAPU8[pixels], pitch bytes a
  // row) and the rows [top, bottom) that changed; true where the page showed
  // it (WebGL) so the kit need not draw its canvas. page_picture.js.
  showPicture: null,
  // waitForGo() -> Promise: the game is started before the player's click,
  // and its first frame waits for this, resolved by the click (or a key, a
  // tap, a pad's button). page.js.
  waitForGo: null,
});
