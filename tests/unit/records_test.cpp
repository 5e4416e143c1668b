// The record files: the values that file bytes load, the bytes that a write
// leaves, file creation and failure, and the shown form of the name.

#include "records/records.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/game.h"
#include "fresh_work_dir.h"
#include "gbk/gbk.h"
#include "records/files.h"

namespace {

using namespace fresh_work_dir;
using RecordFiles = FreshWorkDir;

struct ScoreCase {
  const char* what;
  std::optional<std::string> file;  // the score file before read_file; nothing: missing
  std::int32_t max_before;          // max in memory before read_file
  std::int32_t loaded;              // max after read_file
  std::string after_read;           // the file after read_file
  std::int32_t grade;               // the new record that write_file stores
  std::string after_write;          // the file after write_file
};

TEST_F(RecordFiles, ScoreFileLoadsAndKeepsItsBytes) {
  const std::vector<ScoreCase> cases = {
      {"first run: created from max", std::nullopt, 0, 0, hex("00 00 00 00"), 3400, hex("48 0D 00 00")},
      {"missing: created from max with its line end", std::nullopt, 2600, 2600, hex("28 0D 0A 00 00"), 6700,
       hex("2C 1A 00 00 00")},
      {"empty: max unchanged", "", 777, 777, "", 2600, hex("28 0D 0A 00 00")},
      {"one byte: the low byte only", hex("05"), 0x11223344, 0x11223305, hex("05"), 100, hex("64 00 00 00")},
      {"three bytes: the three low bytes", hex("AA BB CC"), 0x11223344, 0x11CCBBAA, hex("AA BB CC"), 0x7FFFFFFF,
       hex("FF FF FF 7F")},
      {"0D 0A is one byte 0A", hex("28 0D 0A 00 00"), 0, 2600, hex("28 0D 0A 00 00"), 2900, hex("54 0B 00 00 00")},
      {"lone 0D is data", hex("48 0D 00 00"), 0, 3400, hex("48 0D 00 00"), 6700, hex("2C 1A 00 00")},
      {"0D before 0D 0A", hex("0D 0D 0A 00 00"), 0, 0x0A0D, hex("0D 0D 0A 00 00"), 3000, hex("B8 0B 00 00 00")},
      {"0D as the last byte", hex("01 0D"), 0, 0x0D01, hex("01 0D"), 0x1000, hex("00 10 00 00")},
      {"1A does not end the file", hex("2C 1A 00 00"), 0, 6700, hex("2C 1A 00 00"), 0x10A00, hex("00 0D 0A 01 00")},
      {"0D 0A as the fourth byte", hex("00 00 00 0D 0A"), 0, 0x0A000000, hex("00 00 00 0D 0A"), 0x0A0A0A0A,
       hex("0D 0A 0D 0A 0D 0A 0D 0A")},
      {"longer file: the rest stays", hex("10 27 00 00 FF EE DD"), 0, 10000, hex("10 27 00 00 FF EE DD"), 20000,
       hex("20 4E 00 00 FF EE DD")},
      {"negative", hex("FF FF FF FF"), 0, -1, hex("FF FF FF FF"), 2600, hex("28 0D 0A 00 00")},
      {"a new last 0D before an old 0A: the rest goes", hex("00 00 00 0D 0A 77"), 0, 0x0A000000,
       hex("00 00 00 0D 0A 77"), 0x0D000000, hex("00 00 00 0D")},
      {"a new last 0D before another byte: the rest stays", hex("FF FF FF FF 0B"), 0, -1, hex("FF FF FF FF 0B"),
       0x0D000000, hex("00 00 00 0D 0B")},
  };
  for (const ScoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(native(kScoreFile));
    if (c.file) put_file(kScoreFile, *c.file);
    game::max = c.max_before;
    records::read_file(game::max, game::name);
    EXPECT_EQ(game::max, c.loaded);
    EXPECT_EQ(file_bytes(kScoreFile), c.after_read);
    game::grade = c.grade;
    EXPECT_EQ(records::write_file(game::grade, game::name).outcome, records::Outcome::stored);
    EXPECT_EQ(file_bytes(kScoreFile), c.after_write);
    EXPECT_EQ(game::max, c.loaded) << "write_file leaves max alone";
    records::read_file(game::max, game::name);
    EXPECT_EQ(game::max, c.grade) << "the stored record reads back";
  }
}

struct NameCase {
  const char* what;
  std::optional<std::string> file;  // the name file before read_file; nothing: missing
  std::string name_before;          // the 50 bytes of name before read_file
  std::string loaded;               // the 50 bytes of name after read_file
  std::string typed;                // a new holder's name, put in as the name read does ("": none)
  std::string after_write;          // the file after write_file
};

TEST_F(RecordFiles, NameFileLoadsAndKeepsItsBytes) {
  const std::string zhangsan = field("zhangsan");
  const std::vector<NameCase> cases = {
      {"first run: created all zero", std::nullopt, field(""), field(""), "", field("")},
      {"missing: created from name", std::nullopt, field("Wang"), field("Wang"), "", field("Wang")},
      {"empty: name unchanged", "", field("Wang"), field("Wang"), "", field("Wang")},
      {"shorter file: the leading bytes only", "xy", field("abcdef"), field("xycdef"), "", field("xycdef")},
      {"shorter name over longer: the tail stays", zhangsan, field(""), zhangsan, "Li",
       std::string("Li\0ngsan", 8) + std::string(42, '\0')},
      {"longer file: 50 bytes count, the rest stays", std::string(50, 'q') + "TAIL", field(""), std::string(50, 'q'),
       "Li", "Li" + std::string(1, '\0') + std::string(47, 'q') + "TAIL"},
      {"0D 0A is one byte 0A", field("a\r\nb"), field(""), field("a\nb"), "", field("a\r\nb") + std::string(1, '\0')},
      {"lone 0D and 1A are data", field("a\rb\032c"), field(""), field("a\rb\032c"), "", field("a\rb\032c")},
      {"no zero byte", std::string(50, 'A'), field(""), std::string(50, 'A'), "", std::string(50, 'A')},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(native(kNameFile));
    std::filesystem::remove(native(kScoreFile));
    game::max = 0;
    if (c.file) put_file(kNameFile, *c.file);
    set_name(c.name_before);
    records::read_file(game::max, game::name);
    EXPECT_EQ(name_field(), c.loaded);
    EXPECT_EQ(file_bytes(kNameFile), c.file ? *c.file : c.name_before);
    if (!c.typed.empty()) std::memcpy(game::name, c.typed.c_str(), c.typed.size() + 1);
    game::grade = 100;  // beats the record of 0 that read_file created
    EXPECT_EQ(records::write_file(game::grade, game::name).outcome, records::Outcome::stored);
    EXPECT_EQ(file_bytes(kNameFile), c.after_write);
  }
}

TEST_F(RecordFiles, RemovedFilesAreCreatedAgainFromMemory) {
  records::read_file(game::max, game::name);
  game::max = 2600;
  set_name(field("Li"));
  std::filesystem::remove(native(kScoreFile));
  std::filesystem::remove(native(kNameFile));
  records::read_file(game::max, game::name);
  EXPECT_EQ(file_bytes(kScoreFile), hex("28 0D 0A 00 00"));
  EXPECT_EQ(file_bytes(kNameFile), field("Li"));
  EXPECT_EQ(game::max, 2600);
  EXPECT_EQ(name_field(), field("Li"));
}

// On POSIX the tests run in the "C" locale, whose file names are UTF-8; on
// Windows the names are the same whatever the ANSI code page (the tests run
// under Wine in its default, non-Chinese one).
TEST_F(RecordFiles, FileNamesAreTheChineseNames) {
  records::read_file(game::max, game::name);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(u8"云阶叠星谣记录.txt")));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(u8"云阶叠星谣记录名字.txt")));
  EXPECT_EQ(records::native_file_name("\x81\x20"), "\x81\x20") << "a name that does not convert keeps its bytes";
}

