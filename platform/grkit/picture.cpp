/*
 * Encodes the pixels through the handle of an uncommitted whole file, stopping at the first fault.
 */
#include "platform/grkit/picture.h"

#include "platform/grkit/pictureencoder.h"
#include "platform/osfile.h"
#include "platform/wholefile.h"

namespace platform::grkit {

Fault writePicture(const std::string& name, std::span<const std::uint8_t> pixels, int width,
                   int height, int scale) {
  WholeFile picture;
  Fault fault = picture.begin(name);
  if (fault != Fault::none) return fault;
  fault = encodePicture(picture.handle(), pixels.data(), width, height, scale);
  if (fault != Fault::none) return fault;  // the temporary goes with `picture`
  // Commit comes last, so a partly encoded picture never reaches it; its own fault becomes the
  // result.
  return picture.commit();
}

}  // namespace platform::grkit
