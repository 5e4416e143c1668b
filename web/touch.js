// Buttons for a phone or tablet, which has no arrows or Esc: each sends what
// the terminal sends for its key, so the program cannot tell a tap from a key.
// The moves repeat while held, as a held key does; a line of text (a name,
// typed with the device's own input method) goes in as a typed line does.

const LEFT = '\x1b[D';
const RIGHT = '\x1b[C';
const DOWN = '\x1b[B';
const ESC = '\x1b';
const ENTER = '\r';

// The keyboard's repeat: the first repeat after a pause, then a steady rate.
export const REPEAT_DELAY_MS = 400;
export const REPEAT_INTERVAL_MS = 50;

// [label, what it sends, whether it repeats while held, extra class]. ESC
// (which ends the game at once) and R (back to the start screen) stand in
// the top row, away from the moves, and act only on a second tap.
const PLAY_BUTTONS = [
  ['ESC', ESC, false, 'confirm'],
  ['暂停', 's', false],
  ['R', 'r', false, 'confirm'],
  ['旋转', ' ', true, 'row'],
  ['←', LEFT, true],
  ['↓', DOWN, true],
  ['→', RIGHT, true],
];
// Answers at the menu and the prompts. Held, they send once: a repeated
// answer would answer the next question too.
const ANSWER_BUTTONS = [
  ['1', '1', false],
  ['2', '2', false],
  ['3', '3', false],
  ['4', '4', false],
  ['y', 'y', false],
  ['n', 'n', false],
  ['Enter', ENTER, false, 'wide'],
];

// Whether the device is worked by touch (a phone, a tablet, a touch screen).
export function isTouchDevice() {
  return window.matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;
}

// How long a first tap on ESC or R waits for the second that sends it.
export const CONFIRM_MS = 2000;
let armed = null; // the button whose first tap waits for its second, with its timer

function disarm() {
  if (!armed) return;
  clearTimeout(armed.timer);
  armed.button.textContent = armed.button.dataset.key;
  armed.button.classList.remove('armed');
  armed = null;
}

// True when this tap sends: a second tap on an armed button. A first tap
// arms it, and a tap on any other button disarms it.
function confirmed(button) {
  if (!button.classList.contains('confirm')) {
    disarm();
    return true;
  }
  if (armed && armed.button === button) {
    disarm();
    return true;
  }
  disarm();
  button.textContent = '再按一次';
  button.classList.add('armed');
  armed = { button, timer: setTimeout(disarm, CONFIRM_MS) };
  return false;
}

function holdable(button, data, repeats, send) {
  let delay = null;
  let repeat = null;
  const stop = () => {
    clearTimeout(delay);
    clearInterval(repeat);
    delay = repeat = null;
    button.classList.remove('held');
  };
  button.addEventListener('pointerdown', (event) => {
    event.preventDefault(); // no focus taken from the terminal, no emulated mouse events
    stop();
    button.setPointerCapture?.(event.pointerId);
    button.classList.add('held');
    if (!confirmed(button)) return;
    send(data);
    if (repeats) delay = setTimeout(() => (repeat = setInterval(() => send(data), REPEAT_INTERVAL_MS)), REPEAT_DELAY_MS);
  });
  for (const end of ['pointerup', 'pointercancel', 'lostpointercapture']) button.addEventListener(end, stop);
  button.addEventListener('contextmenu', (event) => event.preventDefault()); // a long press is a held key
}

function buttonGroup(name, buttons, send) {
  const group = document.createElement('div');
  group.className = 'touch-group ' + name;
  for (const [label, data, repeats, extra] of buttons) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    button.dataset.key = label;
    if (extra) button.classList.add(extra);
    if (extra === 'confirm') button.setAttribute('aria-label', label + '（按两次）');
    holdable(button, data, repeats, send);
    group.append(button);
  }
  return group;
}

// A text field for a line: the device's keyboard and input method type into
// it; its Enter (or 确定) sends the text and the line's end.
function lineField(send) {
  const form = document.createElement('form');
  form.className = 'touch-line';
  const field = document.createElement('input');
  field.type = 'text';
  field.placeholder = '输入名字';
  field.setAttribute('aria-label', '输入名字或回答');
  field.autocomplete = 'off';
  field.enterKeyHint = 'send';
  const submit = document.createElement('button');
  submit.type = 'submit';
  submit.textContent = '确定';
  form.append(field, submit);
  form.addEventListener('submit', (event) => {
    event.preventDefault();
    disarm();
    send(field.value + ENTER);
    field.value = '';
    field.blur(); // the device's keyboard goes away again
  });
  return form;
}

// Adds the buttons to the page after `before`; `send(data)` gives the program
// what the terminal would have sent. Returns the panel, which stands fixed at
// the window's bottom (or right) edge: where the terminal changes size, the
// buttons stay where the thumb found them.
export function addTouchControls(before, send) {
  document.body.classList.add('touch');
  const panel = document.createElement('div');
  panel.id = 'touch';
  panel.append(buttonGroup('play', PLAY_BUTTONS, send), buttonGroup('answers', ANSWER_BUTTONS, send), lineField(send));
  before.after(panel);
  return panel;
}

// Keeps the room the panel takes from the terminal as the page's
// --touch-room, the padding that keeps the terminal out of the panel's way:
// its width beside it (a screen wider than tall), or its height below it.
export function reserveRoom(panel) {
  if (!panel) return;
  const box = panel.getBoundingClientRect();
  const landscape = window.matchMedia('(orientation: landscape)').matches;
  document.body.style.setProperty('--touch-room', (landscape ? box.width : box.height) + 'px');
}
