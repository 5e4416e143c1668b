"""The characters that GBK double-byte codes hold, as Python's gbk codec
decodes them: shared by the table generators in this folder.

Where the facts come from: CPython's gbk codec (Modules/cjkcodecs/_codecs_cn.c
and its mapping tables, mappings_cn.h), which holds the GBK code chart of
China's 1995 汉字内码扩展规范 (GBK 1.0): GB 2312 within it, and the rest of
the CJK Unified Ideographs of Unicode 1.1 with more symbols in the codes that
GB 2312 leaves free. Its double-byte codes are those of Windows code page
936, whose one extra byte, 0x80 for the euro sign, the game never writes. The tables are facts about the encoding, not a copy of
a program's code."""


def gbk_characters():
    """Yields (code point, GBK double-byte code) for every code that decodes
    to one character, in code order."""
    for lead in range(0x81, 0xFF):
        for trail in range(0x40, 0xFF):
            if trail == 0x7F:
                continue
            try:
                text = bytes([lead, trail]).decode("gbk")
            except UnicodeDecodeError:
                continue
            if len(text) == 1:
                yield ord(text), lead << 8 | trail
