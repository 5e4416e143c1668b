// Runs inside the program's module, before main: the working directory, where
// the record files live, is a file system in the page's memory that is kept
// in the browser's IndexedDB. The program loads what is stored whenever it
// takes the records' lock, and stores what it changed under that lock
// (src/records/web_files.cpp, web/records_lock.js).
//
// Where the browser keeps nothing (a private window, storage blocked), the
// records last as long as the page: the page says so once, and the storage is
// not tried again.

const RECORDS_DIRECTORY = '/records';

// What the directory holds, as names, sizes and times of change: when this is
// unchanged, so is everything in it.
function recordsState() {
  return FS.readdir(RECORDS_DIRECTORY)
    .filter((name) => name !== '.' && name !== '..')
    .sort()
    .map((name) => {
      const stat = FS.stat(RECORDS_DIRECTORY + '/' + name);
      return name + '\0' + stat.size + '\0' + stat.mtime.getTime();
    })
    .join('\0');
}

let storageWorks = true;
let storedState = null; // the directory as the browser holds it

// The first failure of the browser's storage is the last try.
function storageFailed(what, error) {
  storageWorks = false;
  console.warn(`the records cannot be ${what}; they last only as long as this page:`, error);
  if (Module.yunjieConsole && Module.yunjieConsole.recordsNotKept) Module.yunjieConsole.recordsNotKept();
}

// One IndexedDB transaction between the directory and the browser: loading
// (populate) makes the directory what is stored, storing makes the stored
// files the directory's. Resolves to 1 when done, 0 when the storage fails.
function sync(populate) {
  if (!storageWorks) return Promise.resolve(0);
  return new Promise((resolve) => {
    let settled = false;
    const done = (error) => {
      if (settled) return; // the file system's error paths may answer twice
      settled = true;
      if (error) storageFailed(populate ? 'loaded' : 'stored', error);
      else storedState = recordsState();
      resolve(error ? 0 : 1);
    };
    try {
      FS.syncfs(populate, done);
    } catch (error) {
      done(error || new Error('no IndexedDB'));
    }
  });
}

Module.preRun = [].concat(Module.preRun || [], () => {
  FS.mkdir(RECORDS_DIRECTORY);
  FS.mount(IDBFS, {}, RECORDS_DIRECTORY);
  FS.chdir(RECORDS_DIRECTORY);
  // A first load before main, which also tells whether the browser keeps anything.
  addRunDependency('records');
  sync(true).then(() => removeRunDependency('records'));
});

// Makes the directory what the browser holds now; resolves to 1, or to 0
// where the browser keeps nothing (the directory is all there is then).
Module.loadStoredRecords = () => sync(true);

// Resolves to 1 once the changed files are stored, or when nothing changed
// since they were. Where the browser keeps nothing, or fails to store, the
// files in memory are the records and this resolves to 1 too: the page has
// said that they last only as long as the page. The browser stores every
// changed file in one IndexedDB transaction, so a file is stored whole or not
// at all.
Module.storeChangedRecords = async () => {
  if (!storageWorks || recordsState() === storedState) return 1;
  await sync(false);
  return 1;
};
