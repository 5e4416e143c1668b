// Plain text on POSIX: the locale decides the language and the encoding, as
// it does for the terminal (an ASCII-only locale gets UTF-8 here too).

#include "console/plain_text.h"

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "gbk/ascii_codeset.h"
#include "gbk/gbk_text.h"

namespace con {

namespace {

// The locale's encoding, after taking the user's locale once.
std::string output_codeset() {
  static const std::string codeset = [] {
    std::setlocale(LC_ALL, "");
    return std::string(gbk::text_encoding(nl_langinfo(CODESET)));
  }();
  return codeset;
}

}  // namespace

bool locale_is_chinese() {
  const std::string codeset = output_codeset();
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);  // "C" when the user's locale is not installed
  const bool chinese = messages != nullptr && std::strncmp(messages, "zh", 2) == 0;
  return chinese && (codeset == "UTF-8" || codeset == "GBK" || codeset == "GB18030");
}

bool write_plain_text(const std::string& gbk) {
  gbk::GbkText converter(output_codeset());
  const std::string text = converter.to_locale(gbk);
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

}  // namespace con
