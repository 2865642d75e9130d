// The kit's screen as a picture file: a PNG image in the kit's palette, written through
// libpng without any display.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/faultcode.h"

namespace platform::grkit {

inline constexpr int kLargestPictureScale = 8;

// Writes the width x height colour numbers of `pixels` (row after row) to the file `name`
// as a PNG image, each pixel a scale x scale block (scale 1..8), as a WholeFile
// (platform/wholefile.h): a failed write or a stop leaves no picture under the name and
// no temporary file.
// Gives Fault::none, or the fault of the failed operation.
Fault writePicture(const std::string& name, std::span<const std::uint8_t> pixels, int width,
                   int height, int scale);

}  // namespace platform::grkit
