#include "platform/lineeditor.h"

#include <algorithm>
#include <cstdint>

namespace platform {

namespace {

using State = KeyReader::State;

bool isControl(unsigned char byte) { return byte < 32 || byte == kDelete; }
bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The continuation bytes that follow a lead byte; -1 when the byte cannot begin a
// character of more than one byte (0xC0 and 0xC1 would only begin overlong forms).
int continuationsAfter(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

// The code point of one whole UTF-8 character (its length checked by the caller).
std::uint32_t codePoint(std::string_view character) {
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return lead;
  std::uint32_t value = lead & (0x7F >> character.size());
  for (std::size_t i = 1; i < character.size(); ++i) {
    value = (value << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
  }
  return value;
}

// Whether the bytes of a character encode its code point in the shortest form and the
// code point is a character (not a surrogate, not beyond U+10FFFF).
bool isWellFormed(std::string_view character) {
  constexpr std::uint32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
  const std::uint32_t value = codePoint(character);
  return value >= kSmallestOfLength[character.size()] && value <= 0x10FFFF &&
         !(value >= 0xD800 && value <= 0xDFFF);
}

struct Range {
  std::uint32_t first, last;
};

// Combining marks, variation selectors and zero-width spaces and joiners: no column.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xE0100, 0xE01EF},
};

// The wide and fullwidth characters of East Asian scripts and the emoji: two columns.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool inRanges(std::uint32_t value, const Range (&ranges)[N]) {
  for (const Range& range : ranges) {
    if (value >= range.first && value <= range.last) return true;
  }
  return false;
}

int codePointColumns(std::uint32_t value) {
  if (inRanges(value, kZeroWidth)) return 0;
  if (inRanges(value, kWide)) return 2;
  return 1;
}

// The length of the UTF-8 character that begins with `lead` (1 for anything else).
std::size_t characterLength(unsigned char lead) {
  const int more = continuationsAfter(lead);
  return more < 0 ? 1 : static_cast<std::size_t>(more) + 1;
}

// Where the last character of the line begins, with the combining marks after it: the
// unit that one Backspace removes.
std::size_t lastUnitStart(const std::string& line) {
  std::size_t start = line.size();
  while (start > 0) {
    --start;
    while (start > 0 && isContinuation(static_cast<unsigned char>(line[start]))) --start;
    const std::string_view character(line.data() + start, line.size() - start);
    const std::size_t length = characterLength(static_cast<unsigned char>(character[0]));
    const bool mark =
        length <= character.size() && codePointColumns(codePoint(character.substr(0, length))) == 0;
    if (!mark) break;  // a mark with nothing before it is a unit of its own
  }
  return start;
}

// "Cursor to column `column`" (counted from 1), which also drops a pending wrap.
std::string toColumn(int column) { return "\x1b[" + std::to_string(column) + "G"; }

Key noKey() { return Key{}; }

Key controlKey(unsigned char code) { return Key{Key::Kind::control, {}, code}; }

Key characterKey(std::string text) { return Key{Key::Kind::character, std::move(text), 0}; }

// A byte that cannot go on with the sequence or character begun: what was begun is
// dropped, and the byte begins the next key.
Key restartWith(KeyReader& reader, unsigned char byte) {
  keyPause(reader);
  return readKeyByte(reader, byte);
}

Key beginCharacter(KeyReader& reader, unsigned char byte, bool afterAlt) {
  const int more = continuationsAfter(byte);
  if (more < 0) {
    reader.state = State::ground;
    return noKey();  // cannot begin a character: dropped
  }
  reader.state = State::character;
  reader.bytes.assign(1, static_cast<char>(byte));
  reader.bytesMissing = more;
  reader.afterAlt = afterAlt;
  return noKey();
}

}  // namespace

Key readKeyByte(KeyReader& reader, unsigned char byte) {
  switch (reader.state) {
    case State::ground:
      if (byte == kEscape) {
        reader.state = State::escape;
        return noKey();
      }
      if (isControl(byte)) return controlKey(byte);
      if (byte < 0x80) return characterKey(std::string(1, static_cast<char>(byte)));
      return beginCharacter(reader, byte, false);

    case State::escape:
      if (byte == '[') {
        reader.state = State::csi;
        reader.bytes.clear();  // the parameter bytes, to tell ESC [ [ from ESC [ 1 [
        return noKey();
      }
      if (byte == 'O') {
        reader.state = State::ss3;
        return noKey();
      }
      if (byte == kEscape) return noKey();  // Alt with a key that sends a sequence
      if (byte >= 0x80) return beginCharacter(reader, byte, true);
      // Alt with a printable key, Backspace, Enter (ESC CR) or another control key.
      reader.state = State::ground;
      return noKey();

    case State::csi:
      if (byte == '[' && reader.bytes.empty()) {
        reader.state = State::csiFunction;
        return noKey();
      }
      if (byte >= 0x30 && byte <= 0x3F) {
        reader.bytes.push_back(static_cast<char>(byte));
        return noKey();
      }
      if (byte >= 0x20 && byte <= 0x7E) {
        keyPause(reader);
        return noKey();  // the last byte: the whole key is ignored
      }
      return restartWith(reader, byte);

    case State::csiFunction:
      if (byte >= 0x20 && byte <= 0x7E) {
        reader.state = State::ground;
        return noKey();
      }
      return restartWith(reader, byte);

    case State::ss3:
      if (byte >= 0x30 && byte <= 0x3F) return noKey();
      if (byte >= 0x40 && byte <= 0x7E) {
        reader.state = State::ground;
        return noKey();
      }
      return restartWith(reader, byte);

    case State::character: {
      if (!isContinuation(byte)) return restartWith(reader, byte);
      reader.bytes.push_back(static_cast<char>(byte));
      if (--reader.bytesMissing > 0) return noKey();
      std::string character = std::move(reader.bytes);
      const bool afterAlt = reader.afterAlt;
      keyPause(reader);
      if (afterAlt || !isWellFormed(character)) return noKey();
      return characterKey(std::move(character));
    }
  }
  return noKey();
}

void keyPause(KeyReader& reader) { reader = KeyReader{}; }

bool keyPending(const KeyReader& reader) { return reader.state != State::ground; }

Edit applyKey(std::string& line, const Key& key) {
  switch (key.kind) {
    case Key::Kind::none:
      return Edit{};
    case Key::Kind::character:
      if (line.size() + key.text.size() > kMaxLineLength) return Edit{};
      line += key.text;
      return Edit{KeyEffect::appended, key.text};
    case Key::Kind::control:
      if (key.code == kEnterKey) return Edit{KeyEffect::ended, {}};
      if ((key.code == kBackspace || key.code == kDelete) && !line.empty()) {
        const std::size_t start = lastUnitStart(line);
        Edit edit{KeyEffect::erased, line.substr(start)};
        line.erase(start);
        return edit;
      }
      return Edit{};
  }
  return Edit{};
}

KeyEffect applyStreamByte(std::string& line, unsigned char byte, unsigned char lineEnd) {
  if (byte == lineEnd) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a CR LF line end
    return KeyEffect::ended;
  }
  if (byte == kCtrlZ) return KeyEffect::textEnded;
  if (line.size() >= kMaxLineLength) return KeyEffect::ignored;
  line.push_back(static_cast<char>(byte));
  return KeyEffect::appended;
}

