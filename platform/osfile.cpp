#include "platform/osfile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/samefile.h"

namespace platform {

namespace {

using enum Fault;

struct ErrnoFault {
  int err;
  Fault fault;
};

// errno -> fault, the one table. The fault codes' own names say what each is.
constexpr ErrnoFault kErrnoFaults[] = {
    {ENOENT, fileNotFound},       {ENOTDIR, pathNotFound},  // a part of the path is not a directory
    {ENAMETOOLONG, pathNotFound},                           // the name cannot be resolved
    {ELOOP, pathNotFound},                                  // too many symbolic links
    {EMFILE, tooManyOpenFiles},   {ENFILE, tooManyOpenFiles},  // in the whole system
    {EACCES, accessDenied},       {EPERM, accessDenied},
    {EISDIR, accessDenied},   // the name is a directory
    {ETXTBSY, accessDenied},  // the file is busy
    {EBADF, invalidHandle},       {ENOMEM, noSystemMemory},
    {EINVAL, invalidFileAccess},  {EXDEV, notSameDevice},
    {ENOSPC, diskFull},           {EFBIG, diskFull},  // the file may not grow
    {EDQUOT, diskFull},                               // quota reached
    {EROFS, writeProtected},      {ENXIO, driveNotReady},
    {ENODEV, driveNotReady},      {EIO, generalFailure},
};

constexpr Fault kUnlistedErrnoFault = generalFailure;  // any other failure

Fault lastFault() { return faultForErrno(errno); }

// The name that the opening met last: where the symbolic links that `name` is lead (a
// relative target is read from the folder of its link).
std::string followLinks(std::string name) {
  constexpr int kMaxLinks = 40;
  for (int links = 0; links < kMaxLinks; ++links) {
    char target[4096];
    const ssize_t length = ::readlink(name.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) break;
    const std::string to(target, static_cast<std::size_t>(length));
    const std::size_t slash = name.find_last_of('/');
    name = to[0] == '/' || slash == std::string::npos ? to : name.substr(0, slash + 1) + to;
  }
  return name;
}

// A name that is not found is "path not found" when its folder does not exist either,
// also when the name is a symbolic link into a folder that does not exist.
Fault openFault(const std::string& name) {
  const int err = errno;
  if (err == ENOENT) {
    // The folder of the name: what stands before its last '/', else the current folder
    // (which may have been removed under the run).
    const std::string last = followLinks(name);
    const std::size_t slash = last.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : last.substr(0, slash);
    struct stat st {};
    // A folder that was removed while a process still stands in it has no links left.
    if (!folder.empty() && (::stat(folder.c_str(), &st) != 0 || st.st_nlink == 0))
      return pathNotFound;
  }
  return faultForErrno(err);
}

}  // namespace

Fault faultForErrno(int err) {
  for (const ErrnoFault& entry : kErrnoFaults) {
    if (entry.err == err) return entry.fault;
  }
  return kUnlistedErrnoFault;
}

Fault osOpenRead(const std::string& name, FileHandle& handle) {
  handle = kNoHandle;
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return openFault(name);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return accessDenied;  // a directory is not a file to read
  }
  noteReadFile(fd, name);
  handle = fd;
  return Fault::none;
}

Fault osCreate(const std::string& name, FileHandle& handle) {
  handle = kNoHandle;
  if (!readFileAt(name).empty()) return Fault::badNumber;  // never over the run's input
  int fd;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return openFault(name);
  handle = fd;
  return Fault::none;
}

Fault osRead(FileHandle handle, std::uint8_t* data, std::size_t size, std::size_t& got) {
  got = 0;
  ssize_t n;
  do {
    n = ::read(handle, data, size);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return lastFault();
  got = static_cast<std::size_t>(n);
  return Fault::none;
}

Fault osWrite(FileHandle handle, const std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(handle, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // The disk took part of the text: it is full, whatever the cause of the rest.
      if (done > 0) return diskFull;
      return lastFault();
    }
    if (n == 0) return diskFull;
    done += static_cast<std::size_t>(n);
  }
  return Fault::none;
}

std::size_t osReserve(FileHandle handle, std::uint64_t offset, std::size_t size) {
#if defined(__EMSCRIPTEN__)
  // The WebAssembly builds' file systems take no reservations: every block is written
  // alone, as on a file system without them.
  (void)handle, (void)offset, (void)size;
  return 0;
#else
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    if (offset >= limit.rlim_cur) return 0;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, limit.rlim_cur - offset));
  }
  if (size == 0) return 0;
  int result;
  do {
    result = ::fallocate(handle, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                         static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0 ? size : 0;
#endif
}

void osTrimReserve(FileHandle handle) {
  const off_t written = ::lseek(handle, 0, SEEK_CUR);
  if (written < 0) return;
  // Giving the reserve back is best effort: a refusal leaves what the file holds as it is.
  [[maybe_unused]] const int refused = ::ftruncate(handle, written);
}

Fault osClose(FileHandle handle) {
  if (::close(handle) != 0 && errno != EINTR) return lastFault();
  return Fault::none;
}

std::string osCurrentFolder() {
  std::string path(256, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return "";
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

}  // namespace platform
