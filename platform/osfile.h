// The operating-system file layer: POSIX files with the system's fault codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/faultcode.h"

namespace platform {

using FileHandle = int;
inline constexpr FileHandle kNoHandle = -1;

// Every operation returns Fault::none or the fault that stopped it (see faultForErrno).
Fault osOpenRead(const std::string& name, FileHandle& handle);
Fault osCreate(const std::string& name, FileHandle& handle);
// Reads up to `size` bytes; `got` is 0 at the end of the file.
Fault osRead(FileHandle handle, std::uint8_t* data, std::size_t size, std::size_t& got);
// Writes all `size` bytes; a write that the disk accepts only in part is diskFull.
Fault osWrite(FileHandle handle, const std::uint8_t* data, std::size_t size);
Fault osClose(FileHandle handle);

// The one table from errno to the system's fault codes; an errno it does not list is
// generalFailure.
Fault faultForErrno(int err);

}  // namespace platform
