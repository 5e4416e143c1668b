// The terminal's font size that makes its columns and rows fill a space as
// far as they can without passing it: smaller on a phone, larger on a large
// window. Worked out from the terminal's size in cells and the size of one
// cell, never from the drawn screen, which shows the old size for a while
// after the program resizes the terminal.
//
// The columns that count are those from the first to the last that show
// something: the start screen draws in 70 of its 110 columns, and on a
// phone's narrow screen the blank margin would halve the text. Where the
// whole terminal does not fit, it is moved so that what is drawn stands in
// the middle of the space, and the blank margin is cut off.

const SMALLEST_FONT = 4; // only a phone's 110-column start screen goes below 8 px
const LARGEST_FONT = 48;
const STEP = 0.5;

// One cell's size in CSS pixels at the terminal's current font.
function cellSize(term) {
  const cell = term._core?._renderService?.dimensions?.css?.cell; // no public API tells
  if (cell && cell.width > 0 && cell.height > 0) return cell;
  const screen = term.element.querySelector('.xterm-screen').getBoundingClientRect();
  return { width: screen.width / term.cols, height: screen.height / term.rows };
}

// Whether a cell shows nothing: a blank on black or on the default background.
function blank(cell) {
  const chars = cell.getChars();
  return (chars === '' || chars === ' ') && (cell.isBgDefault() || (cell.isBgPalette() && cell.getBgColor() === 0));
}

// The first and the last column that show something, over all rows; the
// whole width when nothing is drawn.
export function drawnColumns(term) {
  const buffer = term.buffer.active;
  let first = term.cols;
  let last = -1;
  const cell = buffer.getNullCell();
  for (let row = 0; row < term.rows; ++row) {
    const line = buffer.getLine(buffer.viewportY + row);
    if (!line) continue;
    for (let col = 0; col < Math.min(first, term.cols); ++col) {
      if (blank(line.getCell(col, cell))) continue;
      first = col;
      break;
    }
    for (let col = term.cols - 1; col > last; --col) {
      if (blank(line.getCell(col, cell))) continue;
      last = line.getCell(col, cell).getWidth() === 0 ? col : col + (line.getCell(col, cell).getWidth() - 1);
      break;
    }
  }
  if (last < first) return { first: 0, last: term.cols - 1 };
  return { first, last: Math.min(last, term.cols - 1) };
}

function fits(term, space, columns) {
  const cell = cellSize(term);
  return cell.width * columns <= space.width && cell.height * term.rows <= space.height;
}

// Moves the terminal so that its drawn columns stand in the middle of the
// space, where the whole of it is wider than the space; else leaves it
// centred as the page lays it out.
function placeDrawn(term, space, drawn) {
  const cell = cellSize(term);
  const whole = cell.width * term.cols;
  const shift = whole <= space.width ? 0 : (term.cols / 2 - (drawn.first + drawn.last + 1) / 2) * cell.width;
  term.element.style.transform = shift ? `translateX(${shift}px)` : '';
}

function setFont(term, size) {
  if (term.options.fontSize !== size) term.options.fontSize = size; // measures the cell again at once
}

// Sets the font size at which the terminal fits `space` ({ width, height }, CSS pixels).
// Each change of the font measures the cell again and draws every row, some
// milliseconds each, so the size is worked out from the cell at the current
// font: a cell grows with the font, give or take the rounding to whole device
// pixels, which a step down or two makes good.
export function fitTerminal(term, space, drawn = drawnColumns(term)) {
  const columns = drawn.last - drawn.first + 1;
  const cell = cellSize(term);
  const scale = Math.min(space.width / (cell.width * columns), space.height / (cell.height * term.rows));
  let size = Math.floor((term.options.fontSize * scale) / STEP) * STEP;
  size = Math.min(LARGEST_FONT, Math.max(SMALLEST_FONT, size));
  setFont(term, size);
  while (!fits(term, space, columns) && size - STEP >= SMALLEST_FONT) {
    size -= STEP;
    setFont(term, size);
  }
  placeDrawn(term, space, drawn);
}
