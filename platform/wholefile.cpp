#include "platform/wholefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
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

#include "platform/samefile.h"

namespace platform {

namespace {

// The files not yet committed or abandoned, for removeUnfinishedFiles. A place is filled
// before it is marked used, so a stop at any moment finds whole entries.
constexpr int kMaxUnfinished = 8;
enum Undo : std::sig_atomic_t { removeName, cutToTheWritten };
struct Unfinished {
  volatile std::sig_atomic_t used = 0;
  volatile std::sig_atomic_t undo = removeName;
  volatile int handle = -1;
  char path[PATH_MAX] = {};  // the named temporary; empty while it has no name
};
Unfinished unfinished[kMaxUnfinished];

int claimSlot(Undo undo, int handle) {
  for (int slot = 0; slot < kMaxUnfinished; ++slot) {
    if (unfinished[slot].used) continue;
    unfinished[slot].path[0] = '\0';
    unfinished[slot].undo = undo;
    unfinished[slot].handle = handle;
    unfinished[slot].used = 1;
    return slot;
  }
  return -1;
}

// The slot's temporary is named `path` from now on (a stop then removes it).
bool nameSlot(int slot, const std::string& path) {
  if (path.size() >= PATH_MAX) return false;
  Unfinished& entry = unfinished[slot];
  entry.used = 0;
  std::memcpy(entry.path, path.c_str(), path.size() + 1);
  entry.used = 1;
  return true;
}

void releaseSlot(int slot) {
  if (slot >= 0) unfinished[slot].used = 0;
}

// The folder part of `name` with its slash ("" for the current folder).
std::string folderOf(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

constexpr char kTemporaryPrefix[] = ".vibtmp.";

// ".vibtmp.<pid>.<six letters or digits>": short, so that a folder that takes any name
// takes it too, and telling which process owns it.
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
  std::string name = folder + kTemporaryPrefix + std::to_string(::getpid()) + ".";
  for (int i = 0; i < 6; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    name += kLetters[state % (sizeof kLetters - 1)];
  }
  return name;
}

// The process that owns a temporary of that form, or 0 for any other name.
pid_t ownerOf(const char* name) {
  if (std::strncmp(name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1) != 0) return 0;
  const char* digits = name + sizeof kTemporaryPrefix - 1;
  std::int64_t pid = 0;
  const char* p = digits;
  for (; *p >= '0' && *p <= '9' && p - digits < 10; ++p) pid = pid * 10 + (*p - '0');
  if (p == digits || *p != '.' || std::strlen(p + 1) != 6 || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

// Removes the temporaries that runs killed without a chance to clean up left in `folder`:
// regular files of the temporaries' form whose process is gone. Nothing where the system
// cannot tell a process that is gone (kill gives no answer for this one).
void removeLeftovers(const std::string& folder) {
  if (::kill(::getpid(), 0) != 0) return;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = ownerOf(entry->d_name);
    if (owner == 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode)) {
      ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
  }
  ::closedir(dir);
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// A temporary without a name in `folder`, or -1 (errno set) where the system makes none.
int openUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
  // Linked in by its /proc name at the commit; without /proc it could not be named.
  if (::access("/proc/self/fd", X_OK) != 0) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return openRetrying(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY, 0666);
#else
  (void)folder;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// An unnamed temporary could not be made for a reason other than the folder's rights.
bool unnamedUnsupported(int err) {
  return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOSYS;
}

bool deniedByTheFolder(int err) { return err == EACCES || err == EPERM; }

// A folder that does not exist is "path not found", also when the temporary met it.
Fault creationFault(int err) { return err == ENOENT ? Fault::pathNotFound : faultForErrno(err); }

Fault syncFault(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return result == 0 || errno == EINVAL || errno == EROFS ? Fault::none : faultForErrno(errno);
}

// The folder's entry of the renamed file on the disk too.
void syncFolder(const std::string& folder) {
  const int fd = openRetrying(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  syncFault(fd);
  ::close(fd);
}

// The bytes written to the file in place: everything after them is the earlier file's.
void cutToWritten(int fd) {
  const off_t written = ::lseek(fd, 0, SEEK_CUR);
  if (written > 0 && ::ftruncate(fd, written) != 0) {
    return;  // the earlier file's tail stays: at a stop nothing more can be done about it
  }
}

}  // namespace

WholeFile::~WholeFile() { abandon(); }

FileHandle WholeFile::handle() {
  if (way_ == Way::direct && handle_ == kNoHandle) {
    handle_ = openRetrying(target_.c_str(), O_WRONLY | O_TRUNC);
    if (handle_ < 0) handle_ = kNoHandle;  // the write then fails
  }
  return handle_;
}

Fault WholeFile::begin(const std::string& name) {
  abandon();
  if (!readFileAt(name).empty()) return Fault::badNumber;  // never over the run's input
  std::string target = name;                               // the file that takes the complete file
  struct stat st {};
  int inPlace = -1;  // the file itself, open for writing, while it is there
  if (::stat(name.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fault::accessDenied;
    if (!S_ISREG(st.st_mode)) {
      // A device or a fifo takes the bytes itself: nothing there is replaced. It is opened
      // at the first write (a fifo waits for its reader then).
      if (::access(name.c_str(), W_OK) != 0) return faultForErrno(errno);
      target_ = name;
      way_ = Way::direct;
      return Fault::none;
    }
    // A regular file is replaced only where it could be written in place; through its
    // links, so that they stay.
    inPlace = openRetrying(name.c_str(), O_WRONLY | O_NONBLOCK);
    if (inPlace < 0) return faultForErrno(errno);
    char* resolved = ::realpath(name.c_str(), nullptr);
    if (resolved == nullptr) {
      const int err = errno;
      ::close(inPlace);
      return faultForErrno(err);
    }
    target = resolved;
    std::free(resolved);
  } else if (errno != ENOENT) {
    return creationFault(errno);
  } else {
    target = linkedName(name);  // a link that leads nowhere yet: made where it leads
  }
  const std::string folder = folderOf(target);
  removeLeftovers(folder);
  // The end of begin when the file is not written in place.
  const auto done = [&](Fault fault) {
    if (inPlace >= 0) ::close(inPlace);
    return fault;
  };
  const auto take = [&](Way way, int fd, Undo undo) {
    slot_ = claimSlot(undo, fd);
    if (slot_ < 0) {
      ::close(fd);
      return false;
    }
    way_ = way;
    handle_ = fd;
    target_ = target;
    return true;
  };
  int fd = openUnnamed(folder);
  int err = errno;
  if (fd >= 0) {
    if (S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 0777);
    if (!take(Way::unnamed, fd, removeName)) return done(Fault::tooManyOpenFiles);
    return done(Fault::none);
  }
  if (unnamedUnsupported(err)) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::string temporary = temporaryName(folder);
      fd = openRetrying(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      err = errno;
      if (fd < 0 && err == EEXIST) continue;
      if (fd < 0) break;
      if (S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 0777);
      if (!take(Way::named, fd, removeName) || !nameSlot(slot_, temporary)) {
        ::unlink(temporary.c_str());
        abandon();
        return done(Fault::tooManyOpenFiles);
      }
      temporary_ = temporary;
      return done(Fault::none);
    }
    if (fd < 0 && err == EEXIST) return done(Fault::accessDenied);  // no free name
  }
  if (inPlace >= 0 && deniedByTheFolder(err)) {
    // No file can be made in the folder, but the file itself may be written.
    ::fcntl(inPlace, F_SETFL, ::fcntl(inPlace, F_GETFL) & ~O_NONBLOCK);
    if (!take(Way::inPlace, inPlace, cutToTheWritten)) return done(Fault::tooManyOpenFiles);
    return Fault::none;
  }
  return done(creationFault(err));
}

Fault WholeFile::commit() {
  Fault fault = Fault::none;
  switch (way_) {
    case Way::none:
      return Fault::none;
    case Way::direct:
      break;
    case Way::inPlace:
      cutToWritten(handle_);
      fault = syncFault(handle_);
      break;
    case Way::unnamed:
    case Way::named: {
      fault = syncFault(handle_);
      std::string named = temporary_;
      for (int attempt = 0; fault == Fault::none && named.empty() && attempt < 100; ++attempt) {
        const std::string candidate = temporaryName(folderOf(target_));
        if (!nameSlot(slot_, candidate)) {
          fault = Fault::pathNotFound;
          break;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(handle_);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          named = candidate;
        } else if (errno != EEXIST) {
          fault = creationFault(errno);
        }
      }
      if (fault == Fault::none && named.empty()) fault = Fault::accessDenied;
      if (fault == Fault::none && std::rename(named.c_str(), target_.c_str()) != 0) {
        fault = faultForErrno(errno);
      }
      if (fault != Fault::none && !named.empty()) ::unlink(named.c_str());
      if (fault == Fault::none) syncFolder(folderOf(target_));
      break;
    }
  }
  const int closed = handle_ == kNoHandle ? 0 : ::close(handle_);
  if (fault == Fault::none && closed != 0 && errno != EINTR) fault = faultForErrno(errno);
  forget();
  return fault;
}

void WholeFile::abandon() {
  if (way_ == Way::named) ::unlink(temporary_.c_str());
  if (way_ == Way::inPlace) cutToWritten(handle_);
  if (handle_ != kNoHandle) ::close(handle_);
  forget();
}

void WholeFile::forget() {
  releaseSlot(slot_);
  slot_ = -1;
  handle_ = kNoHandle;
  way_ = Way::none;
  target_.clear();
  temporary_.clear();
}

void removeUnfinishedFiles() {
  for (Unfinished& file : unfinished) {
    if (!file.used) continue;
    if (file.undo == cutToTheWritten) {
      cutToWritten(file.handle);
    } else if (file.path[0] != '\0') {
      ::unlink(file.path);
    }
  }
}

}  // namespace platform
