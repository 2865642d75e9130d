// The PNG encoder of the native build: libpng.
#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/grkit.h"
#include "platform/grkit/pictureencoder.h"
#include "platform/osfile.h"

namespace platform::grkit {

namespace {

constexpr int kBitDepth = 4;  // 16 colours

// Where the picture goes while libpng writes it; the fault of the first failed write.
struct PictureOutput {
  FileHandle handle;
  Fault fault = Fault::none;
};

void writeBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* output = static_cast<PictureOutput*>(png_get_io_ptr(png));
  const Fault fault = osWrite(output->handle, data, size);
  if (fault != Fault::none) {
    output->fault = fault;
    png_error(png, "write failed");
  }
}

void flushNothing(png_structp) {}

// libpng's errors go back to the setjmp of writeImage without a word; its warnings are
// not shown.
[[noreturn]] void jumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void keepQuiet(png_structp, png_const_charp) {}

// The rows of the picture, each pixel a scale x scale block. Holds no object that needs
// a destructor between its setjmp and libpng's jumps back to it.
Fault writeImage(PictureOutput& output, const std::uint8_t* pixels, int width, int height,
                 int scale, png_bytep row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpBack, keepQuiet);
  if (png == nullptr) return Fault::notEnoughMemory;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return output.fault != Fault::none ? output.fault : Fault::notEnoughMemory;
  }
  png_set_write_fn(png, &output, writeBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width * scale),
               static_cast<png_uint_32>(height * scale), kBitDepth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int c = 0; c < 16; ++c) palette[c] = {kPalette[c].r, kPalette[c].g, kPalette[c].b};
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  png_set_packing(png);  // one colour number a byte in, two pixels a byte out
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * scale; ++x) row[x] = pixels[y * width + x / scale] & 0x0F;
    for (int repeat = 0; repeat < scale; ++repeat) png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return Fault::none;
}

}  // namespace

Fault encodePicture(FileHandle handle, const std::uint8_t* pixels, int width, int height,
                    int scale) {
  PictureOutput output{handle};
  std::vector<png_byte> row(static_cast<std::size_t>(width) * scale);
  return writeImage(output, pixels, width, height, scale, row.data());
}

}  // namespace platform::grkit
