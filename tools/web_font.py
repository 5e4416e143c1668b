"""Builds the web page's own font: the monospaced CJK face that Debian's
fonts-noto-cjk ships, cut down to the characters the program can draw (every
character of its GBK("...") literals, and printable ASCII for what is typed
and counted), as WOFF2, with the face's licence beside it.

    python3 tools/web_font.py SOURCES FONT_COLLECTION FACE COPYRIGHT OUT.woff2 OUT-LICENSE.txt

SOURCES is the program's source folder; FACE the full name of the face in the
collection (e.g. "Noto Sans Mono CJK SC"); COPYRIGHT the package's copyright
file, whose SIL-1.1 stanza is the licence's text. A record holder's name may
hold other GBK characters: the page's later fonts draw those.
"""

import pathlib
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTCollection

# GBK("...") in the sources: the literal's text, escapes and all.
LITERAL = re.compile(r'GBK\("((?:[^"\\]|\\.)*)"\)')
FAMILY = "Yunjie Mono"  # a modified version of the face goes under a name of its own


def drawn_characters(sources):
    characters = {chr(code) for code in range(0x20, 0x7F)}
    for path in sorted(sources.rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        for literal in LITERAL.findall(path.read_text(encoding="utf-8")):
            characters.update(char for char in literal if ord(char) >= 0x80)
    return characters


def face_of(collection_path, full_name):
    collection = TTCollection(collection_path)
    for font in collection.fonts:
        if font["name"].getDebugName(4) == full_name:
            return font
    raise SystemExit(f"no face {full_name!r} in {collection_path}")


def licence_text(copyright_path):
    """The SIL-1.1 stanza of a Debian copyright file, unindented."""
    lines = pathlib.Path(copyright_path).read_text(encoding="utf-8").splitlines()
    start = lines.index("License: SIL-1.1", lines.index("License: SIL-1.1") + 1)
    text = []
    for line in lines[start + 1 :]:
        if not line.startswith(" "):
            break
        text.append("" if line.strip() == "." else line[1:])
    return "\n".join(text).rstrip() + "\n"


def main():
    sources, collection, face, copyright_path, out_font, out_licence = sys.argv[1:]
    font = face_of(collection, face)
    names = font["name"]
    notice = names.getDebugName(0)
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = []  # the cells hold single glyphs: no shaping wanted
    options.hinting = False
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
    options.notdef_outline = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(ord(char) for char in drawn_characters(pathlib.Path(sources))))
    subsetter.subset(font)
    for record in names.names:
        if record.nameID in (1, 4, 16):
            record.string = FAMILY
        elif record.nameID == 6:
            record.string = FAMILY.replace(" ", "") + "-Regular"
        elif record.nameID == 3:
            record.string = FAMILY + " (a subset of " + face + ")"
    font.flavor = "woff2"
    font.save(out_font)
    pathlib.Path(out_licence).write_text(
        f"{FAMILY} ({pathlib.Path(out_font).name}) is a subset of {face}, from {pathlib.Path(collection).name}:\n"
        f"only the characters the game draws.\n\n{notice}\n\n" + licence_text(copyright_path),
        encoding="utf-8",
    )


if __name__ == "__main__":
    main()
