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

// Escape sequences of xterm.js, in both cursor-key modes, with their codes.
const SEQUENCES = new Map([
  ['\x1b[A', [GREY, 72]], // up arrow
  ['\x1bOA', [GREY, 72]],
  ['\x1b[D', [GREY, 75]], // left arrow
  ['\x1bOD', [GREY, 75]],
  ['\x1b[C', [GREY, 77]], // right arrow
  ['\x1bOC', [GREY, 77]],
  ['\x1b[B', [GREY, 80]], // down arrow
  ['\x1bOB', [GREY, 80]],
  ['\x1b[H', [GREY, 71]], // Home
  ['\x1bOH', [GREY, 71]],
  ['\x1b[F', [GREY, 79]], // End
  ['\x1bOF', [GREY, 79]],
  ['\x1b[5~', [GREY, 73]], // Page Up
  ['\x1b[6~', [GREY, 81]], // Page Down
  ['\x1b[2~', [GREY, 82]], // Insert
  ['\x1b[3~', [GREY, 83]], // Delete
  ['\x1bOP', [FUNCTION, 59]], // F1 to F4
  ['\x1bOQ', [FUNCTION, 60]],
  ['\x1bOR', [FUNCTION, 61]],
  ['\x1bOS', [FUNCTION, 62]],
  ['\x1b[15~', [FUNCTION, 63]], // F5 to F10
  ['\x1b[17~', [FUNCTION, 64]],
  ['\x1b[18~', [FUNCTION, 65]],
  ['\x1b[19~', [FUNCTION, 66]],
  ['\x1b[20~', [FUNCTION, 67]],
  ['\x1b[21~', [FUNCTION, 68]],
  ['\x1b[23~', [GREY, 133]], // F11
  ['\x1b[24~', [GREY, 134]], // F12
  ['\x1b[Z', [FUNCTION, 15]], // Shift-Tab
]);

// Alt and a key, as _getch gives it (src/console/alt_keys.h): the prefix 0
// and the key's scan code, 120 to 131 along the row of digits.
const ALT_KEY_ROWS = [
  ['qwertyuiop[]', 'QWERTYUIOP{}', 16],
  ['asdfghjkl;\'`', 'ASDFGHJKL:"~', 30],
  ['\\zxcvbnm,./', '|ZXCVBNM<>?', 43],
  ['1234567890-=', '!@#$%^&*()_+', 120],
];
const ALT_SPACE = 57;

function altKeyCode(char) {
  if (char === ' ') return ALT_SPACE;
  for (const [plain, shifted, first] of ALT_KEY_ROWS) {
    const at = Math.max(plain.indexOf(char), shifted.indexOf(char));
    if (at >= 0) return first + at;
  }
  return 0;
}

const ESC = 0x1b;
const ENTER = 13;
const BACKSPACE = 8;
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
      else if (SEQUENCES.has(sequence)) codes.push(...SEQUENCES.get(sequence));
      else if (length === 2 && altKeyCode(sequence[1])) codes.push(FUNCTION, altKeyCode(sequence[1])); // Alt and a key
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
