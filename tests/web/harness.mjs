// Drives the game's web page in Debian's chromium: each test serves the built
// page with a static file server of its own and reads the page's terminal
// (xterm.js) cell by cell.

import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../../tools/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const PAGE_DIR = process.env.YUNJIE_PAGE || path.join(here, '../../build-web/page');
export const ARTEFACT_DIR = process.env.YUNJIE_ARTEFACTS || path.join(here, '../../build-web/artefacts');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const WAIT_MS = 10000;

export const sleep = (millis) => new Promise((resolve) => setTimeout(resolve, millis));

// The project's static file server (tools/serve.mjs), which sends the
// files' gzip twins as `tools/web-page.sh serve` does, on a port the system
// picks.
export async function startServer(dir = PAGE_DIR) {
  return serve(dir, 0);
}

// A browser with a profile of its own: a fresh one, or `profile` (a folder)
// kept from an earlier browser.
export async function launchBrowser(profile) {
  const args = ['--no-first-run', '--no-default-browser-check', '--lang=zh-CN'];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, userDataDir: profile });
}

// A window of puppeteer's viewport, e.g. a phone's { width, height, isMobile, hasTouch }.
export const withViewport = (viewport) => (page) => page.setViewport(viewport);

// One page's server and browser, for one test; close() stops both.
// restartBrowser() closes the browser and starts it again on the same profile.
// `dir`: the page's folder to serve, the build's by default.
export async function openSession(dir = PAGE_DIR) {
  const server = await startServer(dir);
  const profile = mkdtempSync(path.join(os.tmpdir(), 'yunjie-web-profile-'));
  const session = {
    server,
    browser: await launchBrowser(profile),
    async open(prepare) {
      return PageConsole.open(session.browser, server.url, prepare);
    },
    async restartBrowser() {
      await session.browser.close();
      session.browser = await launchBrowser(profile);
    },
    async close() {
      await session.browser.close();
      await server.stop();
      rmSync(profile, { recursive: true, force: true });
    },
  };
  return session;
}

