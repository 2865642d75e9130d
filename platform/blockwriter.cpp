#include "platform/blockwriter.h"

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
};
BlockFile files[kMaxBlockFiles];
// Apart from the records, so that a run touches only the pages it fills.
std::uint8_t heldBlocks[kMaxBlockFiles][kReserveSize];

// The held blocks go to the system, in one write.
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
    if (file.heldLength + length > kReserveSize) fault = writeHeld(place);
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
