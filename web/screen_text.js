// The screen's text for a screen reader: after each write of the program,
// the rows whose text changed go into a polite live region, which a screen
// reader reads out. The cells of pieces, walls and the floor ("■", "●") are
// not text: a falling piece changes no row's text and says nothing; a new
// screen, a score or a prompt does.

const DRAWING = /[■●]/g;

const spoken = (cells) => cells.replace(DRAWING, ' ').replace(/\s+/g, ' ').trim();

// Returns the function to call after each write: it puts the rows of `term`
// whose text changed since the last call into `region`, one paragraph a row.
// A row whose cells are as they were keeps its text without working it out
// again (most rows, after most writes).
export function screenText(term, region) {
  let cellsSaid = []; // each row's cells as a string, at the last call
  let said = []; // each row's text
  return () => {
    const buffer = term.buffer.active;
    const cellsNow = [];
    const now = [];
    const changed = [];
    for (let row = 0; row < term.rows; ++row) {
      const line = buffer.getLine(buffer.viewportY + row);
      const cells = line ? line.translateToString(true) : '';
      const text = cells === cellsSaid[row] ? said[row] : spoken(cells);
      cellsNow.push(cells);
      now.push(text);
      if (text !== '' && text !== said[row]) changed.push(text);
    }
    cellsSaid = cellsNow;
    said = now;
    if (changed.length === 0) return;
    region.replaceChildren(...changed.map((text) => Object.assign(document.createElement('p'), { textContent: text })));
  };
}
