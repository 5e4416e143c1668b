// The record files in the browser: file names in UTF-8, and data that is in
// the page's file system once flushed, stored in the browser's storage by
// store_written_files().

#include "console/platform.h"
#include "console/web/page.h"
#include "console/web/stored_files.h"

namespace con {

namespace {

bool written_since_stored = false;

}  // namespace

std::string native_file_name(const std::string& gbk_name) { return web::utf8_from_gbk(gbk_name); }

bool flush_to_disk(std::FILE* file) {
  web::note_file_written();
  return std::fflush(file) == 0;
}

namespace web {

void note_file_written() { written_since_stored = true; }

void store_written_files() {
  if (!written_since_stored) return;
  written_since_stored = false;
  store_files();
}

}  // namespace web

}  // namespace con
