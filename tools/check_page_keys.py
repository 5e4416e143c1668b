#!/usr/bin/env python3
"""Checks that the page's key codes (web/keys.js) are the console's: the codes of the keys without a character
(src/console/console_keys.h), Enter and Backspace, Alt and every ASCII key (src/console/alt_keys.h), as the
program tests/keys/console_keys_dump prints them, and the key the page sends to pause a falling piece, which
must be one of the drop loop's pause keys (src/core/drop_loop.cpp). Exits 77 (skipped) without node.

    check_page_keys.py BUILD/tests/console_keys_dump [EMULATOR...]

A cross build passes its emulator (CMAKE_CROSSCOMPILING_EMULATOR), which runs the dump program.
"""

import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# What the page's table gives, through the functions the page itself uses.
PAGE = """
import { ALT_PREFIX, BACKSPACE, CONSOLE_KEYS, ENTER, EXTENDED_KEY_MARK, PAUSE_KEY, altKeyCode, keyCodes } from %s;
const alt = {};
for (let c = 0; c < 128; ++c) if (altKeyCode(String.fromCharCode(c))) alt[c] = altKeyCode(String.fromCharCode(c));
const keys = {};
for (const [name, [prefix, code]] of Object.entries(CONSOLE_KEYS)) keys[name] = [prefix & ~EXTENDED_KEY_MARK, code];
console.log(JSON.stringify({ keys, alt, altPrefix: ALT_PREFIX & ~EXTENDED_KEY_MARK, enter: ENTER,
  backspace: BACKSPACE, typedEnter: keyCodes('\\r', null), typedDel: keyCodes('\\x7f', null), pause: PAUSE_KEY }));
"""


def console_side(command):
    keys, alt, single = {}, {}, {}
    for line in subprocess.run(command, capture_output=True, text=True, check=True).stdout.splitlines():
        fields = line.split()
        if fields[0] == "key":
            keys[fields[1]] = [int(fields[2]), int(fields[3])]
        elif fields[0] == "alt":
            alt[fields[1]] = int(fields[2])
        else:
            single[fields[0]] = int(fields[1])
    return keys, alt, single


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    node = shutil.which("node") or shutil.which("nodejs")
    if not node:
        print("check_page_keys: node is not installed; skipped")
        return 77
    keys, alt, single = console_side(sys.argv[2:] + sys.argv[1:2])
    script = PAGE % json.dumps("file://" + os.path.join(ROOT, "web", "keys.js"))
    page = json.loads(subprocess.run([node, "--input-type=module", "-e", script], capture_output=True, text=True,
                                     check=True).stdout)
    with open(os.path.join(ROOT, "src", "core", "drop_loop.cpp"), encoding="utf-8") as source:
        found = re.search(r"kPauseKeys\[\] = \{(\d+), (\d+)\}", source.read())
    faults = []
    if page["keys"] != keys:
        for name in sorted(set(keys) | set(page["keys"])):
            if keys.get(name) != page["keys"].get(name):
                faults.append(f"key {name}: the console gives {keys.get(name)}, the page {page['keys'].get(name)}")
    if page["alt"] != alt:
        for character in sorted(set(alt) | set(page["alt"]), key=int):
            if alt.get(character) != page["alt"].get(character):
                faults.append(f"Alt and {chr(int(character))!r}: the console gives {alt.get(character)}, "
                              f"the page {page['alt'].get(character)}")
    if page["altPrefix"] != 0:
        faults.append(f"Alt's prefix: the page gives {page['altPrefix']}, the console 0 (alt_keys.h)")
    for what, console, seen in (("Enter", single["enter"], page["enter"]), ("Backspace", single["backspace"],
                                page["backspace"]), ("Enter typed", [single["enter"]], page["typedEnter"]),
                                ("DEL typed", [single["backspace"]], page["typedDel"])):
        if console != seen:
            faults.append(f"{what}: the console gives {console}, the page {seen}")
    if not found:
        faults.append("the drop loop's kPauseKeys not found in src/core/drop_loop.cpp")
    elif page["pause"] not in (int(found.group(1)), int(found.group(2))):
        faults.append(f"the page pauses with {page['pause']}, which is none of the drop loop's pause keys")
    for fault in faults:
        print("check_page_keys:", fault)
    if not faults:
        print(f"check_page_keys: the page's {len(keys)} keys, {len(alt)} Alt keys, Enter, Backspace and pause "
              "are the console's")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
