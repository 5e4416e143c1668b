// On POSIX the record files' file system is the POSIX one as it stands.
#include "records/posix_files.h"

namespace records {

FileSystem& platform_files() { return posix_files(); }

}  // namespace records