#ifndef _WIN32
// A store puts new files in the place of the old ones: they keep the old
// files' permissions, and their owner where this user may give it.
TEST_F(RecordFiles, StoredFilesKeepTheirPermissionsAndOwner) {
  namespace fs = std::filesystem;
  const fs::perms modes[] = {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                             fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_write};
  put_file(kScoreFile, hex("00 00 00 00"));
  put_file(kNameFile, field(""));
  fs::permissions(native(kScoreFile), modes[0]);
  fs::permissions(native(kNameFile), modes[1]);
  const bool superuser = geteuid() == 0;
  constexpr uid_t kSomeoneElse = 65534;  // nobody
  if (superuser) {
    ASSERT_EQ(chown(native(kNameFile).c_str(), kSomeoneElse, kSomeoneElse), 0);
  }
  records::read_file(game::max, game::name);
  EXPECT_EQ(records::write_file(100, game::name).outcome, records::Outcome::stored);
  EXPECT_EQ(file_bytes(kScoreFile), hex("64 00 00 00"));
  EXPECT_EQ(fs::status(native(kScoreFile)).permissions(), modes[0]);
  EXPECT_EQ(fs::status(native(kNameFile)).permissions(), modes[1]);
  struct stat name_status;
  ASSERT_EQ(stat(native(kNameFile).c_str(), &name_status), 0);
  if (superuser) {
    EXPECT_EQ(name_status.st_uid, kSomeoneElse);
  }
}
#endif

