#include "platform/grkit/picture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/grkit/pictureencoder.h"
#include "platform/osfile.h"

namespace platform::grkit {

namespace {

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
  FileHandle handle = kNoHandle;
  Fault fault = createTemporary(name, temporary, handle);
  if (fault != Fault::none) return fault;
  fault = encodePicture(handle, pixels.data(), width, height, scale);
  const Fault closed = osClose(handle);
  if (fault == Fault::none) fault = closed;
  if (fault == Fault::none && std::rename(temporary.c_str(), name.c_str()) != 0) {
    fault = faultForErrno(errno);
  }
  if (fault != Fault::none) ::unlink(temporary.c_str());
  return fault;
}

}  // namespace platform::grkit
