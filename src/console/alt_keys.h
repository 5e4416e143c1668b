#pragma once
// Alt and a key on a US keyboard, as the Windows console's _getch gives it:
// the prefix 0 and then a code of the key's own, which the game does not act
// on. The same on every backend: a terminal sends Alt and a key as Esc
// followed at once by the key's character, the Windows console as a key
// press with Alt held.

namespace con {

// The extended-key prefix of Alt and a key.
constexpr int kAltKeyPrefix = 0;

// The code after the prefix for Alt and the key that types `character` (with
// or without Shift); 0 when no key types it (a control character, a byte
// beyond ASCII).
constexpr int alt_key_code(int character) {
  // Letters and most punctuation give the key's scan code; the row of digits
  // gives 120 to 131, and the space bar its scan code too.
  constexpr const char* kRows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  constexpr const char* kShiftedRows[] = {"QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  constexpr int kRowScanCodes[] = {16, 30, 43};
  constexpr const char kDigits[] = "1234567890-=";
  constexpr const char kShiftedDigits[] = "!@#$%^&*()_+";
  constexpr int kFirstDigitCode = 120;
  constexpr int kSpaceScanCode = 57;
  if (character == ' ') return kSpaceScanCode;
  for (int i = 0; kDigits[i] != '\0'; ++i)
    if (character == kDigits[i] || character == kShiftedDigits[i]) return kFirstDigitCode + i;
  for (int row = 0; row < 3; ++row)
    for (int i = 0; kRows[row][i] != '\0'; ++i)
      if (character == kRows[row][i] || character == kShiftedRows[row][i]) return kRowScanCodes[row] + i;
  return 0;
}

}  // namespace con
