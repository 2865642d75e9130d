#include "platform/samefile.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/osfile.h"

namespace platform {

namespace {

constexpr int kMostLinks = 40;

// Where a name stands: the file it reaches, or the resolved place it would be created at.
struct Place {
  bool exists = false;
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;  // for a name that is not there
};

std::string folderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string baseOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The plain absolute form of a folder's name, by its name alone: from the current folder
// when it is relative, with empty parts and "." left out and each ".." taking away the
// part before it.
std::string absoluteFolder(const std::string& folder) {
  std::string path = folder;
  if (path.empty() || path.front() != '/') {
    const std::string here = osCurrentFolder();
    if (here.empty()) return folder;
    path = here + "/" + path;
  }
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  std::string normal;
  for (const std::string& part : parts) normal += "/" + part;
  return normal.empty() ? "/" : normal;
}

// The folder without links and dots: the system's resolution, or (a folder that is not
// there) the plain absolute form of its name.
std::string resolvedFolder(const std::string& folder) {
  const std::unique_ptr<char, decltype(&free)> real(realpath(folder.c_str(), nullptr), &free);
  if (real) return real.get();
  return absoluteFolder(folder);
}

Place placeOf(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) == 0) {
    return Place{true, S_ISREG(status.st_mode), status.st_dev, status.st_ino, {}};
  }
  const std::string end = linkedName(name);
  Place place;
  place.path = resolvedFolder(folderOf(end)) + "/" + baseOf(end);
  return place;
}

// The files the run has read, by device and inode, with the name they were read by.
struct ReadFile {
  dev_t device;
  ino_t inode;
  std::string name;
};
std::vector<ReadFile>& readFiles() {
  static std::vector<ReadFile> files;
  return files;
}

}  // namespace

void noteReadFile(int handle, const std::string& name) {
  struct stat status {};
  if (fstat(handle, &status) != 0 || !S_ISREG(status.st_mode)) return;
  for (const ReadFile& file : readFiles()) {
    if (file.device == status.st_dev && file.inode == status.st_ino) return;
  }
  readFiles().push_back({status.st_dev, status.st_ino, name});
}

std::string readFileAt(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return "";
  for (const ReadFile& file : readFiles()) {
    if (file.device != status.st_dev || file.inode != status.st_ino) continue;
    // Still the file read under that name, not a later one that took a freed inode.
    struct stat read {};
    if (stat(file.name.c_str(), &read) == 0 && read.st_dev == file.device &&
        read.st_ino == file.inode) {
      return file.name;
    }
  }
  return "";
}

std::string linkedName(const std::string& name) {
  std::string path = name;
  for (int hop = 0; hop < kMostLinks; ++hop) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof target)) break;
    const std::string to(target, static_cast<std::size_t>(length));
    path = to.front() == '/' || path.find('/') == std::string::npos
               ? to
               : path.substr(0, path.rfind('/') + 1) + to;
  }
  return path;
}

bool sameFile(const std::string& a, const std::string& b) {
  const Place first = placeOf(a);
  const Place second = placeOf(b);
  if (first.exists != second.exists) return false;
  if (!first.exists) return first.path == second.path;
  return first.regular && second.regular && first.device == second.device &&
         first.inode == second.inode;
}

std::optional<std::pair<std::size_t, std::size_t>> firstSameFile(std::span<const NamedFile> files) {
  for (std::size_t later = 1; later < files.size(); ++later) {
    for (std::size_t earlier = 0; earlier < later; ++earlier) {
      const bool written = files[later].written || files[earlier].written;
      if (written && sameFile(files[later].name, files[earlier].name)) {
        return std::pair{later, earlier};
      }
    }
  }
  return std::nullopt;
}

}  // namespace platform
