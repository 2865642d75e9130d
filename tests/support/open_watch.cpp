/*
 * Counts how often each listed file is opened by draining a non-blocking inotify descriptor. The
 * constructor adds a watch per file, and opens() sorts the queued events into totals that carry
 * over between calls. watches_ and opens_ share the order of the files, so a watch's index is its
 * count's index.
 */
#include "tests/support/open_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace testsupport {

OpenWatch::OpenWatch(const std::vector<std::filesystem::path>& files) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  // The reads and closes keep two readings' opens apart in the queue of events.
  constexpr std::uint32_t kEvents = IN_OPEN | IN_ACCESS | IN_CLOSE;
  for (const std::filesystem::path& file : files) {
    const int watch = ::inotify_add_watch(fd_, file.c_str(), kEvents);
    if (watch < 0) {
      ::close(fd_);
      // Marks the watch as unavailable, so the destructor closes nothing twice and opens() reads
      // nothing.
      fd_ = -1;
      return;
    }
    watches_.push_back(watch);
  }
  opens_.assign(files.size(), 0);
}

OpenWatch::~OpenWatch() {
  if (fd_ >= 0) ::close(fd_);
}

std::vector<int> OpenWatch::opens() {
  alignas(inotify_event) char events[4096];
  // With the queue empty, the non-blocking read returns -1 and ends the loop.
  for (ssize_t got; fd_ >= 0 && (got = ::read(fd_, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, events + at, sizeof event);
      at += static_cast<ssize_t>(sizeof event + event.len);
      if ((event.mask & IN_OPEN) == 0) continue;
      const auto found = std::find(watches_.begin(), watches_.end(), event.wd);
      if (found != watches_.end()) ++opens_[static_cast<std::size_t>(found - watches_.begin())];
    }
  }
  return opens_;
}

}  // namespace testsupport
