// Storing the record pair on a file system that fails at a chosen step, or
// stops dead at one (a kill, or a power loss that keeps only what was pushed
// to the disk): the files hold the old pair or the new one, never a mix.

#include "records/record_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using records::Found;
using records::Outcome;

struct Crash {};

// One directory in memory. Every operation is a step; the fault chosen fails
// the n-th step of one kind, or throws Crash at the n-th step of any kind.
// What a power loss keeps: file data pushed by flush(), the names as they
// stood at the last flush_dir(), and any of the name changes since then, in
// any combination: a file system may write them out in any order.
class FakeFiles : public records::FileSystem {
 public:
  struct Inode {
    std::string live;
    std::string durable;
  };

  void put(const std::string& path, const std::string& bytes) {
    inodes_.push_back({bytes, bytes});
    names_[path] = durable_names_[path] = inodes_.size() - 1;
  }

  // Every file's bytes by name.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> bytes;
    for (const auto& [path, inode] : names_) bytes[path] = inodes_[inode].live;
    return bytes;
  }

  // The name changes since the last flush_dir().
  std::size_t pending() const { return pending_.size(); }

  // A power loss that keeps the pending name changes whose bits are set.
  void lose_power(unsigned kept) {
    names_ = durable_names_;
    for (std::size_t i = 0; i < pending_.size(); ++i)
      if (kept & (1u << i)) apply(pending_[i]);
    pending_.clear();
    durable_names_ = names_;
    for (Inode& inode : inodes_) inode.live = inode.durable;
  }

  void fail(const std::string& kind, int at) {
    fail_kind_ = kind;
    fail_at_ = at;
    seen_ = 0;
  }
  void crash(int at) { crash_at_ = at; }
  void heal() {
    fail_kind_.clear();
    crash_at_ = -1;
  }

  int steps() const { return steps_; }
  int seen() const { return seen_; }
  int changes_unlocked() const { return changes_unlocked_; }
  int longest_lock_wait() const { return longest_lock_wait_; }

  std::string target(const std::string& path) override { return path; }

  Found read(const std::string& path, std::string& bytes, std::size_t most) override {
    if (!step("open", false)) return Found::unusable;
    const auto found = names_.find(path);
    if (found == names_.end()) return Found::missing;
    bytes = inodes_[found->second].live.substr(0, most);
    return Found::file;
  }

  std::unique_ptr<records::NewFile> create(const std::string& path, const std::string&) override {
    if (!step("open")) return nullptr;
    if (closed_) return nullptr;
    inodes_.push_back({});
    change({{path, inodes_.size() - 1}});
    return std::make_unique<File>(*this, inodes_.size() - 1);
  }

  std::unique_ptr<records::NewFile> overwrite(const std::string& path) override {
    if (!step("open")) return nullptr;
    const auto found = names_.find(path);
    if (found == names_.end()) return nullptr;
    return std::make_unique<File>(*this, found->second);
  }

  // A directory that takes no new files, where the directory's lock can be
  // had or not.
  void close_dir(bool lockable) {
    closed_ = true;
    lockable_ = lockable;
  }
  bool takes_new_files(const std::string&) override { return !closed_; }

  bool rename(const std::string& from, const std::string& to) override {
    if (!step("rename")) return false;
    const auto found = names_.find(from);
    if (found == names_.end()) return false;
    change({{to, found->second}, {from, kGone}});
    return true;
  }

  bool remove(const std::string& path) override {
    if (!step("remove")) return false;
    if (names_.count(path) != 0) change({{path, kGone}});
    return true;
  }

  Found probe(const std::string& path) override {
    if (!step("open", false)) return Found::unusable;
    return names_.count(path) != 0 ? Found::file : Found::missing;
  }

  bool flush_dir(const std::string&) override {
    if (!step("flush")) return false;
    durable_names_ = names_;
    pending_.clear();
    return true;
  }

  std::unique_ptr<records::Lock> lock(const std::string&, int wait_ms) override {
    longest_lock_wait_ = std::max(longest_lock_wait_, wait_ms);
    if (!lockable_ || !step("lock", false)) return nullptr;
    EXPECT_FALSE(locked_) << "the lock is taken twice";
    locked_ = true;
    return std::make_unique<Held>(*this);
  }

  // The directory's lock where it can be had, and the score file's, which
  // can always be had when no other game holds it.
  std::unique_ptr<records::Lock> lock_in_place(const std::string& path, int wait_ms) override {
    if (lockable_) return lock(path, wait_ms);
    if (!step("lock", false)) return nullptr;
    EXPECT_FALSE(locked_) << "the lock is taken twice";
    locked_ = true;
    return std::make_unique<Held>(*this);
  }

 private:
  class File : public records::NewFile {
   public:
    File(FakeFiles& files, std::size_t inode) : files_(files), inode_(inode) {}
    bool write(const std::string& bytes) override {
      if (!files_.step("write")) return false;
      std::string& live = files_.inodes_[inode_].live;
      live.replace(written_, std::min(bytes.size(), live.size() - written_), bytes);
      written_ += bytes.size();
      return true;
    }
    bool copy_beyond(const std::string& old) override {
      if (!files_.step("write")) return false;
      const auto found = files_.names_.find(old);
      if (found == files_.names_.end()) return false;
      const std::string& from = files_.inodes_[found->second].live;
      if (from.size() > written_) files_.inodes_[inode_].live += from.substr(written_);
      return true;
    }
    bool cut() override {
      if (!files_.step("write")) return false;
      files_.inodes_[inode_].live.resize(written_);
      return true;
    }
    bool flush() override {
      if (!files_.step("flush")) return false;
      files_.inodes_[inode_].durable = files_.inodes_[inode_].live;
      return true;
    }
    bool close() override { return files_.step("close"); }

   private:
    FakeFiles& files_;
    std::size_t inode_;
    std::size_t written_ = 0;
  };

  class Held : public records::Lock {
   public:
    explicit Held(FakeFiles& files) : files_(files) {}
    ~Held() override { files_.locked_ = false; }

   private:
    FakeFiles& files_;
  };

  // One change of names, made whole or not at all: each name and the inode
  // it comes to stand for, or kGone.
  static constexpr std::size_t kGone = ~std::size_t{0};
  using Change = std::vector<std::pair<std::string, std::size_t>>;

  void apply(const Change& change) {
    for (const auto& [path, inode] : change)
      if (inode == kGone)
        names_.erase(path);
      else
        names_[path] = inode;
  }
  void change(const Change& change) {
    apply(change);
    pending_.push_back(change);
  }

  bool step(const std::string& kind, bool changes = true) {
    if (steps_++ == crash_at_) throw Crash{};
    if (changes && !locked_) ++changes_unlocked_;
    return !(kind == fail_kind_ && seen_++ == fail_at_);
  }

  std::vector<Inode> inodes_;
  std::map<std::string, std::size_t> names_;
  std::map<std::string, std::size_t> durable_names_;
  std::vector<Change> pending_;
  std::string fail_kind_;
  int fail_at_ = -1;
  int seen_ = 0;
  int crash_at_ = -1;
  int steps_ = 0;
  int changes_unlocked_ = 0;
  int longest_lock_wait_ = 0;
  bool locked_ = false;
  bool closed_ = false;
  bool lockable_ = true;
};

