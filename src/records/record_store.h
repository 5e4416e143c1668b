#pragma once
// The record pair on a file system: loading it, storing a new record all or
// nothing, and finishing a store that a crash interrupted.
//
// A store writes both new contents to files of their own beside the record
// files (".new"): the new bytes, then the old file's bytes beyond them. It
// pushes them to the disk, then creates a marker (".ready"): from then on the
// new pair is complete and is renamed over the old files, by this store or,
// after a crash, by the next one to take the lock. Before the marker stands,
// a crash leaves the old pair and the next start removes what was half
// written. The lock is held across the whole compare and write, so two games
// never mix their records.
//
// Only where this user may not create files beside the record files, and may
// write the record files themselves, does a store write over their bytes in
// place, score first, under the directory's lock where it can be had and the
// score file's own: a stop in the middle of that can leave the new score
// beside the old name.
//
// A store keeps the bytes of an older, longer file beyond the new ones, except
// where the kept byte after them would change what they read as (a new last
// byte 0x0D before an old 0x0A): then the rest of the old file is dropped.
//
// Only the bytes that the format uses are read, so a huge file costs what a
// small one does.

#include <cstdint>
#include <string>

#include "records/files.h"
#include "records/record_bytes.h"

namespace records {

// How long a store waits for another game's hold of the lock, in
// milliseconds; the page's every take of its lock waits as long.
constexpr int kStoreLockWaitMs = 3000;

// The two record files, in the file system's own form.
struct RecordPaths {
  std::string score;  // the best score
  std::string name;   // its holder's name
};

// What became of a new record handed to store().
enum class Outcome {
  stored,  // the new pair is in the files
  beaten,  // the record stored now is as high or higher: nothing was written
  failed,  // nothing could be written, or not all of it: the old pair stands
};

struct StoreResult {
  Outcome outcome;
  std::int32_t best;  // the best score that the files hold afterwards (for beaten)
};

// Loads the best score and the name as read_file does, creating a missing
// file from the values given; both become 0 and empty when either file is
// unusable.
void load(FileSystem& files, const RecordPaths& paths, std::int32_t& max, char (&name)[kNameBytes]);

// The best score stored now, as load() would read it over `max` (the record
// as this game loaded it), without creating anything: `max` itself when the
// score file cannot be read. Read under the lock where it can be had within
// a game set-up's wait, and as the files stand without it.
std::int32_t best_stored_now(FileSystem& files, const RecordPaths& paths, std::int32_t max);

// Stores `grade` and `name` when `grade` beats the best score stored now.
StoreResult store(FileSystem& files, const RecordPaths& paths, std::int32_t grade, const char (&name)[kNameBytes]);

// Finishes a store that a crash interrupted, or clears away what it left
// half written; false when something of it is still left. The caller holds
// the lock.
bool finish_interrupted(FileSystem& files, const RecordPaths& paths);

}  // namespace records
