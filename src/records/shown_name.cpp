// What of the record holder's name may reach the screen.
#include <cstring>
#include <string>

#include "gbk/gbk_bytes.h"
#include "records/records.h"

namespace records {

namespace {

constexpr char kStandIn[] = "?";

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }
bool is_printable_ascii(unsigned char byte) { return byte < 0x80 && !is_control(byte); }

}  // namespace

std::string shown_name(const char (&name)[kNameBytes]) {
  // A name file without a zero byte fills all 50 bytes: the name ends there.
  const void* zero = std::memchr(name, 0, kNameBytes);
  const std::size_t length =
      zero == nullptr ? kNameBytes : static_cast<std::size_t>(static_cast<const char*>(zero) - name);
  const auto* bytes = reinterpret_cast<const unsigned char*>(name);
  std::string shown;
  for (std::size_t i = 0; i < length; ++i) {
    if (is_printable_ascii(bytes[i])) {
      shown += static_cast<char>(bytes[i]);
    } else if (gbk::is_lead_byte(bytes[i]) && i + 1 < length && gbk::is_trail_byte(bytes[i + 1])) {
      shown.append(name + i, 2);
      ++i;
    } else {
      shown += kStandIn;  // a control byte, or a byte that starts no GBK character
    }
  }
  return shown;
}

}  // namespace records
