#pragma once
// The file operations the record files need, behind one small interface: the
// platform's own (posix_files.cpp, win32_files.cpp and the page's
// web_files.cpp) and fakes in the tests. Only the files of src/records/ named
// for their platform (posix_*, win32_*, web_*: these, the copy files and the
// name files) include a platform header.
//
// Paths are strings in the platform's own form, as native_file_name() gives
// them, with ASCII suffixes added where a file of our own sits beside them.

#include <cstddef>
#include <memory>
#include <string>

namespace records {

// What stands at a path.
enum class Found {
  file,      // a regular file that this program may read and write
  missing,   // nothing (a link to nothing counts as missing)
  unusable,  // anything else: a directory, a FIFO, a device, a file without access
};

// A file being written, from its offset 0 on: written, pushed to the disk,
// closed.
class NewFile {
 public:
  virtual ~NewFile() = default;
  virtual bool write(const std::string& bytes) = 0;
  // Copies the bytes of the file at `old` that lie beyond those written so
  // far, each to the same offset, in constant memory; where the platform can
  // tell them, the holes of a sparse file stay holes.
  virtual bool copy_beyond(const std::string& old) = 0;
  // Cuts the file at the end of the bytes written so far, dropping all that
  // lay beyond them.
  virtual bool cut() = 0;
  // Pushes the written bytes to the disk.
  virtual bool flush() = 0;
  virtual bool close() = 0;
};

// Held while it lives: no other game in the same working directory reads or
// writes the record files meanwhile.
class Lock {
 public:
  virtual ~Lock() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Where writes meant for `path` belong: the path itself, or the final target
  // of a symbolic link, so that the link stays a link.
  virtual std::string target(const std::string& path) = 0;
  // Reads the first `most` bytes of a regular file (all of a shorter one),
  // never waiting: a FIFO or a device is unusable and is not read.
  virtual Found read(const std::string& path, std::string& bytes, std::size_t most) = 0;
  // Creates `path` empty, replacing a file of that name, with the permissions
  // of the file at `like` where there is one; nullptr when that fails.
  virtual std::unique_ptr<NewFile> create(const std::string& path, const std::string& like) = 0;
  // Opens the existing regular file at `path` to write over its bytes from
  // offset 0 on, keeping its length and all that lies beyond; nullptr when
  // that fails.
  virtual std::unique_ptr<NewFile> overwrite(const std::string& path) = 0;
  // False when this user may not create files in the directory that holds
  // `path`; true when it may, or when that cannot be told beforehand.
  virtual bool takes_new_files(const std::string& path) = 0;
  // Puts `from` in the place of `to` in one step.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // True when nothing is left at `path`, also when there was nothing.
  virtual bool remove(const std::string& path) = 0;
  // Whether anything stands at `path`, a link to nothing included; unusable
  // when that cannot be told.
  virtual Found probe(const std::string& path) = 0;
  // Pushes the directory that holds `path` to the disk, where the platform
  // needs that for a created, renamed or removed file to stay so.
  virtual bool flush_dir(const std::string& path) = 0;
  // Takes the exclusive lock of the record pair whose score file is `path`,
  // waiting up to about `wait_ms` for another game; nullptr when it cannot be
  // had.
  virtual std::unique_ptr<Lock> lock(const std::string& path, int wait_ms) = 0;
  // The lock of the record pair for a store that writes over the record
  // files in place, and so never replaces the score file at `path`: as
  // lock(), and where the platform has it, the score file's own lock too,
  // which can be had also where the directory cannot be locked (one that may
  // be entered but not read); nullptr when either cannot be had.
  virtual std::unique_ptr<Lock> lock_in_place(const std::string& path, int wait_ms) { return lock(path, wait_ms); }
};

// The platform's file system.
FileSystem& platform_files();

// A file name given in GBK, in the platform's form: the locale's encoding on
// POSIX (UTF-8 for a plain ASCII locale); UTF-8 on Windows, whose wide file
// functions take it converted to UTF-16, so that the name is the same on
// every Windows whatever its ANSI code page.
std::string native_file_name(const std::string& gbk_name);

}  // namespace records