const records::RecordPaths kPaths = {"score", "name"};

std::string name_field(const std::string& text) { return text + std::string(50 - text.size(), '\0'); }

// The old pair holds more than its written bytes, which every write keeps.
const std::map<std::string, std::string> kOldPair = {
    {"score", std::string("\x10\x27\x00\x00\xAA", 5)},  // 10000, then a byte left by an older record
    {"name", name_field("zhangsan") + "TAIL"},          // a longer file than its 50 bytes
};
constexpr std::int32_t kNewScore = 0x0A0B0C0D;  // its byte 0x0A is stored as 0D 0A
const std::map<std::string, std::string> kNewPair = {
    {"score", std::string("\x0D\x0C\x0B\x0D\x0A", 5)},
    {"name", std::string("Li\0ngsan", 8) + std::string(42, '\0') + "TAIL"},
};

// The name field after "Li" was typed over the loaded "zhangsan".
struct NewRecord {
  NewRecord() { std::memcpy(name, "Li\0ngsan", 8); }
  char name[50] = {};
};

FakeFiles old_pair() {
  FakeFiles files;
  for (const auto& [path, bytes] : kOldPair) files.put(path, bytes);
  return files;
}

TEST(RecordStore, StoresTheNewPairUnderTheLock) {
  FakeFiles files = old_pair();
  const NewRecord record;
  EXPECT_EQ(records::store(files, kPaths, kNewScore, record.name).outcome, Outcome::stored);
  EXPECT_EQ(files.files(), kNewPair);
  EXPECT_EQ(files.changes_unlocked(), 0);
}

