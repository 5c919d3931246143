// The download of the game (index.wasm, then index.data) shown on a progress
// bar, and the service worker (sw.js, made by the build) that keeps the page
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

  function showProgress() {
    if (wasmSize + dataSize === 0) return;
    progress.value = (wasmSize * wasmShare + dataSize * dataShare) / (wasmSize + dataSize);
  }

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
