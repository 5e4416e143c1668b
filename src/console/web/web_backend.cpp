// The console in a web page: the layer's screen copy is painted into the
// page's terminal, keys come from the page as console key codes, and every
// wait is an await of the page, so that the browser runs meanwhile and a wait
// for a key costs nothing. Before each wait the record files, if they
// changed, go to the browser's storage: right after a record is written, the
// game-over screen waits for its answer.

#include <limits>
#include <memory>

#include "console/platform.h"
#include "console/screen_model.h"
#include "console/web/page.h"
#include "console/web/page_painter.h"

namespace con {

// The page marks extended-key prefixes with this same bit (web/keys.js).
static_assert(kExtendedKeyMark == 0x100);

namespace {

// The terminal's alternate screen is a fixed grid like the console's buffer:
// no scrollback, and a resize does not rewrap its lines.
const char kAlternateScreen[] = "\x1b[?1049h";
const char kDefaultColours[] = "\x1b[0m";
const char kHideCursor[] = "\x1b[?25l";

class WebConsole final : public Backend {
 public:
  WebConsole() : output_(kAlternateScreen) {}

  ~WebConsole() override {
    // The cursor goes: nothing takes the terminal over after the program, and
    // a cursor would only show under the last text.
    web::write_to_page(std::string(kDefaultColours) + kHideCursor);
    web::program_ended();
  }

  void present(ScreenModel& screen) override {
    painter_.paint(screen, output_);
    web::write_to_page(output_);
    output_.clear();
  }

  // The last screen stays on the page after the program.
  void leave(ScreenModel& screen) override { present(screen); }

  bool woken_before(Nanos deadline) override {
    return web::wait_for_key(millis_until(deadline, now(), -1, std::numeric_limits<int>::max()));
  }

  void take_keys(std::vector<int>& codes) override {
    for (int code; (code = web::take_key()) >= 0;) codes.push_back(code);
  }

  bool typed_lines_from_keyboard() const override { return true; }
  bool read_piped_line(std::string&) override { return false; }

  // The painter sends the screen copy's size with the screen itself.
  void request_size(int, int) override {}

  void set_title(const std::string& gbk_text) override {
    std::string title;
    for (const char byte : gbk_text)
      if (static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F) title += byte;
    output_ += "\x1b]2;" + title + "\x07";
  }

 private:
  web::PagePainter painter_;
  std::string output_;
};

}  // namespace

std::unique_ptr<Backend> open_platform_console(std::string&) { return std::make_unique<WebConsole>(); }

}  // namespace con
