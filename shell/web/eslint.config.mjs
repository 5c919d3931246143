// The page's JavaScript: eslint's recommended rules, with the globals of the
// scripts' own places (the page, its service worker, node, emscripten's
// index.js into which the page's files are put).
import js from '@eslint/js';
import globals from 'globals';

// Names of emscripten's index.js (and board_config.js) the page's files use.
const emscripten = {
  Module: 'writable',
  ENV: 'readonly',
  FS: 'readonly',
  IDBFS: 'readonly',
  HEAP32: 'readonly',
  HEAPU8: 'readonly',
  HEAPU32: 'readonly',
  abort: 'readonly',
  addRunDependency: 'readonly',
  removeRunDependency: 'readonly',
  ferrowBoardUrl: 'readonly',
};

export default [
  { ignores: ['node_modules/', 'test/node_modules/'] },
  js.configs.recommended,
  {
    files: ['*.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser, ...emscripten } },
  },
  { files: ['service_worker.js'], languageOptions: { globals: globals.serviceworker } },
  // Under node the script makes the Module that index.js then fills.
  { files: ['replay_node.js'], languageOptions: { globals: { ...globals.node, Module: 'off' } } },
  {
    files: ['**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser, ...emscripten } },
  },
];
