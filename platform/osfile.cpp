#include "platform/osfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

struct ErrnoCode {
  int err;
  int code;
};

// errno -> fault code. Codes below 100 are the operating system's own numbers, 101 is a
// disk that took a write only in part, 150 + n the critical-error numbers.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, 2},        // file not found
    {ENOTDIR, 3},       // path not found: a part of the path is not a directory
    {ENAMETOOLONG, 3},  // path not found: the name cannot be resolved
    {ELOOP, 3},         // path not found: too many symbolic links
    {EMFILE, 4},        // too many open files
    {ENFILE, 4},        // too many open files in the system
    {EACCES, 5},        // access denied
    {EPERM, 5},         // access denied
    {EISDIR, 5},        // access denied: the name is a directory
    {ETXTBSY, 5},       // access denied: the file is busy
    {EBADF, 6},         // invalid file handle
    {ENOMEM, 8},        // not enough memory
    {EINVAL, 12},       // invalid file access
    {EXDEV, 17},        // not the same device
    {ENOSPC, 101},      // disk full
    {EFBIG, 101},       // disk full: the file may not grow
    {EDQUOT, 101},      // disk full: quota reached
    {EROFS, 150},       // write-protected disk
    {ENXIO, 152},       // drive not ready
    {ENODEV, 152},      // drive not ready
    {EIO, 162},         // general failure
};

constexpr int kUnlistedErrnoCode = 162;  // any other failure: general failure

int lastFault() { return faultCodeForErrno(errno); }

// A name that is not found is "path not found" when its folder does not exist either.
int openFault(const std::string& name) {
  const int err = errno;
  if (err == ENOENT) {
    // The folder of the name: what stands before its last '/', else the current folder
    // (which may have been removed under the run).
    const std::size_t slash = name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash);
    struct stat st {};
    // A folder that was removed while a process still stands in it has no links left.
    if (!folder.empty() && (::stat(folder.c_str(), &st) != 0 || st.st_nlink == 0)) return 3;
  }
  return faultCodeForErrno(err);
}

}  // namespace

int faultCodeForErrno(int err) {
  for (const ErrnoCode& entry : kErrnoCodes) {
    if (entry.err == err) return entry.code;
  }
  return kUnlistedErrnoCode;
}

int osOpenRead(const std::string& name, FileHandle& handle) {
  handle = kNoHandle;
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return openFault(name);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return 5;  // a directory is not a file to read
  }
  handle = fd;
  return 0;
}

int osCreate(const std::string& name, FileHandle& handle) {
  handle = kNoHandle;
  int fd;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return openFault(name);
  handle = fd;
  return 0;
}

int osRead(FileHandle handle, std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  ssize_t n;
  do {
    n = ::read(handle, data, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return lastFault();
  got = static_cast<std::size_t>(n);
  return 0;
}

int osWrite(FileHandle handle, const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(handle, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The disk took part of the text, or none of it because it is full.
      if (done > 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT) return 101;
      return lastFault();
    }
    if (n == 0) return 101;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int osClose(FileHandle handle) {
  if (::close(handle) != 0 && errno != EINTR) return lastFault();
  return 0;
}

}  // namespace platform
