#pragma once
// Runs each test in a fresh, empty working directory of its own, with the
// program-wide record values zero as at program start, and reads and writes
// the record files there byte for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "core/game.h"
#include "gbk/gbk.h"
#include "records/files.h"

namespace fresh_work_dir {

inline constexpr const char* kScoreFile = GBK("云阶叠星谣记录.txt");
inline constexpr const char* kNameFile = GBK("云阶叠星谣记录名字.txt");

// The path of a record file as the tests' own file functions take it: the
// file system's form of the name, which is UTF-8 on Windows.
inline std::filesystem::path native(const char* gbk_name) {
  return std::filesystem::u8path(records::native_file_name(gbk_name));
}

// The file's bytes, or nothing when it does not exist.
inline std::optional<std::string> file_bytes(const char* gbk_name) {
  std::ifstream in(native(gbk_name), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void put_file(const char* gbk_name, const std::string& bytes) {
  std::ofstream(native(gbk_name), std::ios::binary) << bytes;
}

// Bytes written as hex pairs: "28 0D 0A".
inline std::string hex(const std::string& pairs) {
  std::string bytes;
  for (std::size_t i = 0; i < pairs.size(); i += 3)
    bytes += static_cast<char>(std::stoi(pairs.substr(i, 2), nullptr, 16));
  return bytes;
}

// A name field: the text, then zero bytes up to 50.
inline std::string field(const std::string& text) { return text + std::string(50 - text.size(), '\0'); }

inline void set_name(const std::string& field_bytes) { std::memcpy(game::name, field_bytes.data(), sizeof game::name); }
inline std::string name_field() { return std::string(game::name, sizeof game::name); }

class FreshWorkDir : public ::testing::Test {
 protected:
  void SetUp() override { enter_fresh_dir(); }
  void TearDown() override { leave_dir(); }

  // Makes a new empty working directory the current one and puts the record
  // values back to zero; a table of cases calls it again for each case.
  void enter_fresh_dir() {
    if (!dir_.empty()) leave_dir();
    previous_ = std::filesystem::current_path();
    std::random_device random;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    do {
      dir_ = std::filesystem::temp_directory_path() /
             ("yunjie-" + std::string(test->test_suite_name()) + "-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(dir_));
    std::filesystem::current_path(dir_);
    game::grade = 0;
    game::max = 0;
    std::memset(game::name, 0, sizeof game::name);
  }

  void leave_dir() {
    std::filesystem::current_path(previous_);
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir_);
    dir_.clear();
  }

  // Takes write access to the working directory away; false when that does
  // not stop a file from being created there (as for the superuser).
  bool make_unwritable() {
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::filesystem::path probe = dir_ / "probe";
    if (!std::ofstream(probe)) return true;
    std::filesystem::remove(probe);
    return false;
  }

  // Leaves the working directory only to be entered, as a root-owned 0711
  // one is to a player: neither read nor written; false when it can still be
  // read (as by the superuser).
  bool make_unreadable() {
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_exec);
    std::error_code error;
    std::filesystem::directory_iterator listing(dir_, error);
    return static_cast<bool>(error);
  }

  // Puts a directory where the score file belongs, so that it can be neither
  // opened nor created, whoever runs the test.
  void block_score_file() { std::filesystem::create_directory(native(kScoreFile)); }

 private:
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

}  // namespace fresh_work_dir