// The terminal as the player sees it. Screen positions are (row, column) in
// terminal cells; a double-width character covers its cell and the next.
// `prepare(page)`, where given, runs before the page loads (to make its
// browser differ, say, or its window: withViewport).
export class PageConsole {
  static async open(browser, url, prepare) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    if (prepare) await prepare(page);
    const console = new PageConsole(page);
    page.on('pageerror', (error) => console.errors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warn') console.errors.push(message.text());
    });
    await page.goto(url);
    await page.waitForFunction(() => window.yunjie !== undefined);
    return console;
  }

  constructor(page) {
    this.page = page;
    this.errors = [];
  }

  async reload() {
    await this.page.reload();
    await this.page.waitForFunction(() => window.yunjie !== undefined);
  }

  // What the terminal shows: its size, its rows as text, the cursor, the
  // page's title and whether the program has ended.
  async screen() {
    return this.page.evaluate(() => {
      const { term, hasEnded } = window.yunjie;
      const buffer = term.buffer.active;
      const lines = [];
      const grid = []; // per row, the character that starts at each column ('' in a wide one's second column)
      for (let row = 0; row < term.rows; ++row) {
        const line = buffer.getLine(buffer.viewportY + row);
        lines.push(line.translateToString(true));
        const chars = [];
        for (let col = 0; col < term.cols; ++col) chars.push(line.getCell(col).getChars() || (line.getCell(col).getWidth() === 0 ? '' : ' '));
        grid.push(chars);
      }
      return {
        cols: term.cols,
        rows: term.rows,
        lines,
        grid,
        cursor: [buffer.cursorY, buffer.cursorX],
        cursorHidden: term._core.coreService.isCursorHidden, // no public API tells
        title: document.title,
        ended: hasEnded(),
      };
    });
  }

  // The cells of one row from `col` over `width` columns: the character, its
  // width and its colours as palette numbers (-1: the terminal's default).
  async cells(row, col, width) {
    return this.page.evaluate(
      (row, col, width) => {
        const { term } = window.yunjie;
        const buffer = term.buffer.active;
        const line = buffer.getLine(buffer.viewportY + row);
        const cells = [];
        for (let c = col; c < col + width; ++c) {
          const cell = line.getCell(c);
          cells.push({
            chars: cell.getChars(),
            width: cell.getWidth(),
            fg: cell.isFgDefault() ? -1 : cell.getFgColor(),
            bg: cell.isBgDefault() ? -1 : cell.getBgColor(),
          });
        }
        return cells;
      },
      row,
      col,
      width,
    );
  }

  // Waits until `check(screen)` holds; fails with the screen as it stands.
  async waitFor(check, what, millis = WAIT_MS) {
    const deadline = Date.now() + millis;
    let screen;
    for (;;) {
      screen = await this.screen();
      if (check(screen)) return screen;
      if (Date.now() > deadline) break;
      await sleep(25);
    }
    throw new Error(`${what}: not seen within ${millis} ms; the page shows (${screen.cols} x ${screen.rows}, ` +
      `title ${JSON.stringify(screen.title)}, ended ${screen.ended}):\n${screen.lines.join('\n')}\n` +
      `page errors: ${JSON.stringify(this.errors)}`);
  }

  // Waits for a text at a screen position.
  async waitForText(row, col, text, what = `"${text}" at (${row}, ${col})`) {
    return this.waitFor((screen) => shows(screen, row, col, text), what);
  }

  async press(key) {
    await this.page.keyboard.press(key);
  }

  async type(text) {
    await this.page.keyboard.type(text);
  }

  // The middle of a touch button (touch.js) by its label.
  async buttonCentre(label) {
    const button = await this.page.$(`#touch button[data-key="${label}"]`);
    if (!button) throw new Error(`no touch button ${label}`);
    const box = await button.boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }

  async tap(label) {
    const { x, y } = await this.buttonCentre(label);
    await this.page.touchscreen.tap(x, y);
  }

  // A touch button held down for `millis`.
  async hold(label, millis) {
    const { x, y } = await this.buttonCentre(label);
    await this.page.touchscreen.touchStart(x, y);
    await sleep(millis);
    await this.page.touchscreen.touchEnd();
  }

  // Text committed as an input method commits it: a composition, then the text.
  async commitComposition(text) {
    const cdp = await this.page.createCDPSession();
    await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    await cdp.send('Input.insertText', { text });
    await cdp.detach();
  }

  // An input method's composition begun (not committed): where its view
  // opens, as the terminal cell under its top left corner.
  async compose(text) {
    const cdp = await this.page.createCDPSession();
    await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
    await cdp.detach();
    return this.page.evaluate(() => {
      const { term } = window.yunjie;
      const screen = term.element.querySelector('.xterm-screen').getBoundingClientRect();
      const view = term.element.querySelector('.composition-view').getBoundingClientRect();
      const width = screen.width / term.cols;
      const height = screen.height / term.rows;
      return [Math.floor((view.top - screen.top) / height + 0.5), Math.floor((view.left - screen.left) / width + 0.5)];
    });
  }

  async cancelComposition() {
    const cdp = await this.page.createCDPSession();
    await cdp.send('Input.imeSetComposition', { text: '', selectionStart: 0, selectionEnd: 0 });
    await cdp.detach();
  }
  // The colour shown at the middle of `columns` cells from (row, col), as "#rrggbb".
  async pixel(row, col, columns = 1) {
    const place = await this.page.evaluate(
      (row, col, columns) => {
        const { term } = window.yunjie;
        const box = term.element.querySelector('.xterm-screen').getBoundingClientRect();
        const width = box.width / term.cols;
        const height = box.height / term.rows;
        return { x: box.left + (col + columns / 2) * width, y: box.top + (row + 0.5) * height };
      },
      row,
      col,
      columns,
    );
    // Captured within the window as it stands: a capture beyond it resizes
    // the window for a moment, and the page fits its font to that.
    const png = await this.page.screenshot({ clip: { x: Math.floor(place.x), y: Math.floor(place.y), width: 1, height: 1 }, captureBeyondViewport: false });
    return decodeOnePixel(this.page, png);
  }

  async screenshot(name) {
    mkdirSync(ARTEFACT_DIR, { recursive: true });
    const file = path.join(ARTEFACT_DIR, name);
    await this.page.screenshot({ path: file, captureBeyondViewport: false });
    return file;
  }
}

