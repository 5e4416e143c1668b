#pragma once
// The working directory lives in the browser's storage, which takes what the
// program wrote only when asked. A record write marks it; the console stores
// it before the program next waits, so the pair of record files reaches the
// storage together, in one transaction, right after the game-over write.

namespace con::web {

// A file of the working directory has been written.
void note_file_written();
// Stores the working directory if a file was written since the last store.
void store_written_files();

}  // namespace con::web