TEST_F(RecordFiles, WriteFileCreatesNoMissingFile) {
  game::grade = 2600;
  EXPECT_EQ(records::write_file(game::grade, game::name).outcome, records::Outcome::failed);
  EXPECT_EQ(file_bytes(kScoreFile), std::nullopt);
  EXPECT_EQ(file_bytes(kNameFile), std::nullopt);
}

// A record file that can be neither opened nor created: the game goes on with
// no record, and storing one fails.
TEST_F(RecordFiles, UnopenableFileCountsAsNoRecord) {
  put_file(kNameFile, field("Wang"));
  std::filesystem::create_directory(native(kScoreFile));
  game::max = 2600;
  set_name(field("Li"));
  records::read_file(game::max, game::name);
  EXPECT_EQ(game::max, 0);
  EXPECT_EQ(name_field(), field(""));
  EXPECT_EQ(file_bytes(kNameFile), field("Wang"));
  game::grade = 100;
  set_name(field("Zhao"));
  EXPECT_EQ(records::write_file(game::grade, game::name).outcome, records::Outcome::failed);
  EXPECT_EQ(file_bytes(kNameFile), field("Wang")) << "the pair is written whole or not at all";
}

// Writable record files in a directory that takes no new files from this
// user: loaded, and a new record is written over them in place. Run as a user
// who is not the superuser (tests/unit/as_another_user.sh, as root).
TEST_F(RecordFiles, WritableFilesInAClosedDirectoryAreStoredInPlace) {
  put_file(kScoreFile, hex("10 27 00 00 FF"));
  put_file(kNameFile, field("Wang") + "TAIL");
  using std::filesystem::perms;
  for (const char* file : {kScoreFile, kNameFile})  // 666
    std::filesystem::permissions(native(file), perms::owner_read | perms::owner_write | perms::group_read |
                                                   perms::group_write | perms::others_read | perms::others_write);
  if (!make_unwritable()) GTEST_SKIP() << "the directory stays writable for this user";
  records::read_file(game::max, game::name);
  EXPECT_EQ(game::max, 10000);
  EXPECT_EQ(name_field(), field("Wang"));
  set_name(field("Li"));
  EXPECT_EQ(records::write_file(0x10A10, game::name).outcome, records::Outcome::stored);
  EXPECT_EQ(file_bytes(kScoreFile), hex("10 0D 0A 01 00")) << "its fifth byte written over, no byte beyond";
  EXPECT_EQ(file_bytes(kNameFile), field("Li") + "TAIL");
  // A new last byte 0D over the 0D 0A of a 0A: the file is cut after it, or it would read as a 0A.
  EXPECT_EQ(records::write_file(0x0A000000, game::name).outcome, records::Outcome::stored);
  EXPECT_EQ(records::write_file(0x0D000000, game::name).outcome, records::Outcome::stored);
  EXPECT_EQ(file_bytes(kScoreFile), hex("00 00 00 0D"));
  records::read_file(game::max, game::name);
  EXPECT_EQ(game::max, 0x0D000000);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
}

