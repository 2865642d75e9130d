// Whether two names of a run are one file, so that no output is written over an input or
// over another output.
//
// - A name that is there is its file: the device and the inode it reaches, links followed.
//   Only regular files count: two names of one device or fifo (/dev/null) are no clash.
// - A name that is not there yet (also a link that leads nowhere) is the place it would be
//   created at: links followed to their end, then the folder resolved ("d2/../a.csv",
//   "./a.csv" and "$PWD/a.csv" are one place).
// - A name that is there and one that is not are never one file.
//
// Every file the run opens for reading (osOpenRead) is noted, and a file created for
// writing (osCreate, WholeFile) that is one of them is refused with Fault::badNumber (106)
// before a byte is written, so no program writes over its own input whatever its names.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace platform {

// A file that a run names: its role in the words ("--csv", "DATA_FILE"), the name as it
// was given, and whether the run writes it.
struct NamedFile {
  std::string role;
  std::string name;
  bool written = false;
};

// The name that a write to `name` reaches: a symbolic link followed to its end (relative
// targets from the link's folder), also when the end is not there; `name` itself when it
// is no link. At most 40 links are followed, as the system does.
std::string linkedName(const std::string& name);

// Whether the two names are one file by the rules above.
bool sameFile(const std::string& a, const std::string& b);

// The first pair (a later file, an earlier one) of `files` that are one file while at
// least one of the two is written; none when every output stands alone.
std::optional<std::pair<std::size_t, std::size_t>> firstSameFile(std::span<const NamedFile> files);

// Notes the file open on `handle` (a regular file only) as one the run reads, as `name`.
void noteReadFile(int handle, const std::string& name);

// The name under which the run read the file that `name` is (by device and inode, links
// followed); empty when `name` is none of them or is not there.
std::string readFileAt(const std::string& name);

}  // namespace platform
