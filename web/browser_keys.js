// Which keys the page leaves to the browser: the game reads none of them, and
// the browser's own shortcuts (reload, full screen, tabs, the address bar…)
// must keep working while the terminal has the focus.

// The typed line reads Ctrl-D and Ctrl-Z as the end of input (src/console/console.cpp).
const CTRL_KEYS_FOR_THE_PROGRAM = new Set(['d', 'z']);

// True when the key event belongs to the browser rather than the terminal:
// F1 to F12, a key with Ctrl or the command key (but the program's own two),
// and Alt with a key that writes no character (Alt+Left goes back, Alt+F4
// closes). AltGr, which writes characters on many keyboards, counts as
// neither Ctrl nor Alt.
export function isBrowserShortcut(event) {
  if (/^F([1-9]|1[0-2])$/.test(event.key)) return true;
  if (event.getModifierState && event.getModifierState('AltGraph')) return false;
  if (event.metaKey) return true;
  if (event.ctrlKey) return !(event.key.length === 1 && !event.altKey && CTRL_KEYS_FOR_THE_PROGRAM.has(event.key.toLowerCase()));
  if (event.altKey) return event.key.length !== 1;
  return false;
}