// A failed step leaves the old pair, or a store that is finished anyway; the
// next start clears away what is left.
TEST(RecordStore, AFailedStepLeavesTheOldPairOrTheNew) {
  const NewRecord record;
  for (const char* kind : {"open", "write", "flush", "close", "rename", "remove", "lock"}) {
    for (int at = 0;; ++at) {
      SCOPED_TRACE(std::string(kind) + " #" + std::to_string(at));
      FakeFiles files = old_pair();
      files.fail(kind, at);
      const Outcome outcome = records::store(files, kPaths, kNewScore, record.name).outcome;
      if (files.seen() <= at) {  // the store took fewer steps of this kind
        EXPECT_EQ(outcome, Outcome::stored);
        break;
      }
      const auto& expected = outcome == Outcome::stored ? kNewPair : kOldPair;
      EXPECT_NE(outcome, Outcome::beaten);
      std::map<std::string, std::string> pair = files.files();
      EXPECT_EQ(pair["score"], expected.at("score"));
      EXPECT_EQ(pair["name"], expected.at("name"));
      files.heal();
      std::int32_t max = 0;
      char name[50] = {};
      records::load(files, kPaths, max, name);
      EXPECT_EQ(files.files(), expected) << "the next start leaves the pair and nothing else";
    }
  }
}

// A store stopped dead at any step, by a kill or by a power loss: the next
// start loads and leaves the old pair or the new one.
TEST(RecordStore, AStopAtAnyStepLeavesTheOldPairOrTheNew) {
  const NewRecord record;
  FakeFiles whole = old_pair();
  records::store(whole, kPaths, kNewScore, record.name);
  int new_pairs = 0;
  for (int at = 0; at < whole.steps(); ++at) {
    FakeFiles stopped = old_pair();
    stopped.crash(at);
    EXPECT_THROW(records::store(stopped, kPaths, kNewScore, record.name), Crash);
    // kept == -1: killed, everything done so far stays; else a power loss.
    for (long kept = -1; kept < (1l << stopped.pending()); ++kept) {
      SCOPED_TRACE("stopped at step " + std::to_string(at) + ", name changes kept " + std::to_string(kept));
      FakeFiles files = stopped;
      if (kept >= 0) files.lose_power(static_cast<unsigned>(kept));
      files.heal();
      std::int32_t max = 0;
      char name[50] = {};
      records::load(files, kPaths, max, name);
      const bool is_new = files.files() == kNewPair;
      EXPECT_TRUE(is_new || files.files() == kOldPair);
      EXPECT_EQ(max, is_new ? kNewScore : 10000);
      EXPECT_STREQ(name, is_new ? "Li" : "zhangsan");
      new_pairs += is_new;
    }
  }
  EXPECT_GT(new_pairs, 0) << "a store stopped after its commit is finished by the next start";
}

struct Meanwhile {
  const char* what;
  std::string score_file;  // as another game may have left it since this one loaded its record
  Outcome outcome;
  std::int32_t best;  // for beaten
};

// This game loaded a best score of 10000 and beat it with 20000; another game
// may have stored a record since.
TEST(RecordStore, ComparesWithTheRecordStoredNow) {
  const std::vector<Meanwhile> cases = {
      {"higher: that record stands", std::string("\x30\x75\x00\x00", 4), Outcome::beaten, 30000},
      {"equal: that record stands", std::string("\x20\x4E\x00\x00", 4), Outcome::beaten, 20000},
      {"lower: this one is stored", std::string("\x98\x3A\x00\x00", 4), Outcome::stored, 0},
      {"0D 0A counts as one byte", std::string("\x0A\x0D\x0A\x00\x01", 5), Outcome::beaten, 0x01000A0A},
      {"shorter than a score: no record to beat", std::string("\xFF\x7F", 2), Outcome::stored, 0},
  };
  const NewRecord record;
  for (const Meanwhile& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFiles files;
    files.put("score", c.score_file);
    files.put("name", name_field("Wang"));
    const records::StoreResult result = records::store(files, kPaths, 20000, record.name);
    EXPECT_EQ(result.outcome, c.outcome);
    if (c.outcome == Outcome::beaten) {
      EXPECT_EQ(result.best, c.best);
      EXPECT_EQ(files.files().at("score"), c.score_file);
      EXPECT_EQ(files.files().at("name"), name_field("Wang"));
    } else {
      EXPECT_EQ(files.files().at("name"), std::string(record.name, 50));
    }
  }
}

struct ClosedDirCase {
  const char* what;
  bool lockable;   // whether the lock can be had there at all
  bool lock_busy;  // another game holds it
  Outcome outcome;
  bool under_lock;  // every change made under the lock
};

// Writable record files in a directory that takes no new files: the new pair
// is written over the old one, under the lock wherever one can be had.
TEST(RecordStore, InAClosedDirectoryWritesThePairInPlace) {
  const std::vector<ClosedDirCase> cases = {
      {"under the lock", true, false, Outcome::stored, true},
      {"the directory cannot be locked: under the score file's lock", false, false, Outcome::stored, true},
      {"another game holds the lock: nothing written", true, true, Outcome::failed, true},
      {"another game holds the score file's lock: nothing written", false, true, Outcome::failed, true},
  };
  const NewRecord record;
  for (const ClosedDirCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeFiles files = old_pair();
    files.close_dir(c.lockable);
    if (c.lock_busy) files.fail("lock", 0);
    EXPECT_EQ(records::store(files, kPaths, kNewScore, record.name).outcome, c.outcome);
    EXPECT_EQ(files.files(), c.outcome == Outcome::stored ? kNewPair : kOldPair);
    EXPECT_EQ(files.changes_unlocked() == 0, c.under_lock);
  }
}

