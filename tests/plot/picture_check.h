// Checking curveplot's pictures: a PNG file decoded, the plot of a folder drawn on the
// offscreen screen, and the two compared pixel for pixel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plottest {

// A decoded picture: 3 bytes (red, green, blue) a pixel, row after row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// The PNG file decoded, or nothing (with libpng's word in `why`) when it cannot be.
std::optional<Picture> readPicture(const std::filesystem::path& file, std::string& why);

// The colour numbers of the 640 x 480 screen when curveplot's plot of `folder` has been
// drawn offscreen (the run's standard input ends the wait at once).
std::vector<std::uint8_t> offscreenPlot(const std::filesystem::path& folder);

// The pixels of `picture` that differ from `screen` shown in the kit's palette, each
// screen pixel a scale x scale block; also every pixel when the sizes do not agree.
long differingPixels(const Picture& picture, const std::vector<std::uint8_t>& screen, int scale);

}  // namespace plottest
