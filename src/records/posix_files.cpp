// The record files' file system on POSIX: regular files only, opened without
// waiting, data and directory entries pushed to the disk, and flock(2) on the
// working directory as the lock of the record pair; a store in place locks
// the score file too, which can be locked also where the directory may be
// entered but not read. The names are in posix_file_name.cpp.
#include "records/posix_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "records/posix_file_copy.h"

namespace records {

namespace {

constexpr int kLockPauseMs = 10;  // between two tries of the lock
constexpr int kMostLinks = 40;    // as the kernel follows them

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// The directory part of a path, "." for a bare name.
std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Gives a new file the owner and group of the file it replaces, as far as
// this user may (the superuser may give both, others a group of their own).
void copy_owner(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return;
  // Neither: the new file stays this user's, as a created one is.
}

class PosixNewFile : public NewFile {
 public:
  explicit PosixNewFile(int fd) : fd_(fd) {}
  ~PosixNewFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool write(const std::string& bytes) override {
    if (!write_all(fd_, bytes)) return false;
    written_ += static_cast<off_t>(bytes.size());
    return true;
  }
  bool copy_beyond(const std::string& old) override {
    const int from = ::open(old.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (from < 0) return false;
    const bool copied = records::copy_beyond(from, fd_, written_);
    ::close(from);
    return copied;
  }
  bool cut() override { return ::ftruncate(fd_, written_) == 0; }
  bool flush() override { return ::fsync(fd_) == 0; }
  bool close() override {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
  off_t written_ = 0;
};

// flock(2) on an open descriptor, waiting up to about `wait_ms` for another
// holder; false when it is not had.
bool lock_descriptor(int fd, int wait_ms) {
  for (int tries = wait_ms / kLockPauseMs; tries >= 0; --tries) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if ((errno != EWOULDBLOCK && errno != EINTR) || tries == 0) break;
    const timespec pause = {0, kLockPauseMs * 1000000L};
    ::nanosleep(&pause, nullptr);
  }
  return false;
}

// Whether the file open at `fd` is the one that stands at `path` now.
bool still_at(int fd, const std::string& path) {
  struct stat open_file;
  struct stat at_path;
  return ::fstat(fd, &open_file) == 0 && ::stat(path.c_str(), &at_path) == 0 && open_file.st_dev == at_path.st_dev &&
         open_file.st_ino == at_path.st_ino;
}

// The flocks held on its descriptors, let go when they close.
class DescriptorLock : public Lock {
 public:
  DescriptorLock() = default;
  explicit DescriptorLock(int fd) : fds_{fd} {}
  ~DescriptorLock() override {
    for (int fd : fds_) ::close(fd);
  }
  void add(int fd) { fds_.push_back(fd); }

 private:
  std::vector<int> fds_;
};

class PosixFiles : public FileSystem {
 public:
  std::string target(const std::string& path) override {
    std::string current = path;
    for (int hops = 0; hops < kMostLinks; ++hops) {
      struct stat status;
      if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
      std::vector<char> link(static_cast<std::size_t>(status.st_size) + 256);
      const ssize_t length = ::readlink(current.c_str(), link.data(), link.size());
      if (length < 0 || static_cast<std::size_t>(length) >= link.size()) return current;
      std::string next(link.data(), static_cast<std::size_t>(length));
      // A relative link is relative to the directory that holds it.
      if (next.empty() || next[0] != '/') next = directory_of(current) + "/" + next;
      current = next;
    }
    return current;  // a loop of links: opening it fails later
  }

  Found read(const std::string& path, std::string& bytes, std::size_t most) override {
    // Looked at before it is opened: opening a device can itself do something.
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) return errno == ENOENT ? Found::missing : Found::unusable;
    if (!S_ISREG(status.st_mode)) return Found::unusable;
    // Opened for writing too, as a file this program cannot write is not its record.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? Found::missing : Found::unusable;
    Found found = Found::unusable;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
      // Only the bytes asked for: a huge file costs what a small one does.
      bytes.assign(most, '\0');
      std::size_t done = 0;
      ssize_t got = 1;
      while (done < most && ((got = ::read(fd, &bytes[done], most - done)) > 0 || (got < 0 && errno == EINTR)))
        if (got > 0) done += static_cast<std::size_t>(got);
      bytes.resize(done);
      if (got >= 0) found = Found::file;
    }
    ::close(fd);
    return found;
  }

  std::unique_ptr<NewFile> create(const std::string& path, const std::string& like) override {
    struct stat status;
    const bool copy_mode = !like.empty() && ::stat(like.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    // Whatever stood at the name goes, so that the file is our own new one
    // and no link or FIFO planted there is followed.
    if (!remove(path)) return nullptr;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    if (copy_mode) {
      copy_owner(fd, status);
      ::fchmod(fd, status.st_mode & 07777);
    }
    return std::make_unique<PosixNewFile>(fd);
  }

  std::unique_ptr<NewFile> overwrite(const std::string& path) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
      ::close(fd);
      return nullptr;
    }
    return std::make_unique<PosixNewFile>(fd);
  }

  bool takes_new_files(const std::string& path) override {
    if (::faccessat(AT_FDCWD, directory_of(path).c_str(), W_OK | X_OK, AT_EACCESS) == 0) return true;
    return errno != EACCES && errno != EPERM;
  }

  bool rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

  Found probe(const std::string& path) override {
    struct stat status;
    if (::lstat(path.c_str(), &status) == 0) return Found::file;
    return errno == ENOENT ? Found::missing : Found::unusable;
  }

  bool flush_dir(const std::string& path) override {
    const int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems take no fsync of a directory: their entries need none.
    const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return flushed;
  }

  std::unique_ptr<Lock> lock(const std::string& path, int wait_ms) override {
    // The directory, not a record file: a store renames new files over those.
    const int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (lock_descriptor(fd, wait_ms)) return std::make_unique<DescriptorLock>(fd);
    ::close(fd);
    return nullptr;
  }

  std::unique_ptr<Lock> lock_in_place(const std::string& path, int wait_ms) override {
    auto held = std::make_unique<DescriptorLock>();
    // The directory where it may be read, as every other store takes it.
    const int dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      held->add(dir);
      if (!lock_descriptor(dir, wait_ms)) return nullptr;
    }
    // Then the score file, which a store in place never replaces; a file
    // renamed over it while this one waited is another, whose lock is taken.
    for (int tries = 0; tries < kMostLinks; ++tries) {
      struct stat status;  // looked at first, as opening a device can itself do something
      if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
      const int file = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
      if (file < 0) return nullptr;
      const bool locked = lock_descriptor(file, wait_ms);
      if (locked && still_at(file, path)) {
        held->add(file);
        return held;
      }
      ::close(file);
      if (!locked) return nullptr;
    }
    return nullptr;
  }
};

}  // namespace

FileSystem& posix_files() {
  static PosixFiles files;
  return files;
}

}  // namespace records
