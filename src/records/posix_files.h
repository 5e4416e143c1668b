#pragma once
// The POSIX file system of the record files (posix_files.cpp): the platform's
// own on POSIX, and the one beneath the page's, which adds the browser's
// storage and its lock (web_files.cpp).

#include "records/files.h"

namespace records {

FileSystem& posix_files();

}  // namespace records
