// The player's files (key.ini, config.ini, score.ini) kept in the browser's
// IndexedDB: the working folder is loaded from it before the game starts and
// stored again whenever the kit says a file changed. Where the browser has no
// IndexedDB, or its storage cannot be read or refuses a write, the game plays
// on from memory and the page says that the best scores are not kept. What is
// already stored is never written over by a session that could not read it.
(function () {
  'use strict';
  if (typeof document === 'undefined') return;
  const SaveFolder = '/save';
  const notice = document.getElementById('notice');
  // The panel's line that says they are kept, shown while they are.
  const keptNote = document.querySelector('.note.kept');

  function showKept(kept) {
    notice.hidden = kept;
    if (keptNote) keptNote.hidden = !kept;
  }

  function sayNotKept(why) {
    if (why) console.warn('Ferrow: ' + why);
    notice.textContent = 'best scores are not kept in this browser';
    showKept(false);
  }

  // No storage for this session: the folder lives in memory only.
  let storage = 'loading';
  function giveUpStorage(why) {
    storage = 'none';
    sayNotKept(why);
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(SaveFolder);
    if (!self.indexedDB) {
      FS.chdir(SaveFolder);
      giveUpStorage('this browser has no IndexedDB: the files are kept in memory only');
      return;
    }
    FS.mount(IDBFS, {}, SaveFolder);
    FS.chdir(SaveFolder);
    addRunDependency('saved-files');
    FS.syncfs(true, function (error) {
      if (error) {
        giveUpStorage('the stored files could not be read (' + describe(error) + ')');
      } else {
        storage = 'kept';
        watchTransactions(IDBFS.dbs[SaveFolder]);
      }
      removeRunDependency('saved-files');
    });
  });

  function describe(error) {
    return (error && (error.message || error.name)) || String(error);
  }

  // One store at a time; a save during a store is stored after it.
  let storing = false;
  let storeAgain = false;
  Module.hooks.storeSavedFiles = function () {
    if (storage !== 'kept') return;
    if (storing) {
      storeAgain = true;
      return;
    }
    storing = true;
    FS.syncfs(false, function (error) {
      storing = false;
      if (!error) showKept(true);
      if (storeAgain) {
        storeAgain = false;
        Module.hooks.storeSavedFiles();
      }
    });
  };
  Module.savedFilesSettled = () => !storing && !storeAgain;

  // emscripten syncs the folder on every fsync as well, and the game waits
  // for that sync; a transaction the browser aborts would never end it and
  // the game would stand still. So every sync in flight ends when one of the
  // folder's transactions fails, and every failed sync shows the line.
  const syncsInFlight = new Set();
  function watchTransactions(database) {
    if (!database) return;
    const syncfs = IDBFS.syncfs;
    IDBFS.syncfs = function (mount, populate, callback) {
      let ended = false;
      const end = (error) => {
        if (ended) return;
        ended = true;
        syncsInFlight.delete(end);
        if (error) sayNotKept('the files could not be stored (' + describe(error) + ')');
        callback(error);
      };
      syncsInFlight.add(end);
      syncfs(mount, populate, end);
    };
    const open = database.transaction.bind(database);
    database.transaction = function (...args) {
      const transaction = open(...args);
      const fail = (event) => {
        const error = transaction.error || event.target.error || new Error('the write was refused');
        for (const end of [...syncsInFlight]) end(error);
      };
      transaction.addEventListener('abort', fail);
      transaction.addEventListener('error', fail);
      return transaction;
    };
  }
})();
