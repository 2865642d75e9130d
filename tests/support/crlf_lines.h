// The lines of a program's output file or screen text, each of which must end with CR LF.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The lines of `bytes` whose every line ends with CR LF; nothing when a line does not, or
// holds a lone CR or LF.
inline std::optional<std::vector<std::string>> crlfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) return std::nullopt;
    const std::string line = bytes.substr(start, end - start);
    if (line.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

}  // namespace testsupport
