// The opens of files while a test runs a program, seen by the system's file watch (Linux
// inotify): how many times each file was opened, by any process. An open that follows the
// last one with no read or close of the file between them is merged into it by the watch,
// so a check counts readings of a file that hold at least one byte.
#pragma once

#include <filesystem>
#include <vector>

namespace testsupport {

class OpenWatch {
 public:
  // Watches the files, which exist; available() is false when the system has no file watch.
  explicit OpenWatch(const std::vector<std::filesystem::path>& files);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool available() const { return fd_ >= 0; }
  // The opens of each file since the watch began, in the order given.
  std::vector<int> opens();

 private:
  int fd_ = -1;
  std::vector<int> watches_;
  std::vector<int> opens_;
};

}  // namespace testsupport
