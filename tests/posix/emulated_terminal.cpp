#include "emulated_terminal.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdint>
#include <cstdio>

#include "console/posix/east_asian_width_table.h"

namespace {

// libvterm draws every ambiguous glyph one column wide and has no setting for
// two: the layer writes a Hangul syllable (two columns in libvterm, none in
// GBK) in its place and gives the original back when the cell is read.
constexpr char32_t kFirstStandIn = 0xAC00;
constexpr char32_t kLastStandIn = 0xD7A3;

bool is_ambiguous(char32_t code) {
  for (const con::EastAsianWidthRange& range : con::kGbkEastAsianWidths)
    if (code >= range.first && code <= range.last) return range.width == con::EastAsianWidth::ambiguous;
  return false;
}

void append_utf8(char32_t code, std::string& out) {  // a code point of three bytes, as the stand-ins
  out += static_cast<char>(0xE0 | (code >> 12));
  out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code & 0x3F));
}

int palette_index(const VTermColor& colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

}  // namespace

EmulatedTerminal::EmulatedTerminal(int rows, int cols, Wrap wrap, int ambiguous_columns)
    : vt_(vterm_new(rows, cols)),
      screen_(vterm_obtain_screen(vt_)),
      cols_(cols),
      wrap_(wrap),
      ambiguous_columns_(ambiguous_columns) {
  vterm_set_utf8(vt_, 1);
  // libvterm keeps the pointers to these.
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks c{};
    // A glyph written into the last column damages a cell or two that end there.
    c.damage = [](VTermRect rect, void* user) {
      auto* self = static_cast<EmulatedTerminal*>(user);
      if (rect.end_row == rect.start_row + 1 && rect.end_col == self->cols_ && rect.start_col >= self->cols_ - 2)
        self->last_column_written_ = true;
      return 1;
    };
    c.sb_pushline = [](int, const VTermScreenCell*, void*) {
      ADD_FAILURE() << "the terminal scrolled";
      return 1;
    };
    return c;
  }();
  static const VTermParserCallbacks unknown = [] {
    VTermParserCallbacks c{};
    c.control = [](unsigned char control, void*) {
      ADD_FAILURE() << "unexpected control " << static_cast<int>(control);
      return 1;
    };
    c.csi = [](const char*, const long*, int, const char*, char command, void*) {
      ADD_FAILURE() << "unexpected control sequence ending in " << command;
      return 1;
    };
    return c;
  }();
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_set_unrecognised_fallbacks(screen_, &unknown, nullptr);
  vterm_screen_reset(screen_, 1);
}

EmulatedTerminal::~EmulatedTerminal() { vterm_free(vt_); }

void EmulatedTerminal::feed(const std::string& bytes) {
  const std::string input = translate(bytes);
  if (wrap_ == Wrap::late) {
    vterm_input_write(vt_, input.data(), input.size());
    return;
  }
  // libvterm wraps late only: byte by byte, a glyph that fills the last
  // column is followed by the move to the next row that such a terminal makes.
  for (const char byte : input) {
    last_column_written_ = false;
    vterm_input_write(vt_, &byte, 1);
    if (last_column_written_) vterm_input_write(vt_, "\r\n", 2);
  }
}

// Puts the stand-ins in and VT52's ESC Y row col, which libvterm does not
// know, as the ANSI address.
std::string EmulatedTerminal::translate(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1B && i + 3 < bytes.size() && bytes[i + 1] == 'Y') {
      char address[16];
      std::snprintf(address, sizeof address, "\x1b[%d;%dH", bytes[i + 2] - ' ' + 1, bytes[i + 3] - ' ' + 1);
      out += address;
      i += 4;
      continue;
    }
    const std::size_t size = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t code = size == 1 ? byte : byte & (0x3F >> (size - 1));
    for (std::size_t k = 1; k < size && i + k < bytes.size(); ++k) code = code << 6 | (bytes[i + k] & 0x3F);
    EXPECT_FALSE(code >= kFirstStandIn && code <= kLastStandIn) << "a glyph the layer stands in for others";
    if (size > 1 && ambiguous_columns_ == 2 && is_ambiguous(code)) {
      std::size_t index = 0;
      while (index < stood_in_.size() && stood_in_[index] != code) ++index;
      if (index == stood_in_.size()) stood_in_.push_back(code);
      append_utf8(kFirstStandIn + static_cast<char32_t>(index), out);
    } else {
      out.append(bytes, i, size);
    }
    i += size;
  }
  return out;
}

EmulatedTerminal::Cell EmulatedTerminal::at(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  const char32_t code = cell.chars[0];
  // The right half of a two-column glyph keeps no colours of its own.
  if (code == UINT32_MAX && col > 0) vterm_screen_get_cell(screen_, VTermPos{row, col - 1}, &cell);
  wchar_t glyph = code == 0 ? L' ' : code == UINT32_MAX ? 0 : static_cast<wchar_t>(code);
  if (code >= kFirstStandIn && code - kFirstStandIn < stood_in_.size())
    glyph = static_cast<wchar_t>(stood_in_[code - kFirstStandIn]);
  return {glyph, palette_index(cell.fg), palette_index(cell.bg)};
}
