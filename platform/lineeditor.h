// The keyboard line: what each key does to the line, and what shows it on the screen.
// A terminal sends bytes: the key reader turns them into keys (one UTF-8 character, one
// control code, or nothing for a key that sends an escape sequence), the line rule
// applies a key to the line, and the echo shows the change. A plain stream (a pipe, a
// file) has no keys: its lines are read as the lines of a text file, nothing is echoed.
//
// Everything here is pure: no terminal, no system calls, so any console backend can use it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t kMaxLineLength = 126;   // bytes, not characters
inline constexpr unsigned char kEnterKey = 13;       // CR, sent by Enter at a terminal
inline constexpr unsigned char kBreakKey = 3;        // Ctrl-C, where it arrives as a key
inline constexpr unsigned char kStreamLineEnd = 10;  // LF ends a line of a stream
inline constexpr unsigned char kBackspace = 8;
inline constexpr unsigned char kEscape = 27;
inline constexpr unsigned char kCtrlZ = 26;    // the end of a text
inline constexpr unsigned char kDelete = 127;  // what most terminals send for Backspace

// How long the key reader waits for the next byte of an escape sequence or of a UTF-8
// character before it takes what it has as a whole key. A terminal writes the bytes of
// one key together, so they arrive well within this; a person pressing Escape and then
// another key takes longer.
inline constexpr int kKeyPauseMs = 50;

// --- The key reader --------------------------------------------------------------------

// One key from a terminal: a character (its UTF-8 bytes), a control code, or nothing.
struct Key {
  enum class Kind { none, character, control } kind = Kind::none;
  std::string text;        // the character's bytes (kind character)
  unsigned char code = 0;  // the control code (kind control)
};

// Where the key reader stands in the bytes of a key.
struct KeyReader {
  enum class State {
    ground,       // between keys
    escape,       // after ESC
    csi,          // ESC [ and its parameter and intermediate bytes
    csiFunction,  // ESC [ [: the one byte that names a function key follows
    ss3,          // ESC O and its parameter bytes
    character,    // inside a UTF-8 character
  } state = State::ground;
  std::string bytes;      // the bytes of the UTF-8 character begun
  int bytesMissing = 0;   // its continuation bytes still to come
  bool afterAlt = false;  // the character follows ESC: Alt with that key, ignored whole
};

// Takes the next byte from the terminal; returns the key it completes (kind none while a
// key is not complete, and for the whole of a key that sends an escape sequence).
//
// - ESC begins an escape sequence; ESC [ (CSI) runs over parameter bytes 0x30..0x3F to a
//   last byte 0x20..0x2F or 0x40..0x7E (arrows, Home, End, Insert, Delete, PageUp/Down,
//   F1..F12, with their modifiers as in CSI 1;5D or, on rxvt, CSI 2$); ESC [ [ and one
//   byte are the function keys of the linux console; ESC O (SS3) runs over parameter bytes
//   to one final byte (F1..F4, Home, End, the keypad). ESC and any other byte, or ESC and
//   a UTF-8 character, is that key with Alt: also ESC CR (Alt+Enter) and ESC with any
//   other control code. ESC ESC stays an escape (Alt with a key that sends a sequence).
//   All of these are ignored whole.
// - A control code (0..31, 127) inside an escape sequence or a character ends that
//   unfinished sequence or character, which is dropped, and is itself the key.
// - A UTF-8 character is a lead byte and its continuation bytes; a byte that cannot
//   begin or continue a character (a stray continuation, 0xC0, 0xC1, 0xF5..0xFF, an
//   overlong or surrogate form) is dropped with the character it was in.
Key readKeyByte(KeyReader& reader, unsigned char byte);

// No byte came for kKeyPauseMs: what is pending (a lone Escape, a sequence or character
// cut short) is dropped, and the next byte begins a new key.
void keyPause(KeyReader& reader);

// Whether a key has begun and is not complete: the caller then waits for the next byte
// at most kKeyPauseMs before it calls keyPause.
bool keyPending(const KeyReader& reader);

// --- The line rule ---------------------------------------------------------------------

// `ended`: the line is complete; `textEnded`: a stream's text ends (Ctrl-Z), no byte after
// it is read.
enum class KeyEffect { ignored, appended, erased, ended, textEnded };

// What a key did: the effect, and the character appended or erased.
struct Edit {
  KeyEffect effect = KeyEffect::ignored;
  std::string text;
};

// A key from a terminal. A character is appended when the line still has room for all of
// its bytes (126 bytes in all), else ignored; Backspace (8 or 127) removes the last
// character, all its bytes; Enter (CR) ends the line; every other control code, Ctrl-Z
// (26) among them, and a key of kind none do not enter the line.
Edit applyKey(std::string& line, const Key& key);

// A byte of a plain stream, whose lines are read as those of a text file: `lineEnd` ends
// the line, and a CR right before it is dropped (a CR LF line end); Ctrl-Z (26) ends the
// text; every other byte is kept as it stands while the line holds fewer than 126 bytes.
// No byte edits the line: Backspace and Delete are bytes like the others, and the token
// rules then see a tab, a Backspace or any other control code as a blank, as in a file.
KeyEffect applyStreamByte(std::string& line, unsigned char byte, unsigned char lineEnd);

// --- The screen ------------------------------------------------------------------------

// The columns that a character takes on a terminal: 2 for the wide characters of East
// Asian scripts and for emoji, 0 for combining marks, 1 for every other one.
int characterColumns(std::string_view character);

// Where the cursor stands on a screen of `width` columns. A character written in the last
// column leaves the cursor there with the wrap pending: the next character goes to the
// start of the next row.
struct ScreenCursor {
  int column = 0;
  bool pendingWrap = false;
  // For each row above the cursor's since the last CR: the columns left blank at its end,
  // where a wide character did not fit and went to the next row.
  std::vector<int> rowEndGaps;
};

// Follows the cursor through UTF-8 text written to the screen: characters advance it by
// their columns, CR returns it to the first column, LF moves down in the same column,
// Backspace moves one column left within the row; escape sequences do not move it.
void followCursor(ScreenCursor& cursor, std::string_view text, int width);

// The text that shows an edit on the screen, the cursor moved past it. An erased
// character is overwritten with spaces, also when it stands in the last column or at the
// end of the row above (a line longer than the screen is wide).
std::string echoText(const Edit& edit, ScreenCursor& cursor, int width);

}  // namespace platform
