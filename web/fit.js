// The terminal's font size that makes its columns and rows fill a space as
// far as they can without passing it: smaller on a phone, larger on a large
// window. Worked out from the terminal's size in cells and the size of one
// cell, never from the drawn screen, which shows the old size for a while
// after the program resizes the terminal.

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

function fits(term, space) {
  const cell = cellSize(term);
  return cell.width * term.cols <= space.width && cell.height * term.rows <= space.height;
}

function setFont(term, size) {
  if (term.options.fontSize !== size) term.options.fontSize = size; // measures the cell again at once
}

// Sets the font size at which the terminal fits `space` ({ width, height }, CSS pixels).
// Each change of the font measures the cell again and draws every row, some
// milliseconds each, so the size is worked out from the cell at the current
// font: a cell grows with the font, give or take the rounding to whole device
// pixels, which a step down or two makes good.
export function fitTerminal(term, space) {
  const cell = cellSize(term);
  const scale = Math.min(space.width / (cell.width * term.cols), space.height / (cell.height * term.rows));
  let size = Math.floor((term.options.fontSize * scale) / STEP) * STEP;
  size = Math.min(LARGEST_FONT, Math.max(SMALLEST_FONT, size));
  setFont(term, size);
  while (!fits(term, space) && size - STEP >= SMALLEST_FONT) {
    size -= STEP;
    setFont(term, size);
  }
}
