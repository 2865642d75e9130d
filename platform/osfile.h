// The operating-system file layer: POSIX files with the system's fault codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using FileHandle = int;
inline constexpr FileHandle kNoHandle = -1;

// Every operation returns 0 or one of the system's fault codes (see faultCodeForErrno).
int osOpenRead(const std::string& name, FileHandle& handle);
int osCreate(const std::string& name, FileHandle& handle);
// Reads up to `size` bytes; `got` is 0 at the end of the file.
int osRead(FileHandle handle, std::uint8_t* data, std::size_t size, std::size_t& got);
// Writes all `size` bytes; a write that the disk accepts only in part is 101.
int osWrite(FileHandle handle, const std::uint8_t* data, std::size_t size);
int osClose(FileHandle handle);

// The one table from errno to the system's codes.
int faultCodeForErrno(int err);

}  // namespace platform
