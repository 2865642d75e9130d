#include "study/wholefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace study {

Fault WholeFile::create(const std::string& name) {
  discard();
  struct stat st {};
  if (::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fault::accessDenied;
  name_ = name;
  temporary_ = name + ".XXXXXX";
  handle_ = ::mkstemp(temporary_.data());
  if (handle_ < 0) {
    const int err = errno;
    temporary_.clear();
    handle_ = platform::kNoHandle;
    return err == ENOENT ? Fault::pathNotFound : platform::faultForErrno(err);
  }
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
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace study
