#include "platform/grkit/picture.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/grkit.h"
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

// A fresh file beside `name`, readable as the umask allows, like any file the user makes.
// A folder of that name is access denied, as for any file the suite writes.
Fault createTemporary(const std::string& name, std::string& temporary, FileHandle& handle) {
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fault::accessDenied;
  temporary = name + ".XXXXXX";
  handle = ::mkstemp(temporary.data());
  if (handle < 0) return errno == ENOENT ? Fault::pathNotFound : faultForErrno(errno);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(handle, 0666 & ~mask);
  return Fault::none;
}

}  // namespace

Fault writePicture(const std::string& name, std::span<const std::uint8_t> pixels, int width,
                   int height, int scale) {
  std::string temporary;
  PictureOutput output{kNoHandle};
  Fault fault = createTemporary(name, temporary, output.handle);
  if (fault != Fault::none) return fault;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * scale);
  fault = writeImage(output, pixels.data(), width, height, scale, row.data());
  const Fault closed = osClose(output.handle);
  if (fault == Fault::none) fault = closed;
  if (fault == Fault::none && std::rename(temporary.c_str(), name.c_str()) != 0) {
    fault = faultForErrno(errno);
  }
  if (fault != Fault::none) ::unlink(temporary.c_str());
  return fault;
}

}  // namespace platform::grkit
