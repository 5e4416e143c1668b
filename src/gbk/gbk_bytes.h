#pragma once
// The byte classes of GBK text: ASCII bytes stand alone; a lead byte and a
// trail byte after it make one double-byte character.

namespace gbk {

inline bool is_lead_byte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
inline bool is_trail_byte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

}  // namespace gbk
