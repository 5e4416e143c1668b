// Runs inside the program's module, before main: the working directory, where
// the record files live, is a file system kept in the browser's IndexedDB.
// Its contents are loaded before main starts; the program stores them back
// whenever they changed, before it waits (storeChangedRecords, called from
// src/console/web/).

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

let storedState = null;

Module.preRun = [].concat(Module.preRun || [], () => {
  FS.mkdir(RECORDS_DIRECTORY);
  FS.mount(IDBFS, {}, RECORDS_DIRECTORY);
  FS.chdir(RECORDS_DIRECTORY);
  addRunDependency('records');
  FS.syncfs(true, (error) => {
    // Without the browser's storage the records last as long as the page.
    if (error) console.warn('the records cannot be loaded:', error);
    else storedState = recordsState();
    removeRunDependency('records');
  });
});

// Resolves to 1 once the directory is stored, or when nothing changed since it
// was; to 0 when storing fails. The browser stores every changed file in one
// IndexedDB transaction, so the pair of record files is stored whole or not at
// all.
Module.storeChangedRecords = () => {
  const state = recordsState();
  if (state === storedState) return Promise.resolve(1);
  return new Promise((resolve) => {
    FS.syncfs(false, (error) => {
      if (error) console.warn('the records cannot be stored:', error);
      else storedState = state;
      resolve(error ? 0 : 1);
    });
  });
};
