#!/usr/bin/env python3
"""tools/check_includes.py against small trees of its own: each case is a layer map
and a few files, and the includes the check must let pass or name."""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_includes.py")

# name, type, folder under src/, sources, links, passed on (as yunjie_write_layer_map writes them)
LAYERS = [
    ("low", "STATIC_LIBRARY", "low", "low.cpp", "", ""),
    ("words", "INTERFACE_LIBRARY", "words", "", "", ""),
    ("mid", "STATIC_LIBRARY", "mid", "mid.cpp", "low", "$<LINK_ONLY:low>"),
    ("open_mid", "STATIC_LIBRARY", "open_mid", "open_mid.cpp", "low", "low"),
    ("screen", "STATIC_LIBRARY", "mid", "screen.cpp", "mid", "mid"),
    ("top", "STATIC_LIBRARY", "top", "top.cpp", "mid,open_mid", "mid,open_mid"),
]
BASE = {"low/low.h": "", "low/low.cpp": '#include "low/low.h"\n', "words/words.h": "", "mid/mid.h": "",
        "mid/mid.cpp": '#include "mid/mid.h"\n#include "low/low.h"\n', "mid/screen.h": "", "open_mid/open_mid.cpp": "",
        "top/top.cpp": '#include "mid/mid.h"\n'}

# what, files changed from BASE, the text each fault names (none: the tree passes)
CASES = [
    ("the base tree follows the arrows", {}, []),
    ("a library passed on is usable", {"top/top.cpp": '#include "low/low.h"\n'}, []),
    ("an include beside the file", {"top/top.cpp": '#include "top.h"\n', "top/top.h": ""}, []),
    ("a header-only library not linked",
     {"low/low.cpp": '#include "words/words.h"\n'}, ['low/low.cpp:1 (low) includes "words/words.h" of words']),
    ("a library linked only for itself",
     {"mid/screen.cpp": '#include "low/low.h"\n'},
     ['mid/screen.cpp:1 (screen) includes "low/low.h" of low, which screen does not link']),
    ("a header of the library of its source beside it", {"mid/mid.cpp": '#include "mid/screen.h"\n'},
     ['mid/mid.cpp:1 (mid) includes "mid/screen.h" of screen']),
    ("the other way along an arrow", {"low/low.cpp": '#include "top/top.h"\n', "top/top.h": ""},
     ['low/low.cpp:1 (low) includes "top/top.h" of top']),
    ("a file of another build in a library's folder", {"low/other_platform.cpp": '#include "mid/mid.h"\n'},
     ['low/other_platform.cpp:1 (low) includes "mid/mid.h" of mid']),
    ("a file in a folder of no library", {"stray/stray.cpp": ""}, ["stray/stray.cpp belongs to no library"]),
    ("a header that is not there", {"low/low.cpp": '#include "low/gone.h"\n'}, ['includes "low/gone.h", which is not']),
]


def run_case(files):
    with tempfile.TemporaryDirectory() as root:
        src = os.path.join(root, "src")
        for path, text in files.items():
            os.makedirs(os.path.join(src, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(src, path), "w", encoding="utf-8") as out:
                out.write(text)
        layer_map = os.path.join(root, "layers.txt")
        with open(layer_map, "w", encoding="utf-8") as out:
            for name, kind, folder, sources, links, passed_on in LAYERS:
                out.write("\t".join([name, kind, os.path.join(src, folder), sources, links, passed_on]) + "\n")
        done = subprocess.run([sys.executable, CHECK, layer_map, src], capture_output=True, text=True, check=False)
        return done.returncode, done.stdout + done.stderr


def main():
    failures = 0
    for what, changes, faults in CASES:
        files = dict(BASE, **changes)
        code, output = run_case(files)
        named = output.count("check_includes: ") if code else 0
        missing = [fault for fault in faults if fault not in output]
        if code != (1 if faults else 0) or missing or (faults and named != len(faults)):
            failures += 1
            print("FAIL: %s: exit %d, expected %s%s\n%s" % (what, code, 1 if faults else 0,
                                                          ", missing: %s" % missing if missing else "", output))
        else:
            print("ok: %s" % what)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
