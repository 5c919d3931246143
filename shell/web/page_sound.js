// The sound: the panel's mute button (and the M key) and its music and
// effects sliders. The volumes are the game's own, kept in the player's
// config.ini and applied by the game at once (Module.hooks.takeSettingsChange);
// muting is the page's: the game's sound passes through a gain of the page's
// own on its way to the speakers, 0 while muted, and the muted state is kept
// in config.ini too. The sound also stops while the tab is hidden.
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  const ConfigFile = '/save/config.ini';
  const DefaultVolume = 50;
  const muteButton = document.getElementById('mute');
  const sliders = {
    music: document.getElementById('music-volume'),
    effects: document.getElementById('effects-volume'),
  };
  let muted = false;
  let settingsChanged = false;
  let gain = null;

  const volumeIn = (text, name) => {
    const found = new RegExp('^' + name + '=(\\d+)\\s*$', 'm').exec(text);
    const volume = found ? Number(found[1]) : DefaultVolume;
    return volume <= 100 ? volume : DefaultVolume;
  };

  function showSettings() {
    muteButton.setAttribute('aria-pressed', muted ? 'true' : 'false');
    muteButton.querySelector('.label').textContent = muted ? 'Sound off' : 'Sound on';
    muteButton.classList.toggle('muted', muted);
    for (const slider of Object.values(sliders)) {
      slider.closest('label').querySelector('output').textContent = slider.value + '%';
    }
    if (gain) gain.gain.value = muted ? 0 : 1;
  }

  // config.ini as the game reads it (its two volumes first, by position),
  // with the muted state after them.
  function storeSettings() {
    const text =
      'BGM_VOLUME=' +
      sliders.music.value +
      '\nSE_VOLUME=' +
      sliders.effects.value +
      '\nMUTED=' +
      (muted ? 1 : 0) +
      '\n';
    try {
      FS.writeFile(ConfigFile, text);
    } catch (error) {
      console.warn('Ferrow: the sound settings could not be written: ' + error);
      return;
    }
    settingsChanged = true;
    if (Module.hooks.storeSavedFiles) Module.hooks.storeSavedFiles();
  }

  Module.page.whenFilesLoaded.push(() => {
    let text = '';
    try {
      text = new TextDecoder().decode(FS.readFile(ConfigFile));
    } catch {
      // No file yet: the game writes it with the defaults.
    }
    sliders.music.value = volumeIn(text, 'BGM_VOLUME');
    sliders.effects.value = volumeIn(text, 'SE_VOLUME');
    muted = /^MUTED=1\s*$/m.test(text);
    showSettings();
  });

  function toggleMute() {
    muted = !muted;
    showSettings();
    storeSettings();
  }
  muteButton.addEventListener('click', toggleMute);
  for (const slider of Object.values(sliders)) {
    slider.addEventListener('input', () => {
      showSettings();
      storeSettings();
    });
  }
  // M mutes, wherever the focus is but a text field (the game has no M).
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'm' && event.key !== 'M') return;
    if (event.ctrlKey || event.altKey || event.metaKey || event.repeat) return;
    if (event.target.closest && event.target.closest('input[type=text], input:not([type]), textarea')) return;
    toggleMute();
  });

  // The game's output (SDL's node) led through the page's gain, once it is there.
  function routeThroughGain() {
    const sdl = Module.SDL2;
    const node = sdl && sdl.audio && sdl.audio.scriptProcessorNode;
    if (!node || (gain && gain.context === sdl.audioContext && node.routedThroughPage)) return;
    gain = sdl.audioContext.createGain();
    gain.connect(sdl.audioContext.destination);
    node.disconnect();
    node.connect(gain);
    node.routedThroughPage = true;
    showSettings();
  }

  Module.hooks.takeSettingsChange = function () {
    routeThroughGain();
    const changed = settingsChanged;
    settingsChanged = false;
    return changed;
  };
  // For the browser test: the gain the game's sound passes through.
  Module.page.soundGain = () => (gain ? gain.gain.value : null);
  Module.page.soundOutput = () => gain;

  document.addEventListener('visibilitychange', function () {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context) return;
    const change = document.hidden ? context.suspend() : context.resume();
    change.catch(() => {});
  });
})();
