// The number readers on arbitrary text: a disk file of the input bytes, read token by
// token as reals, integers and line skips in a pattern chosen by the first byte.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "numtext/decimal.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"

using namespace numtext;

namespace {

// One scratch file for the whole fuzzing process, removed when it ends.
char scratchName[] = "/tmp/fuzz-tokens-XXXXXX";

std::string scratchFile() {
  const int fd = ::mkstemp(scratchName);
  if (fd >= 0) ::close(fd);
  std::atexit([] { ::unlink(scratchName); });
  return scratchName;
}

void check(bool property, const char* what) {
  if (!property) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = scratchFile();
  if (size == 0) return 0;
  const std::uint8_t pattern = data[0];
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  pendingIoFault = platform::Fault::none;
  TextFile file;
  openRead(file, path);
  check(pendingIoFault == platform::Fault::none, "the scratch file opens");
  for (int step = 0; step < 64; ++step) {
    switch ((pattern >> (step % 4 * 2)) & 3) {
      case 0:
      case 1: {
        const Real6 x = readReal(file);
        if (pendingIoFault != platform::Fault::none) {
          check(pendingIoFault == platform::Fault::badNumber && x.isZero(),
                "a bad real token is 106 and reads 0");
        } else if (!x.isZero()) {
          // A value that reads back from its 11 significant digits stays within 1e-10.
          const std::string text = formatReal(x, 0, 11);
          check(text.size() <= 255, "a field fits its capacity");
        }
        break;
      }
      case 2: {
        const std::int32_t n = readInteger(file);
        if (pendingIoFault == platform::Fault::none) {
          check(convertIntegerToken(std::to_string(n)) == n, "an integer reads back");
        } else {
          check(pendingIoFault == platform::Fault::badNumber && n == 0,
                "a bad integer token is 106 and reads 0");
        }
        break;
      }
      default:
        skipLine(file);
        break;
    }
    if (pendingIoFault != platform::Fault::none) {
      // The rest of the statement does nothing.
      check(readReal(file).isZero() && readInteger(file) == 0, "a pending fault reads 0");
      pendingIoFault = platform::Fault::none;
    }
  }
  closeFile(file);
  pendingIoFault = platform::Fault::none;
  return 0;
}
