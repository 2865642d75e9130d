#include "platform/lineeditor.h"

namespace platform {

namespace {

bool isPrintable(unsigned char key) { return key >= 32 && key != kDelete; }

// "Cursor to column `width`" (the last one), which also drops a pending wrap.
std::string toLastColumn(int width) { return "\x1b[" + std::to_string(width) + "G"; }

}  // namespace

KeyEffect applyKey(std::string& line, unsigned char key, unsigned char lineEnd) {
  if (key == lineEnd) return KeyEffect::ended;
  if (key == kBackspace || key == kDelete) {
    if (line.empty()) return KeyEffect::ignored;
    line.pop_back();
    return KeyEffect::erased;
  }
  if (!isPrintable(key) || line.size() >= kMaxLineLength) return KeyEffect::ignored;
  line.push_back(static_cast<char>(key));
  return KeyEffect::appended;
}

void followCursor(ScreenCursor& cursor, std::string_view text, int width) {
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte == '\r') {
      cursor = ScreenCursor{};
    } else if (byte == '\n') {
      cursor.pendingWrap = false;
    } else if (byte == kBackspace) {
      if (!cursor.pendingWrap && cursor.column > 0) --cursor.column;
      cursor.pendingWrap = false;
    } else if (isPrintable(byte)) {
      if (cursor.pendingWrap) cursor = ScreenCursor{};
      if (cursor.column >= width - 1) {
        cursor.column = width - 1;
        cursor.pendingWrap = true;
      } else {
        ++cursor.column;
      }
    }
  }
}

std::string echoText(KeyEffect effect, unsigned char key, ScreenCursor& cursor, int width) {
  std::string text;
  switch (effect) {
    case KeyEffect::ignored:
      return text;
    case KeyEffect::appended:
      text.push_back(static_cast<char>(key));
      break;
    case KeyEffect::ended:
      text = "\r\n";
      break;
    case KeyEffect::erased:
      if (cursor.pendingWrap) {
        // The character stands in the last column, under the cursor.
        text = toLastColumn(width) + " " + toLastColumn(width);
        cursor.pendingWrap = false;
        return text;
      }
      if (cursor.column == 0) {
        // The character ends the row above.
        text = "\x1b[A" + toLastColumn(width) + " " + toLastColumn(width);
        cursor.column = width - 1;
        return text;
      }
      text = "\b \b";
      --cursor.column;
      return text;
  }
  followCursor(cursor, text, width);
  return text;
}

}  // namespace platform
