/*
 * Keeps a half-written file from ever standing under its final name. create() opens a temporary
 * beside the target, the caller writes through the handle, and commit() closes and renames it. A
 * device or pipe is opened itself, with temporary_ left empty, so commit() only closes it.
 * discard() resets any state, and create(), a failed commit() and the destructor rely on it.
 */
#include "study/wholefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace study {

Fault WholeFile::create(const std::string& name) {
  discard();
  struct stat st {};
  const bool exists = ::stat(name.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Fault::accessDenied;
  if (exists && !S_ISREG(st.st_mode)) {
    direct_ = true;
    name_ = name;
    return platform::osCreate(name, handle_);
  }
  name_ = name;
  struct stat link {};
  if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* target = ::realpath(name.c_str(), nullptr)) {
      name_ = target;
      std::free(target);
    }
  }
  temporary_ = name_ + ".XXXXXX";
  handle_ = ::mkstemp(temporary_.data());
  if (handle_ < 0) {
    const int err = errno;
    temporary_.clear();
    handle_ = platform::kNoHandle;
    return err == ENOENT ? Fault::pathNotFound : platform::faultForErrno(err);
  }
  // The umask can only be read by setting it, so it is put back at once. mkstemp creates the file
  // as 0600; a mask of 022 makes it 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(handle_, 0666 & ~mask);
  return Fault::none;
}

Fault WholeFile::commit() {
  Fault fault = Fault::none;
  if (handle_ != platform::kNoHandle) {
    fault = platform::osClose(handle_);
    handle_ = platform::kNoHandle;
  }
  if (direct_) {
    direct_ = false;
    return fault;
  }
  if (fault == Fault::none && std::rename(temporary_.c_str(), name_.c_str()) != 0) {
    fault = platform::faultForErrno(errno);
  }
  if (fault != Fault::none) {
    discard();
    return fault;
  }
  temporary_.clear();
  return Fault::none;
}

void WholeFile::discard() {
  if (handle_ != platform::kNoHandle) platform::osClose(handle_);
  handle_ = platform::kNoHandle;
  direct_ = false;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace study
