// The program's text is GBK. The page decodes what it writes with the
// browser's own GBK decoder, and turns typed characters back into GBK bytes
// with a table built once from that same decoder, so both directions agree.

const LEAD_FIRST = 0x81;
const LEAD_LAST = 0xfe;
const TRAIL_FIRST = 0x40;
const TRAIL_LAST = 0xfe;
const NOT_A_TRAIL = 0x7f;

// Every double-byte code, lead and trail byte, in code order.
function doubleByteCodes() {
  const bytes = new Uint8Array((LEAD_LAST - LEAD_FIRST + 1) * (TRAIL_LAST - TRAIL_FIRST) * 2);
  let at = 0;
  for (let lead = LEAD_FIRST; lead <= LEAD_LAST; ++lead)
    for (let trail = TRAIL_FIRST; trail <= TRAIL_LAST; ++trail) {
      if (trail === NOT_A_TRAIL) continue;
      bytes[at++] = lead;
      bytes[at++] = trail;
    }
  return bytes;
}

export class GbkTable {
  constructor() {
    this.codes = doubleByteCodes();
    this.count = this.codes.length / 2;
    // The decoder gives one character (all in the BMP) for each double-byte
    // code; were it ever otherwise, the codes would be decoded one by one.
    const text = new TextDecoder('gbk').decode(this.codes);
    this.chars = text.length === this.count ? text : null;
    // Two columns for every character that GBK writes in two bytes.
    this.wide = new Uint8Array(0x10000);
    for (let i = 0; i < this.count; ++i) {
      const point = this.charAt(i);
      if (point >= 0) this.wide[point] = 1;
    }
    this.encoding = null; // built at the first character typed above ASCII
  }

  // The character of the i-th double-byte code; -1 when it has none.
  charAt(i) {
    if (this.chars !== null) {
      const point = this.chars.charCodeAt(i);
      return point === 0xfffd ? -1 : point;
    }
    const char = new TextDecoder('gbk').decode(this.codes.subarray(2 * i, 2 * i + 2));
    return char.length === 1 && char !== '\ufffd' ? char.charCodeAt(0) : -1;
  }

  // The columns a character takes on the console: 2 for a double-byte GBK
  // character, 0 for a control character, 1 for anything else.
  columns(point) {
    if (point < 0x20 || (point >= 0x7f && point < 0xa0)) return 0;
    return point < 0x10000 && this.wide[point] ? 2 : 1;
  }

  // The GBK bytes of one character; null when GBK has no such character.
  encode(point) {
    if (point < 0x80) return [point];
    if (this.encoding === null) {
      this.encoding = new Map();
      for (let i = 0; i < this.count; ++i) {
        const char = this.charAt(i);
        if (char >= 0 && !this.encoding.has(char)) this.encoding.set(char, [this.codes[2 * i], this.codes[2 * i + 1]]);
      }
    }
    return this.encoding.get(point) || null;
  }
}

// The width rule that xterm.js draws by: GBK's double-byte characters take two
// columns, as the console gives them, whatever Unicode says of their width.
export function consoleWidthRule(table) {
  return {
    version: 'gbk-console',
    wcwidth: (point) => table.columns(point),
    // Width in bits 1-2; characters never join.
    charProperties: (point) => table.columns(point) << 1,
  };
}
