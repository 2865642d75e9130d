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

// Reserves disk space for the bytes [offset, offset + size) of a file open for writing,
// without changing its size, so that writes inside it cannot meet a full disk. Gives the
// bytes reserved from offset on: fewer when the file size limit of the process ends the
// span sooner (the reservation itself would not meet the limit), 0 when nothing can be
// reserved there (a full disk, a device or pipe, a file system without reservations).
std::size_t osReserve(FileHandle handle, std::uint64_t offset, std::size_t size);
// Gives back the reserved space beyond the bytes written so far.
void osTrimReserve(FileHandle handle);

// The path of the current folder, of any length; empty when the system cannot give it.
std::string osCurrentFolder();

// The one table from errno to the system's fault codes; an errno it does not list is
// generalFailure.
Fault faultForErrno(int err);

}  // namespace platform