// A directory that may be entered but not read cannot be locked: a store in
// place there takes the score file's lock. While another game holds it, a
// store waits, and then compares with the record that game stored under it.
// (Without a lock two games finishing together mixed their records.) Run as a
// user who is not the superuser (tests/unit/as_another_user.sh, as root).
TEST_F(RecordFiles, AStoreInAnUnreadableDirectoryWaitsForTheScoreFilesLock) {
  put_file(kScoreFile, hex("10 27 00 00"));
  put_file(kNameFile, field("Wang"));
  using std::filesystem::perms;
  for (const char* file : {kScoreFile, kNameFile})  // 666
    std::filesystem::permissions(native(file), perms::owner_read | perms::owner_write | perms::group_read |
                                                   perms::group_write | perms::others_read | perms::others_write);
  if (!make_unreadable()) GTEST_SKIP() << "the directory stays readable for this user";
  records::read_file(game::max, game::name);
  ASSERT_EQ(game::max, 10000);

  records::FileSystem& files = records::platform_files();
  const std::string score = records::native_file_name(kScoreFile);
  std::unique_ptr<records::Lock> other_game = files.lock_in_place(score, 0);
  ASSERT_NE(other_game, nullptr);
  EXPECT_EQ(files.lock_in_place(score, 0), nullptr) << "a second holder";
  char name[50] = "Li";
  records::StoreResult result{records::Outcome::failed, 0};
  std::thread store([&] { result = records::write_file(20000, name); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  put_file(kScoreFile, hex("30 75 00 00"));  // the other game's 30000, written in place under its lock
  put_file(kNameFile, field("Zhao"));
  other_game.reset();
  store.join();
  EXPECT_EQ(result.outcome, records::Outcome::beaten);
  EXPECT_EQ(result.best, 30000);
  EXPECT_EQ(file_bytes(kScoreFile), hex("30 75 00 00"));
  EXPECT_EQ(file_bytes(kNameFile), field("Zhao"));
  EXPECT_EQ(records::write_file(40000, name).outcome, records::Outcome::stored) << "once the lock is free";
  EXPECT_EQ(file_bytes(kScoreFile), hex("40 9C 00 00"));
}

TEST_F(RecordFiles, UnwritableDirectoryCountsAsNoRecord) {
  if (!make_unwritable()) GTEST_SKIP() << "the directory stays writable for this user";
  game::max = 2600;
  set_name(field("Li"));
  records::read_file(game::max, game::name);
  EXPECT_EQ(game::max, 0);
  EXPECT_EQ(name_field(), field(""));
  EXPECT_EQ(records::write_file(game::grade, game::name).outcome, records::Outcome::failed);
}

// The platform's lock of the record pair: a second holder waits and gives up
// while the first holds it (another open of the same lock, as another game's
// would be), and takes it once the first lets go; nothing of it stays behind.
TEST_F(RecordFiles, LockIsExclusiveAndLeavesNothing) {
  records::FileSystem& files = records::platform_files();
  const std::string score = records::native_file_name(kScoreFile);
  {
    const std::unique_ptr<records::Lock> first = files.lock(score, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(files.lock(score, 100), nullptr);
  }
  EXPECT_NE(files.lock(score, 0), nullptr);
  EXPECT_TRUE(std::filesystem::is_empty(".")) << "the lock leaves a file behind";
}

// Another game holds the lock for as long as it likes: the set-up reads the
// record without it, and does not wait long for it. (It waited 3 s.)
TEST_F(RecordFiles, SetUpGoesOnWhileAnotherGameHoldsTheLock) {
  put_file(kScoreFile, hex("10 27 00 00"));
  put_file(kNameFile, field("Wang"));
  const std::unique_ptr<records::Lock> held = records::platform_files().lock(records::native_file_name(kScoreFile), 0);
  ASSERT_NE(held, nullptr);
  const auto started = std::chrono::steady_clock::now();
  records::read_file(game::max, game::name);
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(game::max, 10000);
  EXPECT_EQ(name_field(), field("Wang"));
  // A bound far above the wait for the lock, and below the 3 s it was.
  EXPECT_LT(waited, std::chrono::seconds(2));
}

struct ShownCase {
  const char* what;
  std::string field;  // the 50 bytes of name
  std::string shown;
};

TEST(ShownName, IsBoundedAndSafe) {
  const std::string zhang = GBK("张");  // GBK D5 C5
  std::string twenty_five_zhang;
  for (int i = 0; i < 25; ++i) twenty_five_zhang += zhang;
  const std::vector<ShownCase> cases = {
      {"empty", field(""), ""},
      {"ASCII", field("Li Bai"), "Li Bai"},
      {"GBK", field(GBK("张三")), GBK("张三")},
      {"ends at the zero byte", std::string("Li\0ngsan", 8) + std::string(42, 'x'), "Li"},
      {"no zero byte: 50 bytes", std::string(50, 'A'), std::string(50, 'A')},
      {"no zero byte: 25 GBK characters", twenty_five_zhang, twenty_five_zhang},
      {"no zero byte: a lead byte in the last place", "A" + twenty_five_zhang.substr(0, 48) + "\xD5",
       "A" + twenty_five_zhang.substr(0, 48) + "?"},
      {"escape sequence", field("\x1B[2Jx"), "?[2Jx"},
      {"line end, carriage return, tab, 1A", field("a\nb\rc\td\x1A"), "a?b?c?d?"},
      {"DEL", field("a\177b"), "a?b"},
      {"80 and FF start nothing", field("\200a\377"), "?a?"},
      {"lead byte before a blank", field("\xB0 x"), "? x"},
      {"lead byte before DEL", field("\xB0\x7F"), "??"},
      {"lead byte before a control byte", field("\xB0\x1B"), "??"},
      {"lead byte last", field("ab\xB0"), "ab?"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.field.size(), 50u);
    set_name(c.field);
    EXPECT_EQ(records::shown_name(game::name), c.shown);
  }
}

}  // namespace
