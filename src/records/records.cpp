#include "records/records.h"

#include "gbk/gbk.h"
#include "records/files.h"

namespace records {

namespace {

constexpr const char* kScoreFile = GBK("云阶叠星谣记录.txt");     // the best score
constexpr const char* kNameFile = GBK("云阶叠星谣记录名字.txt");  // its holder's name

// The file system takes paths in its native form, so both names are converted on each call.
RecordPaths working_dir_paths() { return {native_file_name(kScoreFile), native_file_name(kNameFile)}; }

}  // namespace

void read_file(std::int32_t& max, char (&name)[kNameBytes]) { load(platform_files(), working_dir_paths(), max, name); }

std::int32_t stored_best(std::int32_t max) { return best_stored_now(platform_files(), working_dir_paths(), max); }

StoreResult write_file(std::int32_t grade, const char (&name)[kNameBytes]) {
  return store(platform_files(), working_dir_paths(), grade, name);
}

}  // namespace records
