// Placeholder until the record files land.
#include "records/records.h"

#include <cstring>

#include "core/game.h"

namespace records {
void read_file() {}
bool write_file() { return false; }
std::string shown_name() { return std::string(game::name, strnlen(game::name, sizeof game::name)); }
}  // namespace records
