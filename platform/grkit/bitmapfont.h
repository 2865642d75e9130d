// The kit's built-in font: 8 x 8 pixel cells for the printable characters 32..126.
#pragma once

#include <array>
#include <cstdint>

namespace platform::grkit {

inline constexpr int kBitmapCell = 8;

// The rows of a character's cell, top row first; bit 7 of a row is its leftmost pixel.
// Characters outside 32..126 have an empty cell.
std::array<std::uint8_t, kBitmapCell> bitmapGlyph(unsigned char ch);

}  // namespace platform::grkit
