// Runs inside the program's module, before main: the working directory, where
// the record files live, is a file system kept in the browser's IndexedDB.
// Its contents are loaded before main starts; the program pushes them back
// after it writes a record (syncRecords, from src/console/web/).

const RECORDS_DIRECTORY = '/records';

Module.preRun = [].concat(Module.preRun || [], () => {
  FS.mkdir(RECORDS_DIRECTORY);
  FS.mount(IDBFS, {}, RECORDS_DIRECTORY);
  FS.chdir(RECORDS_DIRECTORY);
  addRunDependency('records');
  FS.syncfs(true, (error) => {
    // Without the browser's storage the records last as long as the page.
    if (error) console.warn('the records cannot be loaded:', error);
    removeRunDependency('records');
  });
});

// Resolves to 1 once the working directory is stored (one IndexedDB
// transaction for every file changed, so the pair of record files is stored
// whole or not at all), to 0 when that fails.
Module.syncRecords = () =>
  new Promise((resolve) => {
    FS.syncfs(false, (error) => {
      if (error) console.warn('the records cannot be stored:', error);
      resolve(error ? 0 : 1);
    });
  });
