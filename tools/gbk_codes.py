"""The characters that GBK double-byte codes hold, as Python's gbk codec
decodes them: shared by the table generators in this folder."""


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
