// The download of the game (index.wasm, then index.data) shown on a progress
// bar with its size and share, "starting…" from the click to the first
// frame, and the service worker (sw.js, made by the build) that keeps the page
// and its files so that it loads again without the network. The build writes
// the two files' sizes onto the bar; without them it only shows that
// something is on its way.
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  const progress = document.getElementById('progress');
  const wasmSize = Number(progress.dataset.wasmBytes) || 0;
  const dataSize = Number(progress.dataset.dataBytes) || 0;
  let wasmShare = 0;
  let dataShare = 0;

  // Beside the bar, what has come of how much, and the share of it.
  const count = document.createElement('span');
  count.id = 'progress-count';
  count.style.cssText = 'display:block;margin-top:8px;font-size:14px;font-variant-numeric:tabular-nums;';
  progress.after(count);
  const megabytes = (bytes) => (bytes / 1048576).toFixed(1);

  function showProgress() {
    const total = wasmSize + dataSize;
    if (total === 0) return;
    const got = wasmSize * wasmShare + dataSize * dataShare;
    progress.value = got / total;
    const text = megabytes(got) + ' of ' + megabytes(total) + ' MB \u00b7 ' + Math.floor((100 * got) / total) + ' %';
    count.textContent = text;
    progress.setAttribute('aria-valuetext', text);
  }
  showProgress();

  // The data arrives through emscripten's file packager, which tells how far
  // it has come in words.
  Module.setStatus = function (text) {
    const got = /\((\d+)\/(\d+)\)/.exec(text);
    if (!got || Number(got[2]) === 0) return;
    dataShare = Math.min(1, Number(got[1]) / Number(got[2]));
    showProgress();
  };

  // The code is fetched here rather than by emscripten, to count its bytes
  // (after decompression, as the size on the bar is).
  Module.instantiateWasm = function (imports, receiveInstance) {
    fetch('index.wasm', { credentials: 'same-origin' })
      .then((response) => {
        if (!response.ok) throw new Error('index.wasm: ' + response.status + ' ' + response.statusText);
        return readCounting(response);
      })
      .then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((result) => receiveInstance(result.instance, result.module))
      .catch((error) => abort('the game could not be loaded: ' + error));
    return {};
  };
  async function readCounting(response) {
    if (!response.body || wasmSize === 0) return response.arrayBuffer();
    const reader = response.body.getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      length += value.length;
      wasmShare = Math.min(1, length / wasmSize);
      showProgress();
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  // Behind the prompt, a still of the game (still.png, made by the build),
  // dimmed under the prompt's words.
  const stillBehind =
    'linear-gradient(rgba(0, 0, 0, 0.55), rgba(0, 0, 0, 0.55)), url("still.png") center / 100% 100% no-repeat #000';
  document.getElementById('prompt').style.background = stillBehind;

  // From the click until the game's first frame, "starting…" in the picture.
  const stage = document.getElementById('stage');
  const prompt = document.getElementById('prompt');
  const starting = document.createElement('div');
  starting.id = 'starting';
  starting.textContent = 'Starting\u2026';
  starting.setAttribute('role', 'status');
  starting.style.cssText =
    'position:absolute;inset:0;display:flex;align-items:center;justify-content:center;' +
    'color:var(--ink-bright);font-size:clamp(16px,2.4vmin,22px);pointer-events:none;';
  const firstPictureShown = () => !window.ferrowPicture || window.ferrowPicture.firstAt !== null;
  new MutationObserver((changes, observer) => {
    if (prompt.isConnected) return;
    observer.disconnect();
    if (firstPictureShown()) return;
    stage.appendChild(starting);
    window.ferrowPicture.onFirst(() => starting.remove());
  }).observe(stage, { childList: true });

  // The worker is registered once the game's files are in, so its copy of
  // them (mostly from the browser's cache) does not slow the first load.
  // Service workers need a secure page: https, or http on this machine.
  let registered = false;
  Module.monitorRunDependencies = function (left) {
    if (left > 0 || registered || !('serviceWorker' in navigator)) return;
    registered = true;
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.warn('Ferrow: the page cannot be kept for offline play: ' + error);
    });
  };
})();
