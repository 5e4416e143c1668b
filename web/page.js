// The page's side of the console: a terminal drawn by xterm.js that shows what
// the program writes (GBK text and the terminal's escape sequences), and the
// keys for the program, as the codes the console's _getch gives.

import { Terminal } from './xterm.mjs';
import { GbkTable, consoleWidthRule } from './gbk.js';
import { PAUSE_KEY, keyCodes } from './keys.js';
import { isBrowserShortcut } from './browser_keys.js';
import { drawnColumns, fitTerminal } from './fit.js';
import { addTouchControls, isTouchDevice, reserveRoom } from './touch.js';
import { keepPageOffline } from './offline.js';
import { screenText } from './screen_text.js';

// The sixteen colours of the Windows console, in the terminal's order (black,
// red, green, yellow, blue, magenta, cyan, white, then the bright ones), on a
// true black background.
const CONSOLE_COLOURS = {
  background: '#000000',
  foreground: '#c0c0c0',
  cursor: '#c0c0c0',
  cursorAccent: '#000000',
  black: '#000000',
  red: '#800000',
  green: '#008000',
  yellow: '#808000',
  blue: '#000080',
  magenta: '#800080',
  cyan: '#008080',
  white: '#c0c0c0',
  brightBlack: '#808080',
  brightRed: '#ff0000',
  brightGreen: '#00ff00',
  brightYellow: '#ffff00',
  brightBlue: '#0000ff',
  brightMagenta: '#ff00ff',
  brightCyan: '#00ffff',
  brightWhite: '#ffffff',
};

// The page's own font (index.html), which holds every character the program
// writes; a record holder's name may hold others, drawn by a monospaced face
// of the reader's own whose Chinese glyphs are two columns wide.
const PAGE_FONT = '"Yunjie Mono"';
const FONTS = PAGE_FONT + ', "Noto Sans Mono CJK SC", "Sarasa Mono SC", "NSimSun", "SimSun", "MS Gothic", monospace';
// The terminal measures its cell once it opens: with the page's font, which
// is preloaded, unless it takes longer than this to come.
const FONT_PATIENCE_MS = 3000;
await Promise.race([document.fonts.load('16px ' + PAGE_FONT), new Promise((resolve) => setTimeout(resolve, FONT_PATIENCE_MS))]).catch(() => {});

// The size of the program's first screen (the start screen's "mode con
// cols=110 lines=30"): the terminal opens in it and is fitted before the
// program runs, so that the page does not move when the program asks for it.
// tests/web/fit.test.mjs sees any difference as a layout shift.
const FIRST_COLUMNS = 110;
const FIRST_ROWS = 30;

const gbk = new GbkTable();
const term = new Terminal({
  cols: FIRST_COLUMNS,
  rows: FIRST_ROWS,
  allowProposedApi: true, // the width rule below
  theme: CONSOLE_COLOURS,
  fontFamily: FONTS,
  fontSize: 16,
  lineHeight: 1,
  cursorStyle: 'underline',
  cursorBlink: false, // a blinking cursor costs the page a tenth of a core while it waits
  scrollback: 0,
  drawBoldTextInBrightColors: false,
  minimumContrastRatio: 1,
  windowOptions: { setWinSizeChars: true }, // lets the size request below through
});
term.unicode.register(consoleWidthRule(gbk));
term.unicode.activeVersion = 'gbk-console';

// "mode con cols=W lines=H" reaches the terminal as the window-size request
// ESC [ 8 ; H ; W t, taken here in its place among the text.
term.parser.registerCsiHandler({ final: 't' }, (params) => {
  if (params[0] !== 8 || params.length < 3) return false;
  const lines = Number(params[1]);
  const cols = Number(params[2]);
  if (lines > 0 && cols > 0) term.resize(cols, lines);
  return true;
});
// "title ..." as the terminal's title sequence, ESC ] 2 ; text BEL.
term.onTitleChange((title) => {
  document.title = title;
});

// Keys that have arrived and wait for the program, as _getch codes.
const keys = [];
let wakeProgram = null;
function keysArrived(codes) {
  if (codes.length === 0) return;
  keys.push(...codes);
  if (wakeProgram) wakeProgram(1);
}
term.onData((data) => keysArrived(keyCodes(data, gbk)));
// The browser's shortcuts pass the terminal by (it would take them as keys).
term.attachCustomKeyEventHandler((event) => !isBrowserShortcut(event));

// A page that goes out of sight pauses a falling piece as the S key does: the
// program waits for a time only while a piece falls (its drop countdown), and
// S there waits for the next key, which then goes on as after S.
let waitingForTime = false;
let pauseWhenFalling = false;
document.addEventListener('visibilitychange', () => {
  pauseWhenFalling = document.hidden;
  if (pauseWhenFalling && waitingForTime) pauseFalling();
});
function pauseFalling() {
  pauseWhenFalling = false;
  keysArrived([PAUSE_KEY]);
}

let decoder = new TextDecoder('gbk');
let ended = false;
let recordsKept = true; // false once the browser has failed to keep them

