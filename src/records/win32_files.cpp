// The record files' file system on Windows: names converted from code page
// 936 and opened with the wide functions, so that they are the same on every
// Windows whatever its ANSI code page; regular disk files only; data pushed
// to the disk; and LockFileEx on a lock file beside the score file, which
// goes when its last handle closes.
#include <windows.h>

#include "records/files.h"

namespace records {

namespace {

constexpr int kLockPauseMs = 10;  // between two tries of the lock
constexpr DWORD kChunkBytes = 64 * 1024;
constexpr UINT kGbk = 936;
constexpr char kLockSuffix[] = ".lock";

std::wstring to_wide(UINT code_page, const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size =
      MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string to_utf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

// Paths in their native form are UTF-8.
std::wstring wide_path(const std::string& path) { return to_wide(CP_UTF8, path); }

bool write_all(HANDLE file, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, nullptr) || wrote == 0)
      return false;
    done += wrote;
  }
  return true;
}

// Copies what `from` holds from its file pointer on to `to`, a chunk at a time.
bool copy_rest(HANDLE from, HANDLE to) {
  std::string chunk(kChunkBytes, '\0');
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, chunk.data(), kChunkBytes, &got, nullptr)) return false;
    if (got == 0) return true;
    if (!write_all(to, chunk.substr(0, got))) return false;
  }
}

class Win32NewFile : public NewFile {
 public:
  explicit Win32NewFile(HANDLE file) : file_(file) {}
  ~Win32NewFile() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  bool write(const std::string& bytes) override {
    if (!write_all(file_, bytes)) return false;
    written_ += bytes.size();
    return true;
  }
  // In constant memory; the holes of a sparse file are written out.
  bool copy_beyond(const std::string& old) override {
    const HANDLE from =
        CreateFileW(wide_path(old).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (from == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(written_);
    const bool copied = GetFileType(from) == FILE_TYPE_DISK && SetFilePointerEx(from, at, nullptr, FILE_BEGIN) &&
                        copy_rest(from, file_);
    CloseHandle(from);
    return copied;
  }
  bool cut() override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(written_);
    return SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) && SetEndOfFile(file_);
  }
  bool flush() override { return FlushFileBuffers(file_) != 0; }
  bool close() override {
    const HANDLE file = file_;
    file_ = INVALID_HANDLE_VALUE;
    return CloseHandle(file) != 0;
  }

 private:
  HANDLE file_;
  unsigned long long written_ = 0;
};

class FileLock : public Lock {
 public:
  explicit FileLock(HANDLE file) : file_(file) {}
  ~FileLock() override {
    OVERLAPPED at = {};
    UnlockFileEx(file_, 0, 1, 0, &at);
    CloseHandle(file_);
  }

 private:
  HANDLE file_;
};

class Win32Files : public FileSystem {
 public:
  // Links are left to the file functions, which follow them on reading.
  std::string target(const std::string& path) override { return path; }

  Found read(const std::string& path, std::string& bytes, std::size_t most) override {
    const HANDLE file = CreateFileW(wide_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Found::missing : Found::unusable;
    }
    Found found = Found::unusable;
    if (GetFileType(file) == FILE_TYPE_DISK) {
      // Only the bytes asked for: a huge file costs what a small one does.
      bytes.assign(most, '\0');
      std::size_t done = 0;
      DWORD got = 0;
      BOOL ok = TRUE;
      while (done < most && (ok = ReadFile(file, &bytes[done], static_cast<DWORD>(most - done), &got, nullptr)) &&
             got > 0)
        done += got;
      bytes.resize(done);
      if (ok) found = Found::file;
    }
    CloseHandle(file);
    return found;
  }

  std::unique_ptr<NewFile> create(const std::string& path, const std::string&) override {
    if (!remove(path)) return nullptr;
    const HANDLE file =
        CreateFileW(wide_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32NewFile>(file);
  }

  std::unique_ptr<NewFile> overwrite(const std::string& path) override {
    const HANDLE file =
        CreateFileW(wide_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    if (GetFileType(file) != FILE_TYPE_DISK) {
      CloseHandle(file);
      return nullptr;
    }
    return std::make_unique<Win32NewFile>(file);
  }

  // A directory's access list is not looked at beforehand: every store here
  // writes the new pair beside the record files.
  bool takes_new_files(const std::string&) override { return true; }

  bool rename(const std::string& from, const std::string& to) override {
    return MoveFileExW(wide_path(from).c_str(), wide_path(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  bool remove(const std::string& path) override {
    if (DeleteFileW(wide_path(path).c_str())) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }

  Found probe(const std::string& path) override {
    if (GetFileAttributesW(wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES) return Found::file;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Found::missing : Found::unusable;
  }

  // The file system keeps its directories consistent itself.
  bool flush_dir(const std::string&) override { return true; }

  std::unique_ptr<Lock> lock(const std::string& path, int wait_ms) override {
    const std::wstring name = wide_path(path + kLockSuffix);
    for (int tries = wait_ms / kLockPauseMs; tries >= 0; --tries) {
      // While the last holder's handle closes, the file is about to go and
      // cannot be opened: try again.
      const HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        OVERLAPPED at = {};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
          return std::make_unique<FileLock>(file);
        CloseHandle(file);
      }
      if (tries > 0) Sleep(kLockPauseMs);
    }
    return nullptr;
  }
};

}  // namespace

FileSystem& platform_files() {
  static Win32Files files;
  return files;
}

std::string native_file_name(const std::string& gbk_name) {
  const std::string utf8 = to_utf8(to_wide(kGbk, gbk_name));
  return utf8.empty() ? gbk_name : utf8;
}

}  // namespace records
