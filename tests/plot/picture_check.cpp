/*
 * Brings a PNG file and a plot run to forms that can be compared: RGB bytes without gaps, and one
 * colour number per screen pixel. The plot runs in a child process that draws into a SharedScreen,
 * whose pixels are copied out once the child has ended. The comparison then looks each colour
 * number up in the kit's palette and maps picture pixels back to screen pixels by the scale.
 */
#include "tests/plot/picture_check.h"

#include <png.h>

#include "numtext/runstop.h"
#include "platform/grkit.h"
#include "plot/plot.h"
#include "tests/plot/shared_screen.h"
#include "tests/support/program_run.h"

namespace plottest {

using platform::grkit::kPalette;
using platform::grkit::kScreenHeight;
using platform::grkit::kScreenWidth;

std::optional<Picture> readPicture(const std::filesystem::path& file, std::string& why) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    why = image.message;
    return std::nullopt;
  }
  // Set after the begin call, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which computes the byte count from it.
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    why = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

std::vector<std::uint8_t> offscreenPlot(const std::filesystem::path& folder) {
  SharedScreen screen(kScreenWidth, kScreenHeight);
  testsupport::RunOptions options;
  options.input = "\n";
  testsupport::runInChild(
      folder,
      [&] {
        numtext::startRun();
        platform::grkit::useOffscreen(screen.width(), screen.height(),
                                      {screen.data(), screen.size()});
        plot::runPlot();
      },
      options);
  return std::vector<std::uint8_t>(screen.data(), screen.data() + screen.size());
}

long differingPixels(const Picture& picture, const std::vector<std::uint8_t>& screen, int scale) {
  const long all = static_cast<long>(picture.width) * picture.height;
  if (picture.width != kScreenWidth * scale || picture.height != kScreenHeight * scale ||
      screen.size() != static_cast<std::size_t>(kScreenWidth) * kScreenHeight) {
    return all;
  }
  long differing = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // Integer division finds the block: at scale 2, picture pixel (5, 3) belongs to screen pixel
      // (2, 1), index 1 * 640 + 2 = 642.
      const platform::grkit::Rgb expected =
          kPalette[screen[static_cast<std::size_t>(y / scale) * kScreenWidth + x / scale]];
      const std::uint8_t* got = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
      if (got[0] != expected.r || got[1] != expected.g || got[2] != expected.b) ++differing;
    }
  }
  return differing;
}

}  // namespace plottest