// What the program calls (from src/console/web/).
const console_ = {
  // The program's output: GBK text and escape sequences.
  write(bytes) {
    term.write(decoder.decode(bytes, { stream: true }), written);
  },
  // Resolves to 1 when a key is waiting, at once if one is; to 0 when
  // `millis` (negative: no limit) pass first. Without a limit nothing but a
  // key wakes the page: no timer, no polling.
  waitInput(millis) {
    if (keys.length === 0 && millis >= 0 && pauseWhenFalling) pauseFalling();
    if (keys.length > 0) return Promise.resolve(1);
    return new Promise((resolve) => {
      let timer = null;
      wakeProgram = (result) => {
        wakeProgram = null;
        waitingForTime = false;
        if (timer !== null) clearTimeout(timer);
        resolve(result);
      };
      if (millis >= 0) {
        waitingForTime = true;
        timer = setTimeout(() => wakeProgram(0), millis);
      }
    });
  },
  // The next waiting key code; -1 when none waits.
  takeKey() {
    return keys.length > 0 ? keys.shift() : -1;
  },
  ended() {
    ended = true;
    document.getElementById('ended').hidden = false;
    document.getElementById('play-again').focus();
  },
  // The browser keeps no records (web/records_storage.js); said once.
  recordsNotKept() {
    recordsKept = false;
    const notice = document.getElementById('records-not-kept');
    if (!notice.hidden) return;
    notice.hidden = false;
    fitWindow(); // in the room the notice leaves
  },
};

// The program's files as a run left them: name and bytes of each.
const RECORDS_DIRECTORY = '/records'; // where web/records_storage.js mounts them
function filesOf(program) {
  return program.FS.readdir(RECORDS_DIRECTORY)
    .filter((name) => name !== '.' && name !== '..')
    .map((name) => [name, program.FS.readFile(RECORDS_DIRECTORY + '/' + name)]);
}

// One run of the program, a fresh instance of its module (yunjie.js, built
// as the factory createYunjie). Where the browser keeps no records, the run
// before hands its record files to the new one, which would start without
// them; where it keeps them, the new run loads them as stored, perhaps by
// another tab meanwhile.
let program = null;
function startProgram() {
  const carried = program && !recordsKept ? filesOf(program) : [];
  const first = program === null;
  const options = {
    yunjieConsole: console_,
    onRuntimeInitialized() {
      for (const [name, bytes] of carried) options.FS.writeFile(RECORDS_DIRECTORY + '/' + name, bytes);
      // Once the page has fetched the program, not while: the two would fetch it twice.
      if (first) keepPageOffline();
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  program = options;
  ended = false;
  keys.length = 0;
  decoder = new TextDecoder('gbk');
  document.getElementById('ended').hidden = true;
  window.createYunjie(options);
}

// 再玩一次: the program again in the same page, which keeps all it holds.
document.getElementById('play-again').addEventListener('click', () => {
  startProgram();
  term.focus();
});

// On a touch device, buttons for the keys it lacks. What they send goes in
// as the terminal's own input, so that xterm.js draws the answer at once as it
// does after a key, not on a timer, which the browser puts off during a touch.
const place = document.getElementById('console'); // the terminal's place
const touchPanel = isTouchDevice() ? addTouchControls(place, (data) => term.input(data, true)) : null;

// The font fits the terminal to its place (#console, the window less the
// touch panel), whenever the window or the terminal changes size. The
// window's size is the layout's, which a phone does not widen when it zooms out.
let drawn = null; // the columns fitted last, from the first to the last that show something
function fitWindow() {
  reserveRoom(touchPanel);
  const style = getComputedStyle(place);
  const padding = (side) => parseFloat(style['padding' + side]) || 0;
  drawn = drawnColumns(term);
  fitTerminal(term, {
    width: place.clientWidth - padding('Left') - padding('Right'),
    height: place.clientHeight - padding('Top') - padding('Bottom'),
  }, drawn);
}
// After each write of the program: fitted again when what it drew spans
// other columns (a new screen), not on every write; the rows whose text
// changed told to a screen reader.
const sayChanges = screenText(term, document.getElementById('screen-text'));
function written() {
  const now = drawnColumns(term);
  if (!drawn || now.first !== drawn.first || now.last !== drawn.last) fitWindow();
  sayChanges();
}
term.onResize(fitWindow);
window.addEventListener('resize', fitWindow);

term.open(place);
term.textarea.setAttribute('aria-label', '游戏键盘输入');
// A device's own keyboard would cover the screen: the buttons stand in for it.
if (touchPanel) term.textarea.setAttribute('inputmode', 'none');
fitWindow();
term.focus();
document.addEventListener('click', (event) => {
  if (!ended && !touchPanel?.contains(event.target)) term.focus();
});

// For the tests and benchmarks, which read the terminal's buffer.
window.yunjie = { term, gbk, hasEnded: () => ended, program: () => program };

const script = document.createElement('script');
script.src = 'yunjie.js';
script.addEventListener('load', startProgram);
document.body.appendChild(script);
