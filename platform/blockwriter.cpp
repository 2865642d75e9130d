#include "platform/blockwriter.h"

#include <time.h>

#include <cstring>

#include "platform/console.h"

namespace platform {

namespace {

struct BlockFile {
  bool used = false;
  FileHandle handle = kNoHandle;
  std::uint64_t passed = 0;       // bytes of the file passed on or held
  std::uint64_t reservedEnd = 0;  // space reserved up to this byte of the file
  bool reserving = true;          // no reservation refused yet
  std::size_t heldLength = 0;     // bytes held in heldBlocks
  std::int64_t heldSince = 0;     // when the first of them was held (ms)
};
BlockFile files[kMaxBlockFiles];
// Apart from the records, so that a run touches only the pages it fills.
std::uint8_t heldBlocks[kMaxBlockFiles][kReserveSize];

// The held blocks go to the system, in one write.
// Held blocks are written once the first of them has waited this long, so that a run
// killed without a chance to write them (SIGKILL, a power loss) loses at most that much
// of its output.
constexpr std::int64_t kLongestHold = 50;  // ms

// A clock of a few milliseconds' grain, read without a system call.
std::int64_t nowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Fault writeHeld(int place) {
  BlockFile& file = files[place];
  if (file.heldLength == 0) return Fault::none;
  const Fault fault = osWrite(file.handle, heldBlocks[place], file.heldLength);
  file.heldLength = 0;
  return fault;
}

}  // namespace

int takeBlockPlace() {
  const StopHold hold;
  for (int place = 0; place < kMaxBlockFiles; ++place) {
    if (!files[place].used) {
      files[place] = BlockFile{.used = true};
      return place;
    }
  }
  return -1;
}

void startBlocks(int place, FileHandle handle) {
  const StopHold hold;
  if (handle == kNoHandle) {
    files[place] = BlockFile{};
    return;
  }
  files[place].handle = handle;
}

Fault passBlock(int place, const std::uint8_t* bytes, std::size_t length) {
  const StopHold hold;
  BlockFile& file = files[place];
  if (file.reserving && file.passed + length > file.reservedEnd) {
    const std::size_t got = osReserve(file.handle, file.reservedEnd, kReserveSize);
    file.reservedEnd += got;
    file.reserving = got > 0;
  }
  Fault fault = Fault::none;
  if (file.passed + length <= file.reservedEnd) {
    const std::int64_t now = nowMs();
    if (file.heldLength + length > kReserveSize ||
        (file.heldLength > 0 && now - file.heldSince >= kLongestHold)) {
      fault = writeHeld(place);
    }
    if (file.heldLength == 0) file.heldSince = now;
    std::memcpy(heldBlocks[place] + file.heldLength, bytes, length);
    file.heldLength += length;
  } else {
    fault = writeHeld(place);
    const Fault written = osWrite(file.handle, bytes, length);
    if (fault == Fault::none) fault = written;
  }
  file.passed += length;
  return fault;
}

Fault endBlocks(int place, const std::uint8_t* last, std::size_t length) {
  const StopHold hold;
  BlockFile& file = files[place];
  if (!file.used) return Fault::none;
  Fault fault = writeHeld(place);
  if (fault == Fault::none && length > 0) fault = osWrite(file.handle, last, length);
  if (file.reservedEnd > 0) osTrimReserve(file.handle);
  file = BlockFile{};
  return fault;
}

}  // namespace platform
