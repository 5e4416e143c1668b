// What the terminal sends for a key, as the codes _getch gives for it on the
// Windows console: a character's GBK bytes, or for a key without a character
// a prefix (224 for the grey keys, 0 for F1 to F10) and the key's own code.
//
// The program tells an extended key's prefix from a GBK byte of the same value
// by a mark bit (kExtendedKeyMark in src/console/backend.h); the prefixes
// below carry it.

export const EXTENDED_KEY_MARK = 0x100;
const GREY = 224 | EXTENDED_KEY_MARK;
const FUNCTION = 0 | EXTENDED_KEY_MARK;

// The console's codes of the keys without a character, by the names of
// src/console/console_keys.h; tools/check_page_keys.py checks that the two
// tables agree, and the Alt table below with src/console/alt_keys.h.
export const CONSOLE_KEYS = {
  up: [GREY, 72],
  down: [GREY, 80],
  left: [GREY, 75],
  right: [GREY, 77],
  insert: [GREY, 82],
  del: [GREY, 83],
  home: [GREY, 71],
  end: [GREY, 79],
  page_up: [GREY, 73],
  page_down: [GREY, 81],
  f1: [FUNCTION, 59],
  f2: [FUNCTION, 60],
  f3: [FUNCTION, 61],
  f4: [FUNCTION, 62],
  f5: [FUNCTION, 63],
  f6: [FUNCTION, 64],
  f7: [FUNCTION, 65],
  f8: [FUNCTION, 66],
  f9: [FUNCTION, 67],
  f10: [FUNCTION, 68],
  f11: [GREY, 133],
  f12: [GREY, 134],
  shift_tab: [FUNCTION, 15],
};

// Escape sequences of xterm.js, in both cursor-key modes, with their keys.
const SEQUENCES = new Map([
  ['\x1b[A', 'up'],
  ['\x1bOA', 'up'],
  ['\x1b[D', 'left'],
  ['\x1bOD', 'left'],
  ['\x1b[C', 'right'],
  ['\x1bOC', 'right'],
  ['\x1b[B', 'down'],
  ['\x1bOB', 'down'],
  ['\x1b[H', 'home'],
  ['\x1bOH', 'home'],
  ['\x1b[F', 'end'],
  ['\x1bOF', 'end'],
  ['\x1b[5~', 'page_up'],
  ['\x1b[6~', 'page_down'],
  ['\x1b[2~', 'insert'],
  ['\x1b[3~', 'del'],
  ['\x1bOP', 'f1'],
  ['\x1bOQ', 'f2'],
  ['\x1bOR', 'f3'],
  ['\x1bOS', 'f4'],
  ['\x1b[15~', 'f5'],
  ['\x1b[17~', 'f6'],
  ['\x1b[18~', 'f7'],
  ['\x1b[19~', 'f8'],
  ['\x1b[20~', 'f9'],
  ['\x1b[21~', 'f10'],
  ['\x1b[23~', 'f11'],
  ['\x1b[24~', 'f12'],
  ['\x1b[Z', 'shift_tab'],
]);

// Alt and a key, as _getch gives it (src/console/alt_keys.h): the prefix 0
// and the key's scan code, 120 to 131 along the row of digits.
export const ALT_PREFIX = FUNCTION;
const ALT_KEY_ROWS = [
  ['qwertyuiop[]', 'QWERTYUIOP{}', 16],
  ['asdfghjkl;\'`', 'ASDFGHJKL:"~', 30],
  ['\\zxcvbnm,./', '|ZXCVBNM<>?', 43],
  ['1234567890-=', '!@#$%^&*()_+', 120],
];
const ALT_SPACE = 57;

export function altKeyCode(char) {
  if (char === ' ') return ALT_SPACE;
  for (const [plain, shifted, first] of ALT_KEY_ROWS) {
    const at = Math.max(plain.indexOf(char), shifted.indexOf(char));
    if (at >= 0) return first + at;
  }
  return 0;
}

// The key the page sends to pause a falling piece: S, one of the drop loop's
// pause keys (src/core/drop_loop.cpp; checked as the tables above).
export const PAUSE_KEY = 0x73;

const ESC = 0x1b;
export const ENTER = 13;
export const BACKSPACE = 8;
const DEL = 0x7f;

// The length of the escape sequence at `at`: ESC [ parameters final, ESC O
// final, or ESC and one character.
function sequenceLength(text, at) {
  if (at + 1 >= text.length) return 1;
  const kind = text[at + 1];
  if (kind === 'O') return Math.min(3, text.length - at);
  if (kind !== '[') return 2;
  let end = at + 2;
  while (end < text.length && /[0-9;:<=>?]/.test(text[end])) ++end;
  return Math.min(end + 1, text.length) - at;
}

// The _getch codes for what the terminal sent (one key, an input method's
// commit or a paste); characters that GBK cannot write are left out, as the
// console leaves them out.
export function keyCodes(text, table) {
  const codes = [];
  for (let at = 0; at < text.length; ) {
    const point = text.codePointAt(at);
    if (point === ESC) {
      const length = sequenceLength(text, at);
      const sequence = text.slice(at, at + length);
      at += length;
      if (length === 1) codes.push(ESC);
      else if (SEQUENCES.has(sequence)) codes.push(...CONSOLE_KEYS[SEQUENCES.get(sequence)]);
      else if (length === 2 && altKeyCode(sequence[1])) codes.push(ALT_PREFIX, altKeyCode(sequence[1])); // Alt and a key
      else if (length === 2) codes.push(...keyCodes(sequence.slice(1), table));
      continue; // other keys (with Ctrl or Shift, say) have no code here
    }
    at += point > 0xffff ? 2 : 1;
    if (point === ENTER) codes.push(ENTER);
    else if (point === DEL) codes.push(BACKSPACE);
    else {
      const bytes = table.encode(point);
      if (bytes) codes.push(...bytes);
    }
  }
  return codes;
}
