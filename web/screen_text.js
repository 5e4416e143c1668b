// The screen's text for a screen reader: after each write of the program,
// the rows whose text changed go into a polite live region, which a screen
// reader reads out. The cells of pieces, walls and the floor ("■", "●") are
// not text: a falling piece changes no row's text and says nothing; a new
// screen, a score or a prompt does.

const DRAWING = /[■●]/g;

function rowText(line) {
  return line ? line.translateToString(true).replace(DRAWING, ' ').replace(/\s+/g, ' ').trim() : '';
}

// Returns the function to call after each write: it puts the rows of `term`
// whose text changed since the last call into `region`, one paragraph a row.
export function screenText(term, region) {
  let said = [];
  return () => {
    const buffer = term.buffer.active;
    const now = [];
    const changed = [];
    for (let row = 0; row < term.rows; ++row) {
      const text = rowText(buffer.getLine(buffer.viewportY + row));
      now.push(text);
      if (text !== '' && text !== said[row]) changed.push(text);
    }
    said = now;
    if (changed.length === 0) return;
    region.replaceChildren(...changed.map((text) => Object.assign(document.createElement('p'), { textContent: text })));
  };
}