// A failed step of a store in place is shown as a failure; each file holds
// its old bytes or its new ones, and nothing else is left.
TEST(RecordStore, AFailedStepInPlaceLeavesEachFileOldOrNew) {
  const NewRecord record;
  for (const char* kind : {"open", "write", "flush", "close"}) {
    for (int at = 0;; ++at) {
      SCOPED_TRACE(std::string(kind) + " #" + std::to_string(at));
      FakeFiles files = old_pair();
      files.close_dir(true);
      files.fail(kind, at);
      const Outcome outcome = records::store(files, kPaths, kNewScore, record.name).outcome;
      if (files.seen() <= at) {
        EXPECT_EQ(outcome, Outcome::stored);
        break;
      }
      EXPECT_EQ(outcome, Outcome::failed);
      const std::map<std::string, std::string> pair = files.files();
      EXPECT_EQ(pair.size(), 2u);
      for (const auto& [path, bytes] : pair) EXPECT_TRUE(bytes == kOldPair.at(path) || bytes == kNewPair.at(path));
      // The one mix a stop can leave, which the next start shows: the new score beside the old name.
      if (pair.at("name") == kNewPair.at("name")) {
        EXPECT_EQ(pair.at("score"), kNewPair.at("score")) << "the name written first";
      }
    }
  }
}

struct ReadBackCase {
  const char* what;
  std::string score_file;  // before the store
  std::int32_t grade;
  std::string score_after;
  std::string name_file;  // before the store; the new holder types "Li" over its field
  std::string name_after;
};

// What a store writes reads back as stored, whether it writes beside the old
// files or over them: the old file's bytes beyond the new ones stay, except
// where a new last byte 0x0D would read as one byte 0x0A with the old 0x0A
// after it; then the rest of the old file goes.
TEST(RecordStore, WhatIsStoredReadsBackAsStored) {
  const std::string lone_line_feed = "abc\n" + std::string(45, 'q') + "\rx\n!";  // reads as abc 0A q.. 0D
  const std::string li_over_it = std::string("Li\0\r\n", 5) + std::string(45, 'q') + "\r";
  const std::vector<ReadBackCase> cases = {
      {"0x0D000000 over 0x0A000000", std::string("\0\0\0\r\n", 5), 0x0D000000, std::string("\0\0\0\r", 4),
       name_field(""), std::string("Li", 2) + std::string(48, '\0')},
      {"0x0D000000 over a lone 0A, and more", std::string("\xFF\xFF\xFF\xFF\n\x33", 6), 0x0D000000,
       std::string("\0\0\0\r", 4), name_field(""), std::string("Li", 2) + std::string(48, '\0')},
      {"0x0D000000 over another byte keeps the tail", std::string("\xFF\xFF\xFF\xFF\x0B", 5), 0x0D000000,
       std::string("\0\0\0\r\x0B", 5), name_field("") + "TAIL", std::string("Li", 2) + std::string(48, '\0') + "TAIL"},
      {"a 0D after a stored 0A, before a lone 0A", std::string("\n\n\n\n\n\n", 6), 0x0D000A00,
       std::string("\0\r\n\0\r", 5), name_field(""), std::string("Li", 2) + std::string(48, '\0')},
      {"the name field's last byte 0D before a lone 0A", std::string("\0\0\0\0", 4), 100, std::string("d\0\0\0", 4),
       lone_line_feed, li_over_it},
  };
  for (bool in_place : {false, true}) {
    for (const ReadBackCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (in_place ? ", in place" : ", beside"));
      FakeFiles files;
      files.put("score", c.score_file);
      files.put("name", c.name_file);
      if (in_place) files.close_dir(true);
      std::int32_t max = 0;
      char name[50] = {};
      records::load(files, kPaths, max, name);
      std::memcpy(name, "Li", 3);
      const std::string field(name, 50);
      ASSERT_EQ(records::store(files, kPaths, c.grade, name).outcome, Outcome::stored);
      EXPECT_EQ(files.files().at("score"), c.score_after);
      EXPECT_EQ(files.files().at("name"), c.name_after);
      records::load(files, kPaths, max, name);
      EXPECT_EQ(max, c.grade);
      EXPECT_EQ(std::string(name, 50), field);
    }
  }
}

}  // namespace
