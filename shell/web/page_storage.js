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

  function sayNotKept(why) {
    if (why) console.warn('Ferrow: ' + why);
    notice.textContent = 'best scores are not kept in this browser';
    notice.hidden = false;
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

  // One store at a time; a save during a store is stored after it. A store
  // ends once, whichever of emscripten's callback and the browser's own
  // transaction events tells first (a transaction the browser aborts, say
  // over its quota, never reaches emscripten's callback).
  let storing = false;
  let storeAgain = false;
  let endStore = null;
  Module.storeSavedFiles = function () {
    if (storage !== 'kept') return;
    if (storing) {
      storeAgain = true;
      return;
    }
    storing = true;
    let ended = false;
    endStore = function (error) {
      if (ended) return;
      ended = true;
      endStore = null;
      storing = false;
      if (error) {
        sayNotKept('the files could not be stored (' + describe(error) + ')');
      } else {
        notice.hidden = true;
      }
      if (storeAgain) {
        storeAgain = false;
        Module.storeSavedFiles();
      }
    };
    FS.syncfs(false, endStore);
  };
  Module.savedFilesSettled = () => !storing && !storeAgain;

  function watchTransactions(database) {
    if (!database) return;
    const open = database.transaction.bind(database);
    database.transaction = function (...args) {
      const transaction = open(...args);
      const fail = (event) => {
        if (endStore) endStore(transaction.error || event.target.error || new Error('the write was refused'));
      };
      transaction.addEventListener('abort', fail);
      transaction.addEventListener('error', fail);
      return transaction;
    };
  }
})();
