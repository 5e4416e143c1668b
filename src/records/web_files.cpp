// The record files' file system in the page: emscripten's POSIX files in the
// page's memory, kept in the browser's storage (web/records_storage.js). The
// lock of the record pair is the browser's lock that every tab of the page
// takes (web/records_lock.js); whoever holds it first loads what is stored
// now, so that a tab never compares with, or stores over, a record that
// another tab has replaced since. Each push of a directory to the disk
// stores the changed files in the browser, under that lock only: a tab
// without it could put its older files back over another tab's record.
//
// emscripten's fsync of a file kept in IndexedDB stores the whole directory
// itself, outside the lock and past the page's note that the browser keeps
// nothing; so fsync is never called here, and the directory's push stores
// the files that a file's push would.

#include <emscripten.h>

#include <utility>

#include "records/posix_files.h"
#include "records/record_store.h"

EM_ASYNC_JS(int, page_lock_records, (int patience_ms), { return await Module.lockRecords(patience_ms); });
EM_JS(void, page_unlock_records, (), { Module.unlockRecords(); });
EM_ASYNC_JS(int, page_load_stored_records, (), { return await Module.loadStoredRecords(); });
EM_ASYNC_JS(int, page_store_changed_records, (), { return await Module.storeChangedRecords(); });

namespace records {

namespace {

bool holding_lock = false;  // this tab holds the page's lock of the record pair

class PageLock : public Lock {
 public:
  PageLock() { holding_lock = true; }
  ~PageLock() override {
    holding_lock = false;
    page_unlock_records();
  }
};

// A new file in the page's memory: it reaches the browser with its directory.
class MemoryNewFile : public NewFile {
 public:
  explicit MemoryNewFile(std::unique_ptr<NewFile> file) : file_(std::move(file)) {}
  bool write(const std::string& bytes) override { return file_->write(bytes); }
  bool copy_beyond(const std::string& old) override { return file_->copy_beyond(old); }
  bool cut() override { return file_->cut(); }
  bool flush() override { return true; }
  bool close() override { return file_->close(); }

 private:
  std::unique_ptr<NewFile> file_;
};

class WebFiles : public FileSystem {
 public:
  std::string target(const std::string& path) override { return files_.target(path); }
  Found read(const std::string& path, std::string& bytes, std::size_t most) override {
    return files_.read(path, bytes, most);
  }
  std::unique_ptr<NewFile> create(const std::string& path, const std::string& like) override {
    std::unique_ptr<NewFile> file = files_.create(path, like);
    if (file == nullptr) return nullptr;
    return std::make_unique<MemoryNewFile>(std::move(file));
  }
  std::unique_ptr<NewFile> overwrite(const std::string& path) override {
    std::unique_ptr<NewFile> file = files_.overwrite(path);
    if (file == nullptr) return nullptr;
    return std::make_unique<MemoryNewFile>(std::move(file));
  }
  bool takes_new_files(const std::string& path) override { return files_.takes_new_files(path); }
  bool rename(const std::string& from, const std::string& to) override { return files_.rename(from, to); }
  bool remove(const std::string& path) override { return files_.remove(path); }
  Found probe(const std::string& path) override { return files_.probe(path); }

  bool flush_dir(const std::string&) override { return !holding_lock || page_store_changed_records() != 0; }

  // Every take of the page's lock waits as long as a store's, whatever
  // `wait_ms`: the records in the browser are loaded only under it.
  std::unique_ptr<Lock> lock(const std::string&, int) override {
    if (page_lock_records(kStoreLockWaitMs) == 0) return nullptr;
    auto lock = std::make_unique<PageLock>();
    // Without the browser's storage the files in memory are all there is.
    page_load_stored_records();
    return lock;
  }

 private:
  FileSystem& files_ = posix_files();
};

}  // namespace

FileSystem& platform_files() {
  static WebFiles files;
  return files;
}

}  // namespace records