int characterColumns(std::string_view character) {
  if (character.empty()) return 0;
  const std::size_t length = characterLength(static_cast<unsigned char>(character[0]));
  if (length > character.size()) return 1;
  return codePointColumns(codePoint(character.substr(0, length)));
}

void followCursor(ScreenCursor& cursor, std::string_view text, int width) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == kEscape) {
      // An escape sequence (the screen clear, a cursor move) is no text on the screen.
      if (i + 1 < text.size() && text[i + 1] == '[') {
        for (i += 2; i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7E); ++i) {
        }
      } else {
        ++i;
      }
    } else if (byte == '\r') {
      cursor = ScreenCursor{};
    } else if (byte == '\n') {
      cursor.pendingWrap = false;
    } else if (byte == kBackspace) {
      if (!cursor.pendingWrap && cursor.column > 0) --cursor.column;
      cursor.pendingWrap = false;
    } else if (!isControl(byte) && !isContinuation(byte)) {
      const int columns = characterColumns(text.substr(i));
      if (columns == 0) continue;
      // A character that does not fit in the rest of the row goes to the next row.
      if (cursor.pendingWrap || cursor.column + columns > width) {
        cursor.rowEndGaps.push_back(cursor.pendingWrap ? 0 : width - cursor.column);
        cursor.column = 0;
        cursor.pendingWrap = false;
      }
      cursor.column += columns;
      if (cursor.column >= width) {
        cursor.column = width - 1;
        cursor.pendingWrap = true;
      }
    }
  }
}

std::string echoText(const Edit& edit, ScreenCursor& cursor, int width) {
  std::string text;
  switch (edit.effect) {
    case KeyEffect::ignored:
    case KeyEffect::textEnded:  // a stream's, never echoed
      return text;
    case KeyEffect::appended:
      text = edit.text;
      break;
    case KeyEffect::ended:
      text = "\r\n";
      break;
    case KeyEffect::erased: {
      int columns = 0;
      for (std::size_t i = 0; i < edit.text.size(); ++i) {
        if (!isContinuation(static_cast<unsigned char>(edit.text[i]))) {
          columns += characterColumns(std::string_view(edit.text).substr(i));
        }
      }
      if (columns == 0) return text;  // nothing of it was on the screen
      const std::string blanks(static_cast<std::size_t>(columns), ' ');
      if (cursor.pendingWrap || cursor.column < columns) {
        // The character ends a row: the one under the cursor (wrap pending), or the row
        // above, where it stands before the columns left blank at the row's end.
        int gap = 0;
        if (!cursor.pendingWrap && !cursor.rowEndGaps.empty()) {
          gap = cursor.rowEndGaps.back();
          cursor.rowEndGaps.pop_back();
        }
        const int start = std::max(0, width - gap - columns);
        const std::string toStart = toColumn(start + 1);
        text = (cursor.pendingWrap ? "" : "\x1b[A") + toStart + blanks + toStart;
        cursor.column = start;
        cursor.pendingWrap = false;
        return text;
      }
      const std::string back(static_cast<std::size_t>(columns), '\b');
      text = back + blanks + back;
      cursor.column -= columns;
      return text;
    }
  }
  followCursor(cursor, text, width);
  return text;
}

}  // namespace platform
