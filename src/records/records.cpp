// Placeholder until the record files land.
#include "records/records.h"

namespace records {
void read_file() {}
bool write_file() { return false; }
}  // namespace records
