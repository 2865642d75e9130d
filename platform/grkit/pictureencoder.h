// The PNG encoding of the kit's screen, one per build: libpng natively; in the
// WebAssembly builds, which have no PNG library, the same picture with its image data
// stored uncompressed.
#pragma once

#include <cstdint>

#include "platform/faultcode.h"
#include "platform/osfile.h"

namespace platform::grkit {

// Writes the width x height colour numbers of `pixels` to the open file as a PNG image in
// the kit's palette (4 bits a pixel), each pixel a scale x scale block. Gives
// Fault::none, or the fault of the failed write.
Fault encodePicture(FileHandle handle, const std::uint8_t* pixels, int width, int height,
                    int scale);

}  // namespace platform::grkit
