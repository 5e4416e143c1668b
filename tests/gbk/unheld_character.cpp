// Must not compile: the smiling face has no GBK code (see tests/gbk/build_fails.sh).
#include "gbk/gbk.h"

const char* unheld() { return GBK("笑 😀"); }  // line 4
