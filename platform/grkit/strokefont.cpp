/*
 * Turns the text of a glyph file into a font of pen strokes. The file is read into memory first,
 * then one Reader moves forward through the text, each record starting where the one before
 * stopped. One malformed record, or too few of them, gives up the whole font, so a caller never
 * gets part of one.
 */
#include "platform/grkit/strokefont.h"

#include <filesystem>
#include <fstream>

namespace platform::grkit {

namespace {

// No glyph file of the system comes near this; anything longer is not one.
constexpr std::size_t kMaxFileSize = 1 << 20;

bool isLineEnd(char ch) { return ch == '\n' || ch == '\r'; }

// A number in a fixed-width column of blanks and digits, at least one digit.
std::optional<int> columnNumber(std::string_view column) {
  // Cannot overflow: the columns passed in are at most 5 wide, so 99999 is the largest value.
  int value = 0;
  bool anyDigit = false;
  for (char ch : column) {
    if (ch == ' ') {
      if (anyDigit) return std::nullopt;  // blanks only in front of the digits
      continue;
    }
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
    anyDigit = true;
  }
  if (!anyDigit) return std::nullopt;
  return value;
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ >= text_.size(); }

  void skipBlankLines() {
    while (!atEnd() && isLineEnd(text_[pos_])) ++pos_;
  }

  // `count` characters of the current line, or nothing when the line ends first.
  std::optional<std::string_view> columns(std::size_t count) {
    // pos_ never passes the end of the text, so the subtraction cannot wrap around.
    if (text_.size() - pos_ < count) return std::nullopt;
    std::string_view part = text_.substr(pos_, count);
    for (char ch : part) {
      if (isLineEnd(ch)) return std::nullopt;
    }
    pos_ += count;
    return part;
  }

  // The next coordinate character; a record may go on over line ends.
  std::optional<char> coordinate() {
    while (!atEnd() && isLineEnd(text_[pos_])) ++pos_;
    if (atEnd()) return std::nullopt;
    const char ch = text_[pos_++];
    if (ch < ' ' || ch > '~') return std::nullopt;
    return ch;
  }

  void skipRestOfLine() {
    while (!atEnd() && !isLineEnd(text_[pos_])) ++pos_;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<StrokeGlyph> readGlyph(Reader& in) {
  in.skipBlankLines();
  const auto number = in.columns(5);
  const auto countColumn = in.columns(3);
  // The glyph number must be numeric, but its value is not used: a glyph's place in the file
  // decides its character.
  if (!number || !countColumn || !columnNumber(*number)) return std::nullopt;
  const auto pairs = columnNumber(*countColumn);
  if (!pairs || *pairs < 1) return std::nullopt;

  StrokeGlyph glyph;
  std::vector<StrokePoint> stroke;
  // The count includes the pair of edges: 9 means the edges and eight points or pen lifts.
  for (int i = 0; i < *pairs; ++i) {
    const auto a = in.coordinate();
    const auto b = in.coordinate();
    if (!a || !b) return std::nullopt;
    if (i == 0) {
      // The pair "MW" gives -5 and 5, an advance of 10.
      glyph.left = *a - 'R';
      glyph.right = *b - 'R';
      if (glyph.left > glyph.right) return std::nullopt;
    } else if (*a == ' ' && *b == 'R') {
      if (!stroke.empty()) glyph.strokes.push_back(std::move(stroke));
      // A moved-from vector has no promised content, so it is emptied before the next stroke.
      stroke.clear();
    } else {
      stroke.push_back({*a - 'R', *b - 'R'});
    }
  }
  if (!stroke.empty()) glyph.strokes.push_back(std::move(stroke));
  in.skipRestOfLine();
  return glyph;
}

}  // namespace

std::optional<StrokeFont> parseStrokeFont(std::string_view text) {
  Reader in(text);
  StrokeFont font;
  while (static_cast<int>(font.glyphs.size()) < kStrokeGlyphCount) {
    auto glyph = readGlyph(in);
    if (!glyph) return std::nullopt;
    font.glyphs.push_back(std::move(*glyph));
  }
  return font;
}

std::optional<StrokeFont> readStrokeFont(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text;
  char chunk[4096];
  // The last read usually comes up short and fails, yet gcount still tells how many bytes it
  // brought.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    text.append(chunk, static_cast<std::size_t>(file.gcount()));
    if (text.size() > kMaxFileSize) return std::nullopt;
  }
  if (file.bad()) return std::nullopt;
  return parseStrokeFont(text);
}

}  // namespace platform::grkit
