// The stroked script font: glyphs drawn as strokes, read from a glyph file of the
// plain-text form installed with the system's stroke fonts.
//
// The file holds one glyph per record, for the characters 32 to 127 in order. A record
// starts a line with a 5-column glyph number and a 3-column count of coordinate pairs,
// followed by the pairs; a long record may go on over further lines. Each coordinate is a
// character whose distance from 'R' is its value. The first pair gives the glyph's left
// and right edges; in the others the pair " R" lifts the pen, and every other pair is a
// point (x to the right, y downward) that the pen moves to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::grkit {

struct StrokePoint {
  int x, y;
};

struct StrokeGlyph {
  int left = 0, right = 0;                        // the pen advances by right - left
  std::vector<std::vector<StrokePoint>> strokes;  // each drawn as joined points
};

inline constexpr int kFirstStrokeChar = 32;
inline constexpr int kStrokeGlyphCount = 96;  // characters 32..127

struct StrokeFont {
  std::vector<StrokeGlyph> glyphs;  // kStrokeGlyphCount glyphs, character 32 first
};

// The font in `text`, or nothing when the text is not a whole, well-formed glyph file of
// at least kStrokeGlyphCount records (records after them are ignored).
std::optional<StrokeFont> parseStrokeFont(std::string_view text);

// The font in the file at `path`, or nothing when it cannot be read or is damaged.
std::optional<StrokeFont> readStrokeFont(const std::string& path);

}  // namespace platform::grkit
