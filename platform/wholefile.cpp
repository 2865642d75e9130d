#include "platform/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/osfile.h"

namespace platform {

namespace {

// The temporaries not yet committed or abandoned, for removeUnfinishedFiles. A path is
// complete before its place is marked used, so a stop at any moment finds whole paths.
constexpr int kMaxUnfinished = 8;
struct Unfinished {
  volatile std::sig_atomic_t used = 0;
  char path[PATH_MAX] = {};
};
Unfinished unfinished[kMaxUnfinished];

int claimSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int slot = 0; slot < kMaxUnfinished; ++slot) {
    if (unfinished[slot].used) continue;
    std::memcpy(unfinished[slot].path, path.c_str(), path.size() + 1);
    unfinished[slot].used = 1;
    return slot;
  }
  return -1;
}

void releaseSlot(int slot) {
  if (slot >= 0) unfinished[slot].used = 0;
}

// The folder part of `name` with its slash ("" for the current folder).
std::string folderOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A dot and six letters or digits: short, so that a name of any length the folder allows
// still has room for its temporary.
std::string temporaryName(const std::string& folder) {
  static std::uint64_t state = 0;
  if (state == 0) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    state = static_cast<std::uint64_t>(now.tv_nsec) ^
            (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
            (static_cast<std::uint64_t>(::getpid()) << 40) ^ 0x9E3779B97F4A7C15u;
  }
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name = folder + ".";
  for (int i = 0; i < 6; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    name += kLetters[state % (sizeof kLetters - 1)];
  }
  return name;
}

// A folder that does not exist is "path not found", also when the temporary met it.
Fault creationFault(int err) { return err == ENOENT ? Fault::pathNotFound : faultForErrno(err); }

}  // namespace

WholeFile::~WholeFile() { abandon(); }

Fault WholeFile::begin(const std::string& name) {
  abandon();
  std::string target = name;
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fault::accessDenied;
    if (!S_ISREG(st.st_mode)) {
      // A device or a fifo takes the bytes itself: nothing there is replaced.
      target_ = writePath_ = name;
      return Fault::none;
    }
    // A regular file is replaced only where it could be written in place.
    int fd;
    do {
      fd = ::open(name.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return faultForErrno(errno);
    ::close(fd);
    struct stat link {};
    if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char* resolved = ::realpath(name.c_str(), nullptr);
      if (resolved == nullptr) return faultForErrno(errno);
      target = resolved;
      std::free(resolved);
    }
  } else if (errno != ENOENT) {
    return creationFault(errno);
  } else if (struct stat link{}; ::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    // A link whose file is not there yet: the file is made where the link leads.
    target_ = writePath_ = name;
    return Fault::none;
  }
  const std::string folder = folderOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = temporaryName(folder);
    const int slot = claimSlot(temporary);
    if (slot < 0) return Fault::tooManyOpenFiles;
    int fd;
    do {
      fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      const int err = errno;
      releaseSlot(slot);
      if (err == EEXIST) continue;
      return creationFault(err);
    }
    // The file replaced keeps its permissions; a new one has those the umask gives.
    if (S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 0777);
    ::close(fd);
    target_ = target;
    writePath_ = temporary;
    slot_ = slot;
    return Fault::none;
  }
  return Fault::accessDenied;  // no free temporary name in the folder
}

Fault WholeFile::commit() {
  Fault fault = Fault::none;
  if (slot_ >= 0 && std::rename(writePath_.c_str(), target_.c_str()) != 0) {
    fault = faultForErrno(errno);
    ::unlink(writePath_.c_str());
  }
  releaseSlot(slot_);
  slot_ = -1;
  target_.clear();
  writePath_.clear();
  return fault;
}

void WholeFile::abandon() {
  if (slot_ >= 0) {
    ::unlink(writePath_.c_str());
    releaseSlot(slot_);
  }
  slot_ = -1;
  target_.clear();
  writePath_.clear();
}

void removeUnfinishedFiles() {
  for (Unfinished& file : unfinished) {
    if (file.used) ::unlink(file.path);
  }
}

}  // namespace platform