// The colour of a one-pixel PNG, decoded by the browser.
async function decodeOnePixel(page, png) {
  return page.evaluate(async (base64) => {
    const blob = await (await fetch(`data:image/png;base64,${base64}`)).blob();
    const image = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(1, 1);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const [r, g, b] = context.getImageData(0, 0, 1, 1).data;
    return '#' + [r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('');
  }, Buffer.from(png).toString('base64'));
}

// The text of the characters that start from (row, col) over `width`
// columns, as the terminal placed them.
export function textAt(screen, row, col, width) {
  return (screen.grid[row] || []).slice(col, col + width).join('');
}

// Whether the text stands at (row, col): each character where its width puts it.
export function shows(screen, row, col, text) {
  return textAt(screen, row, col, columnsOf(text)) === text;
}

// Console columns of a text: two for every character above ASCII (all of the
// program's are double-byte GBK characters), one for ASCII.
export function columnsOf(text) {
  let columns = 0;
  for (const char of text) columns += char.codePointAt(0) < 0x80 ? 1 : 2;
  return columns;
}

// Where the glyphs of one row stand as drawn: for each character that is not
// a blank, its text, the column the terminal gave it and how far from that
// column's left edge the browser drew it, in cells. Read from the drawn row's
// text nodes, one character at a time.
PageConsole.prototype.glyphPlaces = function glyphPlaces(row) {
  return this.page.evaluate((row) => {
    const { term } = window.yunjie;
    const screen = term.element.querySelector('.xterm-screen').getBoundingClientRect();
    const cellWidth = screen.width / term.cols;
    // The column of each character in the row, as the buffer holds them.
    const line = term.buffer.active.getLine(term.buffer.active.viewportY + row);
    const columns = [];
    for (let col = 0; col < term.cols; ++col) {
      const cell = line.getCell(col);
      if (cell.getWidth() === 0) continue;
      for (const char of cell.getChars() || ' ') columns.push([char, col]);
    }
    const drawn = term.element.querySelector('.xterm-rows').children[row];
    const walker = document.createTreeWalker(drawn, NodeFilter.SHOW_TEXT);
    const places = [];
    let index = 0;
    for (let node; (node = walker.nextNode()); ) {
      for (let at = 0; at < node.data.length; ++at, ++index) {
        // Blanks may follow past the last column: a row kept from a wider screen.
        const [char, col] = columns[index] || [' ', -1];
        if (node.data[at] !== char) return { error: `row ${row}: drawn "${node.data[at]}" where the buffer has "${char}" (column ${col})` };
        if (char === ' ') continue;
        const range = document.createRange();
        range.setStart(node, at);
        range.setEnd(node, at + 1);
        const left = range.getBoundingClientRect().left;
        places.push({ char, col, offset: (left - screen.left) / cellWidth - col });
      }
    }
    return { places };
  }, row).then((result) => {
    if (result.error) throw new Error(result.error);
    return result.places;
  });
};

// The box (CSS pixels, in the window) of the cells that show something, and
// one cell's width: what the player must see whole.
PageConsole.prototype.drawnBox = function drawnBox() {
  return this.page.evaluate(() => {
    const { term } = window.yunjie;
    const screen = term.element.querySelector('.xterm-screen').getBoundingClientRect();
    const width = screen.width / term.cols;
    const height = screen.height / term.rows;
    const buffer = term.buffer.active;
    let box = null;
    for (let row = 0; row < term.rows; ++row) {
      const line = buffer.getLine(buffer.viewportY + row);
      for (let col = 0; col < term.cols; ++col) {
        const cell = line.getCell(col);
        const chars = cell.getChars();
        if (chars === '' || chars === ' ') continue;
        const left = screen.left + col * width;
        const right = left + cell.getWidth() * width;
        const top = screen.top + row * height;
        box = box
          ? { left: Math.min(box.left, left), right: Math.max(box.right, right), top: Math.min(box.top, top), bottom: Math.max(box.bottom, top + height) }
          : { left, right, top, bottom: top + height };
      }
    }
    // What clips the terminal: its place on the page.
    const place = term.element.parentElement.getBoundingClientRect();
    return { ...box, cellWidth: width, cellHeight: height, place: { left: place.left, right: place.right, top: place.top, bottom: place.bottom } };
  });
};
