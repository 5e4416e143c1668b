// The POSIX key decoder, fed what a terminal may send: in one read and split
// into reads where the input says, with terminal key strings (terminfo's)
// taken from the input too, odd ones included, under a UTF-8, a GBK or a
// GB18030 locale. Properties: whole and split reads decode to the same keys;
// after a flush nothing is pending and the decoder reads on as a fresh one
// does; every character is a Unicode scalar value and every console code one
// that _getch can hand out.

#include "console/posix/key_decoder.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "console/backend.h"
#include "console/posix/key_map.h"
#include "gbk/gbk_text.h"

namespace {

struct Locale {
  const char* name;
  const char* codeset;  // what the key codes' GBK conversion is told
  locale_t handle;
};

Locale kLocales[] = {
    {"C.UTF-8", "UTF-8", nullptr},
    {"zh_CN.GBK", "GBK", nullptr},
    {"zh_CN.GB18030", "GB18030", nullptr},
};

constexpr int kKeys = static_cast<int>(con::Key::f12) + 1;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

std::vector<con::KeyEvent> decode(con::KeyDecoder& decoder, const std::vector<std::string>& reads) {
  std::vector<con::KeyEvent> events;
  for (const std::string& bytes : reads) decoder.feed(bytes.data(), bytes.size(), events);
  decoder.flush(events);
  check(!decoder.pending(), "nothing is pending after a flush");
  return events;
}

bool is_scalar_value(wchar_t c) { return c >= 0 && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (Locale& locale : kLocales) {
    locale.handle = newlocale(LC_CTYPE_MASK, locale.name, nullptr);
    if (locale.handle == nullptr) {
      std::fprintf(stderr, "no locale %s (tools/ensure-locales.sh makes it)\n", locale.name);
      std::exit(1);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const Locale& locale = kLocales[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kLocales) - 1)];
  uselocale(locale.handle);

  // Up to four key strings of the terminal, of any bytes.
  std::vector<std::pair<std::string, con::Key>> terminal_keys;
  for (int count = input.ConsumeIntegralInRange(0, 4); count > 0; --count) {
    std::string sequence = input.ConsumeRandomLengthString(40);
    terminal_keys.emplace_back(std::move(sequence), static_cast<con::Key>(input.ConsumeIntegralInRange(0, kKeys - 1)));
  }
  // The reads: their sizes, then the bytes.
  std::vector<std::size_t> sizes;
  for (int count = input.ConsumeIntegralInRange(0, 8); count > 0; --count)
    sizes.push_back(input.ConsumeIntegralInRange<std::size_t>(0, 64));
  const std::string bytes = input.ConsumeRemainingBytesAsString();
  std::vector<std::string> reads;
  std::size_t pos = 0;
  for (std::size_t read_size : sizes) {
    reads.push_back(bytes.substr(pos, read_size));
    pos = std::min(bytes.size(), pos + read_size);
  }
  reads.push_back(bytes.substr(pos));

  con::KeyDecoder whole_decoder(terminal_keys);
  const std::vector<con::KeyEvent> whole = decode(whole_decoder, {bytes});
  con::KeyDecoder split_decoder(terminal_keys);
  check(decode(split_decoder, reads) == whole, "split reads decode as the whole");

  // A wait that ends after each read: after each flush the decoder reads the
  // next as a fresh decoder does.
  con::KeyDecoder waiting(terminal_keys);
  for (const std::string& read : reads) {
    con::KeyDecoder fresh(terminal_keys);
    check(decode(waiting, {read}) == decode(fresh, {read}), "a flushed decoder reads on as a fresh one");
  }

  gbk::GbkText gbk(locale.codeset);
  std::vector<int> codes;
  for (const con::KeyEvent& event : whole) {
    if (event.type == con::KeyEvent::Type::character) check(is_scalar_value(event.character), "a character is one");
    if (event.type == con::KeyEvent::Type::alt)
      check(event.character >= 0x20 && event.character <= 0x7E, "Alt goes with a printable character");
    con::append_key_codes(event, gbk, codes);
  }
  for (const int code : codes)
    check((code >= 0 && code <= 0xFF) || code == con::extended_prefix(0) || code == con::extended_prefix(224),
          "a console code is a byte or a marked prefix");
  uselocale(LC_GLOBAL_LOCALE);
  return 0;
}
