#include "records/record_store.h"

#include <cstring>
#include <memory>
#include <utility>

namespace records {

namespace {

// The files of our own beside the record files.
constexpr char kNewSuffix[] = ".new";       // a store's new content, complete once the marker stands
constexpr char kCreatedSuffix[] = ".tmp";   // a missing file being created
constexpr char kMarkerSuffix[] = ".ready";  // beside the score file: the new pair is complete

// How long a game set-up, or a game over reading the record stored now,
// waits for the lock: not long, going on without it to read the files as
// they stand (a store waits kStoreLockWaitMs).
constexpr int kSetUpLockWaitMs = 100;

// The bytes of a file that hold its first `count` bytes after translation:
// each may be stored as two.
constexpr std::size_t kScoreFileBytes = 2 * kScoreBytes;
constexpr std::size_t kNameFileBytes = 2 * kNameBytes;

std::string marker(const RecordPaths& paths) { return paths.score + kMarkerSuffix; }

// Writes `bytes` into a new file at `path`, then, where `over_like`, the
// bytes of `like` beyond them, as a write over `like` would leave it; pushed
// to the disk and closed, with the permissions of `like`. Removes what it
// wrote when a step fails.
bool write_new(FileSystem& files, const std::string& path, const std::string& bytes, const std::string& like,
               bool over_like) {
  std::unique_ptr<NewFile> file = files.create(path, like);
  if (file == nullptr) return false;
  bool written = file->write(bytes) && (!over_like || file->copy_beyond(like)) && file->flush();
  written = file->close() && written;
  written = written && files.flush_dir(path);
  if (!written) files.remove(path);
  return written;
}

// Writes `bytes` over the start of the existing file at `path`, cut after
// them unless `keep_tail`, pushed to the disk.
bool write_in_place(FileSystem& files, const std::string& path, const std::string& bytes, bool keep_tail) {
  std::unique_ptr<NewFile> file = files.overwrite(path);
  if (file == nullptr) return false;
  const bool written = file->write(bytes) && (keep_tail || file->cut()) && file->flush();
  return file->close() && written;
}

// Creates a missing record file at its target holding `bytes`; how it stands
// afterwards.
Found create_missing(FileSystem& files, const std::string& path, const std::string& bytes) {
  const std::string target = files.target(path);
  const std::string created = target + kCreatedSuffix;
  if (!write_new(files, created, bytes, target, false)) return Found::unusable;
  if (!files.rename(created, target)) {
    files.remove(created);
    return Found::unusable;
  }
  files.flush_dir(target);
  return Found::file;
}

// Removes the new files and the marker of a store that gave up before its
// renames; a marker that cannot be removed brings the complete pair in later.
void abandon(FileSystem& files, const RecordPaths& paths, const std::string& new_score, const std::string& new_name) {
  if (files.remove(marker(paths))) files.flush_dir(marker(paths));
  files.remove(new_score);
  files.remove(new_name);
}

// Brings a marked pair in: renames the new files still there over the
// record files, then removes the marker; false when something is left.
bool bring_in(FileSystem& files, const RecordPaths& paths) {
  for (const std::string& target : {files.target(paths.score), files.target(paths.name)}) {
    const std::string fresh = target + kNewSuffix;
    const Found found = files.probe(fresh);
    if (found == Found::unusable || (found == Found::file && !files.rename(fresh, target))) return false;
    if (!files.flush_dir(target)) return false;
  }
  return files.remove(marker(paths)) && files.flush_dir(marker(paths));
}

}  // namespace

bool finish_interrupted(FileSystem& files, const RecordPaths& paths) {
  const std::string score = files.target(paths.score);
  const std::string name = files.target(paths.name);
  const bool created_cleared = files.remove(score + kCreatedSuffix) && files.remove(name + kCreatedSuffix);
  switch (files.probe(marker(paths))) {
    case Found::missing:  // what new files there are were never complete
      return files.remove(score + kNewSuffix) && files.remove(name + kNewSuffix) && created_cleared;
    case Found::file:  // both new files were complete; those still there are yet to be renamed
      return bring_in(files, paths) && created_cleared;
    case Found::unusable:
      break;
  }
  return false;
}

void load(FileSystem& files, const RecordPaths& paths, std::int32_t& max, char (&name)[kNameBytes]) {
  // Reading needs no lock: a store's renames are atomic. It is taken only to
  // mend what a crash left and to create a missing file, and not waited for
  // long. Without it the files are read as they stand, with nothing mended.
  const std::unique_ptr<Lock> lock = files.lock(paths.score, kSetUpLockWaitMs);
  if (lock != nullptr) finish_interrupted(files, paths);

  std::string score_file;
  std::string name_file;
  Found score = files.read(paths.score, score_file, kScoreFileBytes);
  Found name_found = files.read(paths.name, name_file, kNameFileBytes);
  if (score == Found::missing) {
    score_file = translated(score_bytes(max));
    score = create_missing(files, paths.score, score_file);
  }
  if (name_found == Found::missing) {
    name_file = translated(std::string(name, kNameBytes));
    name_found = create_missing(files, paths.name, name_file);
  }

  if (score == Found::file && name_found == Found::file) {
    max = score_over(score_file, max);
    unsigned char field[kNameBytes];
    const std::size_t got = read_translated(name_file, field, kNameBytes);
    std::memcpy(name, field, got);
  } else {  // an incomplete record counts as none
    max = 0;
    std::memset(name, 0, kNameBytes);
  }
}

std::int32_t best_stored_now(FileSystem& files, const RecordPaths& paths, std::int32_t max) {
  const std::unique_ptr<Lock> lock = files.lock(paths.score, kSetUpLockWaitMs);
  if (lock != nullptr) finish_interrupted(files, paths);
  std::string score_file;
  if (files.read(paths.score, score_file, kScoreFileBytes) != Found::file) return max;
  return score_over(score_file, max);
}

namespace {

// A record file's new bytes, and whether the old file's bytes beyond them
// stay.
struct NewContent {
  std::string bytes;
  bool keep_tail;
};

// The new bytes of a record file that held `old_file` (its first bytes, at
// least one more than `bytes` translated): its old tail stays unless it would
// change what they read as.
NewContent new_content(const std::string& bytes, const std::string& old_file) {
  std::string file = translated(bytes);
  const bool keep_tail = !tail_changes_reading(file, old_file);
  return {std::move(file), keep_tail};
}

// Writes the new pair over the record files' own bytes, score first: for a
// directory that takes no new files. A stop in the middle can leave the new
// score beside the old name.
bool store_in_place(FileSystem& files, const RecordPaths& paths, const NewContent& score, const NewContent& name) {
  return write_in_place(files, files.target(paths.score), score.bytes, score.keep_tail) &&
         write_in_place(files, files.target(paths.name), name.bytes, name.keep_tail);
}

// Writes the new pair beside the record files, marks it complete and renames
// it over them: the old pair or the new one, whatever stops it.
bool store_whole(FileSystem& files, const RecordPaths& paths, const NewContent& score, const NewContent& name) {
  const std::string score_target = files.target(paths.score);
  const std::string name_target = files.target(paths.name);
  const std::string new_score = score_target + kNewSuffix;
  const std::string new_name = name_target + kNewSuffix;
  if (!write_new(files, new_score, score.bytes, score_target, score.keep_tail) ||
      !write_new(files, new_name, name.bytes, name_target, name.keep_tail) ||
      !write_new(files, marker(paths), "", "", false)) {
    abandon(files, paths, new_score, new_name);
    return false;
  }
  // The new pair is complete and marked: bring it in.
  if (!files.rename(new_score, score_target)) {
    abandon(files, paths, new_score, new_name);
    return false;
  }
  // The score is in: from here on the pair can only be finished, now (with
  // one more try) or by the next start.
  return bring_in(files, paths) || bring_in(files, paths) || files.probe(new_name) == Found::missing;
}

}  // namespace

StoreResult store(FileSystem& files, const RecordPaths& paths, std::int32_t grade, const char (&name)[kNameBytes]) {
  // Record files that may be written in a directory that takes no new files
  // from this user are written over, as they stand.
  const bool in_place =
      !files.takes_new_files(files.target(paths.score)) || !files.takes_new_files(files.target(paths.name));
  const std::unique_ptr<Lock> lock =
      in_place ? files.lock_in_place(paths.score, kStoreLockWaitMs) : files.lock(paths.score, kStoreLockWaitMs);
  if (lock == nullptr) return {Outcome::failed, grade};
  if (!finish_interrupted(files, paths)) return {Outcome::failed, grade};

  // A missing file is not created here: it is the game set-up's to create.
  std::string score_file;
  std::string name_file;
  if (files.read(paths.score, score_file, kScoreFileBytes) != Found::file ||
      files.read(paths.name, name_file, kNameFileBytes) != Found::file)
    return {Outcome::failed, grade};
  // Another game may have stored a record since this one loaded it. A score
  // file shorter than a score, which this program never writes, holds none.
  unsigned char stored[kScoreBytes];
  const bool holds_a_score = read_translated(score_file, stored, kScoreBytes) == kScoreBytes;
  const std::int32_t best = score_over(score_file, 0);
  if (holds_a_score && grade <= best) return {Outcome::beaten, best};

  const NewContent new_score = new_content(score_bytes(grade), score_file);
  const NewContent new_name = new_content(std::string(name, kNameBytes), name_file);
  const bool stored_pair =
      in_place ? store_in_place(files, paths, new_score, new_name) : store_whole(files, paths, new_score, new_name);
  return {stored_pair ? Outcome::stored : Outcome::failed, grade};
}

}  // namespace records
