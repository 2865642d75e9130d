// Block writing for the files a program writes: each byte passed to the system once, in
// space reserved ahead for the file where the system gives it.
//
// The text channels pass a file's text in blocks (128 bytes, each when it is full, so that
// a full disk stops the run at the statement that filled the block). Space is reserved
// ahead for the file, 64 KiB at a time; a block that lies in the reserved space cannot
// meet a full disk, so it is held and goes out with the others held, in one write, when
// the reserve is full or the first of them has been held 50 ms (seen at the next block,
// without a timer), so that a run killed outright loses at most that much. From
// the first reservation that is refused (a full disk, a device or pipe, the file size
// limit) each block goes out alone, at once. At the end of the file's writing, its closing
// or a stop, the held blocks go out, then what the stop still writes out, and the space
// reserved beyond the text is given back, so the file's size is that of its text.
//
// Every update runs under a StopHold (console.h): a stop signal waits for it, so a stop
// never writes a block twice nor loses one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/faultcode.h"
#include "platform/osfile.h"

namespace platform {

inline constexpr int kMaxBlockFiles = 16;  // files written at once
inline constexpr std::size_t kReserveSize = 64 * 1024;

// A place for one more file written in blocks, taken before the file is created so that
// one file too many is refused before it exists; -1 when kMaxBlockFiles are in use.
int takeBlockPlace();

// The file created for the place. A place whose file could not be created is given back
// with kNoHandle.
void startBlocks(int place, FileHandle handle);

// A full block, or the last part at the closing: held while it lies in reserved space,
// else written at once, after the blocks held before it. Fault::none, or the fault of the
// write.
Fault passBlock(int place, const std::uint8_t* bytes, std::size_t length);

// The end of the file's writing: the held blocks, then the `length` bytes of `last` (what
// a stop still writes out; none at a closing) unless the held blocks met a fault, then the
// reserve given back; the place is free again. Safe in a signal handler. Fault::none, or
// the first fault met.
Fault endBlocks(int place, const std::uint8_t* last = nullptr, std::size_t length = 0);

}  // namespace platform
