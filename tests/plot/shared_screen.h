// The screen of a graphics test whose drawing runs in a child (testsupport::runInChild).
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace plottest
