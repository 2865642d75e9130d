// Running a whole program in a scratch folder, for the end-to-end tests.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  void write(const std::string& name, const std::string& bytes) const;
  // The whole file, or nothing when it does not exist.
  std::optional<std::string> read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

struct RunResult {
  int exitCode = -1;   // the exit code, or 128 + signal when killed by a signal
  std::string output;  // standard output
  std::string errors;  // standard error
};

struct RunOptions {
  std::string input;                     // standard input (a pipe), closed after it
  bool closedInput = false;              // standard input is /dev/null instead
  std::vector<std::string> arguments;    // command-line arguments
  std::vector<std::string> environment;  // extra NAME=value settings
  int timeoutSeconds = 60;               // killed after this; exit code then 128 + 9
  std::function<void()> inChild;         // runs in the child before exec (limits, ...)
};

// Runs `program` with `dir` as its current folder.
RunResult runProgram(const std::filesystem::path& program, const std::filesystem::path& dir,
                     const RunOptions& options = {});

// The path of a built program, from the compile definition PROGRAM_DIR of the test.
inline std::filesystem::path programPath(const std::string& name) {
#ifdef PROGRAM_DIR
  return std::filesystem::path(PROGRAM_DIR) / name;
#else
  return std::filesystem::path(name);
#endif
}

}  // namespace testsupport
