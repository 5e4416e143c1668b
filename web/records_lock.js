// Runs inside the program's module: the lock of the record pair, taken by
// every tab of the page alike (the browser's Web Locks), as a game on the
// console takes a lock on the records' directory. The program holds it from
// loading the stored records to storing its own (src/records/web_files.cpp).

const RECORDS_LOCK = 'yunjie-records';

let releaseRecords = null;

// Resolves to 1 once this tab holds the lock; to 0 when another tab kept it
// longer than patienceMs, which the program gives (the wait of a store on the
// console, src/records/record_store.h). A page that is no secure context
// (served over plain HTTP from another machine) has no Web Locks: it goes on
// without the lock, still loading the stored records right before it compares
// or stores.
Module.lockRecords = (patienceMs) => {
  if (!navigator.locks) return Promise.resolve(1);
  // A browser without AbortSignal.timeout waits as long as the other tab
  // holds the lock, which it lets go at the latest when it closes.
  const options = AbortSignal.timeout ? { signal: AbortSignal.timeout(patienceMs) } : {};
  return new Promise((resolve) => {
    navigator.locks
      .request(RECORDS_LOCK, options, () => {
        resolve(1);
        return new Promise((release) => {
          releaseRecords = release;
        });
      })
      .catch(() => resolve(0)); // not granted in time
  });
};

Module.unlockRecords = () => {
  const release = releaseRecords;
  releaseRecords = null;
  if (release) release();
};
