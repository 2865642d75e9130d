// Running a piece of a program in a forked child, for tests of code that ends the process
// (fault stops, the graphics error, the end of a run), with a screen the parent can read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace plottest {

// A screen's worth of colour numbers in memory shared with forked children, so that the
// kit can draw into it in a child and the test can read it after the child has ended.
class SharedScreen {
 public:
  SharedScreen(int width, int height);
  ~SharedScreen();
  SharedScreen(const SharedScreen&) = delete;
  SharedScreen& operator=(const SharedScreen&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  std::uint8_t* data() { return pixels_; }
  std::size_t size() const { return static_cast<std::size_t>(width_) * height_; }
  int at(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

 private:
  int width_, height_;
  std::uint8_t* pixels_;
};

struct ChildResult {
  int exitCode = -1;   // the exit code, or 128 + signal when killed by a signal
  std::string output;  // standard output
  std::string errors;  // standard error
};

struct ChildOptions {
  std::filesystem::path folder = ".";  // the child's current folder
  std::string input;                   // standard input, a pipe closed after this text
  bool keepInputOpen = false;          // leave the pipe open (nothing more comes)
  int timeoutSeconds = 60;             // killed after this
};

// Runs `body` in a forked child; when `body` returns, the child exits with code 99.
ChildResult runInChild(const std::function<void()>& body, const ChildOptions& options = {});

}  // namespace plottest
