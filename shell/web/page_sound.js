// The game's sound stops while its tab is hidden and comes back with the tab.
// The game itself goes on as the browser lets it (slowly, or not at all).
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  document.addEventListener('visibilitychange', function () {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return;
    const change = document.hidden ? context.suspend() : context.resume();
    change.catch(() => {});
  });
})();
