// Running a whole program, or a piece of one, in a child process with its own current folder
// and standard streams: for the end-to-end tests and for tests of code that ends the process
// (fault stops, the graphics error, the end of a run).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace testsupport {

// The whole of a file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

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
  std::string input{};                   // standard input (a pipe), closed after it
  bool closedInput = false;              // standard input is /dev/null instead
  bool keepInputOpen = false;            // leave the pipe open after the input (nothing more comes)
  std::vector<std::string> arguments{};  // command-line arguments (runProgram)
  std::vector<std::string> environment{};  // extra NAME=value settings
  int timeoutSeconds = 60;                 // killed after this; exit code then 128 + 9
  std::function<void()> inChild{};         // runs in the child before the body (limits, ...)
};

// Runs `body` in a forked child with `dir` as its current folder; when `body` returns, the
// child exits with code 99.
RunResult runInChild(const std::filesystem::path& dir, const std::function<void()>& body,
                     const RunOptions& options = {});

// Runs `program` with `dir` as its current folder.
RunResult runProgram(const std::filesystem::path& program, const std::filesystem::path& dir,
                     const RunOptions& options = {});

// The built programs of the test by name, and the names of the suite's programs in the
// order they are made: defined by the source that suite_program_paths (CMakeLists.txt)
// adds to the test, for every program of the suite and the test's helper programs.
const std::map<std::string, std::filesystem::path>& builtPrograms();
const std::vector<std::string>& suitePrograms();

// The program `name` (of the suite, or a helper of the test) at its built path, or its
// namesake in the folder named by VIB_PROGRAM_DIR when that is set: the same cases then
// run against other builds of the programs, such as the WebAssembly ones run by node.
inline std::filesystem::path programPath(const std::string& name) {
  if (const char* dir = std::getenv("VIB_PROGRAM_DIR"); dir != nullptr && dir[0] != '\0') {
    return std::filesystem::path(dir) / name;
  }
  const auto found = builtPrograms().find(name);
  if (found == builtPrograms().end()) {
    throw std::invalid_argument(name + " is not a program of this test (suite_program_paths)");
  }
  return found->second;
}

}  // namespace testsupport
