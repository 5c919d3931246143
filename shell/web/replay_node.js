// Plays a replay in the page's own game, the index.js and index.wasm that the
// page loads, under node instead of a browser: headless and as fast as it
// goes. It prints what ferrow --replay FILE --fast prints, and ends with its
// exit code.
//
//   node replay_node.js PAGE_FOLDER REPLAY [--snapshots FRAMES FOLDER]
//
// --snapshots saves the pictures of the frames numbered in FRAMES (1,200,...)
// as FOLDER/frame-NNNNNN.png, as the desktop game's option of that name does.
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

function usage() {
  process.stderr.write('usage: node replay_node.js PAGE_FOLDER REPLAY [--snapshots FRAMES FOLDER]\n');
  process.exit(2);
}

const [pageFolder, replayPath, ...rest] = process.argv.slice(2);
if (!pageFolder || !replayPath) usage();
let snapshotFrames = null;
let snapshotFolder = null;
if (rest.length > 0) {
  if (rest.length !== 3 || rest[0] !== '--snapshots') usage();
  [, snapshotFrames, snapshotFolder] = rest;
}

let replayBytes;
try {
  replayBytes = fs.readFileSync(replayPath);
} catch (error) {
  process.stderr.write('ferrow: cannot read the replay file ' + replayPath + ': ' + error.message + '\n');
  process.exit(1);
}

// Inside the game's file system: the replay, and the folder for snapshots.
const GameReplayPath = '/tmp/run.ferrow-replay';
const GameSnapshotFolder = '/tmp/snapshots';
const gameArguments = ['--replay', GameReplayPath, '--fast'];
if (snapshotFrames) gameArguments.push('--snapshots', snapshotFrames, GameSnapshotFolder);

function copySnapshotsOut(FS) {
  fs.mkdirSync(snapshotFolder, { recursive: true });
  for (const name of FS.readdir(GameSnapshotFolder)) {
    if (!name.endsWith('.png')) continue;
    fs.writeFileSync(path.join(snapshotFolder, name), FS.readFile(GameSnapshotFolder + '/' + name));
  }
}

const Module = {
  noInitialRun: true,
  locateFile: (name) => path.join(pageFolder, name),
  // Read here: the script would fetch it as a page does.
  wasmBinary: fs.readFileSync(path.join(pageFolder, 'index.wasm')),
  print: (text) => process.stdout.write(text + '\n'),
  printErr: (text) => process.stderr.write(text + '\n'),
  preRun: [
    () => {
      Module.FS.writeFile(GameReplayPath, replayBytes);
      if (snapshotFolder) Module.FS.mkdir(GameSnapshotFolder);
      // The player's folder, as the page has it; nothing in it is kept.
      Module.FS.mkdir('/save');
      Module.FS.chdir('/save');
    },
  ],
  // Runs before node ends the process with the game's exit code.
  onExit: () => {
    if (snapshotFolder) copySnapshotsOut(Module.FS);
  },
  onRuntimeInitialized: () => Module.callMain(gameArguments),
};

// index.js is a script for a page: it expects Module, require and __dirname
// where a script of its own would find them.
globalThis.Module = Module;
globalThis.require = require;
globalThis.__dirname = path.resolve(pageFolder);
globalThis.__filename = path.join(globalThis.__dirname, 'index.js');
// No pads here: SDL asks the browser's navigator for them.
if (typeof globalThis.navigator === 'undefined') globalThis.navigator = {};
const script = path.join(pageFolder, 'index.js');
vm.runInThisContext(fs.readFileSync(script, 'utf8'), { filename: script });
