// The program's text is GBK. The page decodes what it writes with the
// browser's own GBK decoder, and turns typed characters back into GBK bytes
// with a table built once from that same decoder, so both directions agree.

const LEAD_FIRST = 0x81;
const LEAD_LAST = 0xfe;
const TRAIL_FIRST = 0x40;
const TRAIL_LAST = 0xfe;
const NOT_A_TRAIL = 0x7f;

// Every double-byte code, as [lead, trail] in code order.
function doubleByteCodes() {
  const codes = [];
  for (let lead = LEAD_FIRST; lead <= LEAD_LAST; ++lead)
    for (let trail = TRAIL_FIRST; trail <= TRAIL_LAST; ++trail) if (trail !== NOT_A_TRAIL) codes.push([lead, trail]);
  return codes;
}

export class GbkTable {
  constructor() {
    const codes = doubleByteCodes();
    const bytes = new Uint8Array(codes.length * 2);
    codes.forEach(([lead, trail], i) => {
      bytes[2 * i] = lead;
      bytes[2 * i + 1] = trail;
    });
    const chars = Array.from(new TextDecoder('gbk').decode(bytes));
    // The decoder gives one character for each double-byte code; were it
    // ever otherwise, the codes would be decoded one by one.
    const decodeEach = chars.length !== codes.length;
    // Two columns for every character that GBK writes in two bytes.
    this.wide = new Uint8Array(0x10000);
    this.encoding = new Map();
    codes.forEach(([lead, trail], i) => {
      const char = decodeEach ? new TextDecoder('gbk').decode(new Uint8Array([lead, trail])) : chars[i];
      const point = char.codePointAt(0);
      if (char.length !== 1 || point === 0xfffd) return;
      this.wide[point] = 1;
      if (!this.encoding.has(point)) this.encoding.set(point, [lead, trail]);
    });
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
