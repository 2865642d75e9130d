// The PNG encoder of the WebAssembly builds, which have no PNG library: the same image
// (4-bit palette, no interlace) with its data in stored, uncompressed deflate blocks. The
// pixels are those of the native picture; the file is larger.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/grkit.h"
#include "platform/grkit/pictureencoder.h"
#include "platform/osfile.h"

namespace platform::grkit {

namespace {

constexpr std::size_t kStoredBlockLimit = 65535;

using Bytes = std::vector<std::uint8_t>;

void putWord(Bytes& out, std::uint32_t value) {  // most significant byte first
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back((value >> shift) & 0xFF);
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(const Bytes& data) {
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

// A chunk: its length, its type, its data, and the CRC of type and data.
void putChunk(Bytes& out, std::string_view type, const Bytes& data) {
  putWord(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  putWord(out, crc32(out.data() + typeAt, out.size() - typeAt));
}

// The zlib stream of `raw` in stored deflate blocks.
Bytes storedStream(const Bytes& raw) {
  Bytes out = {0x78, 0x01};
  std::size_t at = 0;
  do {
    const std::size_t size = std::min(kStoredBlockLimit, raw.size() - at);
    const bool last = at + size == raw.size();
    out.push_back(last ? 1 : 0);
    out.push_back(size & 0xFF);
    out.push_back(size >> 8);
    out.push_back(~size & 0xFF);
    out.push_back((~size >> 8) & 0xFF);
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  } while (at < raw.size());
  putWord(out, adler32(raw));
  return out;
}

}  // namespace

Fault encodePicture(FileHandle handle, const std::uint8_t* pixels, int width, int height,
                    int scale) {
  const std::uint32_t pictureWidth = static_cast<std::uint32_t>(width * scale);
  const std::uint32_t pictureHeight = static_cast<std::uint32_t>(height * scale);
  Bytes header;
  putWord(header, pictureWidth);
  putWord(header, pictureHeight);
  header.insert(header.end(),
                {4, 3, 0, 0, 0});  // 4 bits, palette, deflate, no filter, no interlace
  Bytes palette;
  for (const Rgb& c : kPalette) palette.insert(palette.end(), {c.r, c.g, c.b});
  // Each row: filter type 0, then two pixels a byte, the left one in the high half.
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    Bytes row(1 + (pictureWidth + 1) / 2, 0);
    for (std::uint32_t x = 0; x < pictureWidth; ++x) {
      const std::uint8_t colour = pixels[y * width + x / scale] & 0x0F;
      row[1 + x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? colour << 4 : colour);
    }
    for (int repeat = 0; repeat < scale; ++repeat) raw.insert(raw.end(), row.begin(), row.end());
  }
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  putChunk(png, "IHDR", header);
  putChunk(png, "PLTE", palette);
  putChunk(png, "IDAT", storedStream(raw));
  putChunk(png, "IEND", {});
  return osWrite(handle, png.data(), png.size());
}

}  // namespace platform::grkit
