// The keyboard line: what each key does to the line, and what shows it on the screen.
// The same rule serves the terminal (where Enter is CR and every change is echoed) and a
// plain stream (where a line ends at LF and nothing is echoed).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t kMaxLineLength = 126;
inline constexpr unsigned char kEnterKey = 13;       // CR, sent by Enter at a terminal
inline constexpr unsigned char kStreamLineEnd = 10;  // LF ends a line of a stream
inline constexpr unsigned char kBackspace = 8;
inline constexpr unsigned char kDelete = 127;  // what most terminals send for Backspace

enum class KeyEffect { ignored, appended, erased, ended };

// A character from 32 up (other than 127) is appended while the line holds fewer than
// 126; Backspace (8 or 127) removes the last one; `lineEnd` ends the line; every other
// control code, Ctrl-Z (26) and a CR in a stream among them, does not enter the line.
KeyEffect applyKey(std::string& line, unsigned char key, unsigned char lineEnd);

// Where the cursor stands on a screen of `width` columns. A character written in the last
// column leaves the cursor there with the wrap pending: the next character goes to the
// start of the next row.
struct ScreenCursor {
  int column = 0;
  bool pendingWrap = false;
};

// Follows the cursor through text written to the screen: printable characters advance
// it, CR returns it to the first column, LF moves down in the same column, Backspace
// moves one column left within the row.
void followCursor(ScreenCursor& cursor, std::string_view text, int width);

// The text that shows the effect of `key` on the screen, the cursor moved past it. An
// erased character is overwritten with a space, also when it stands in the last column
// or at the end of the row above (a line longer than the screen is wide).
std::string echoText(KeyEffect effect, unsigned char key, ScreenCursor& cursor, int width);

}  // namespace platform
