/*
 * Obtains the pixels as an anonymous shared mapping, which starts zero-filled, throws when mmap
 * fails, and unmaps the same number of bytes.
 */
#include "tests/plot/shared_screen.h"

#include <sys/mman.h>

#include <stdexcept>

namespace plottest {

SharedScreen::SharedScreen(int width, int height) : width_(width), height_(height) {
  void* memory = ::mmap(nullptr, size(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
  pixels_ = static_cast<std::uint8_t*>(memory);
}

SharedScreen::~SharedScreen() { ::munmap(pixels_, size()); }

}  // namespace plottest
