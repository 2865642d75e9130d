// The WebAssembly builds have no PNG library: no picture can be written there.
#include "platform/grkit/picture.h"

namespace platform::grkit {

Fault writePicture(const std::string&, std::span<const std::uint8_t>, int, int, int) {
  return Fault::generalFailure;
}

}  // namespace platform::grkit
