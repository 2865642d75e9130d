// Running a program's main sequence many times in one process, for the fuzz targets of
// the programs' input files. Each input is handled in a scratch folder of the process's
// own (the fuzzer's own paths stay relative to the folder it was started in); each run
// ends through the console's exit trap, which throws back here after the exit hook has
// written out the completed output. What a run leaves behind is put back after it: the
// pending fault, the descriptors of files it left open, the break signal's handler.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "platform/console.h"
#include "tests/support/pattern.h"

namespace fuzzrun {

// How a run ended: its exit code, and what it wrote on standard output.
struct Outcome {
  int code = -1;
  std::string screen;
};

// Stops the fuzzer with the failed property; libFuzzer keeps the input.
inline void require(bool property, const std::string& what) {
  if (!property) {
    std::fprintf(stderr, "property failed: %s\n", what.c_str());
    std::abort();
  }
}

namespace detail {

struct RunEnd {
  int code;
};

[[noreturn]] inline void endOfRun(int code) { throw RunEnd{code}; }

struct Harness {
  std::filesystem::path folder;
  int scratch = -1;  // the scratch folder, and the folder the process started in
  int home = -1;
  int highestOwnDescriptor = 2;
  struct sigaction breakHandler {};
};

inline Harness& harness() {
  static Harness h;
  return h;
}

inline void removeFolder() {
  std::error_code ec;
  std::filesystem::remove_all(harness().folder, ec);
}

}  // namespace detail

// Once per process: a scratch folder, standard input that reads nothing, standard output
// to memory, and the end of a run thrown back here.
inline void startHarness(const char* name) {
  detail::Harness& h = detail::harness();
  std::string pattern = (std::filesystem::temp_directory_path() / name).string() + "-XXXXXX";
  require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder");
  h.folder = pattern;
  h.scratch = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  h.home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  require(h.scratch >= 0 && h.home >= 0, "the scratch folder opens");
  std::fprintf(stderr, "%s: files in %s\n", name, pattern.c_str());
  std::atexit(detail::removeFolder);

  const int null = ::open("/dev/null", O_RDONLY);
  require(null >= 0 && ::dup2(null, STDIN_FILENO) == STDIN_FILENO, "standard input");
  ::close(null);
  const int screen = ::memfd_create("screen", 0);
  require(screen >= 0 && ::dup2(screen, STDOUT_FILENO) == STDOUT_FILENO, "standard output");
  ::close(screen);

  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    h.highestOwnDescriptor = std::max(h.highestOwnDescriptor, std::stoi(entry.path().filename()));
  }
  ::sigaction(SIGINT, nullptr, &h.breakHandler);
  platform::setExitTrap(detail::endOfRun);
}

// The scratch folder is the current folder while one of these lives: one for each input.
class InScratchFolder {
 public:
  explicit InScratchFolder(const char* name) {
    if (detail::harness().folder.empty()) startHarness(name);
    require(::fchdir(detail::harness().scratch) == 0, "into the scratch folder");
  }
  ~InScratchFolder() { (void)!::fchdir(detail::harness().home); }
  InScratchFolder(const InScratchFolder&) = delete;
  InScratchFolder& operator=(const InScratchFolder&) = delete;
};

inline void writeFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  require(static_cast<bool>(out), "writes " + name);
}

inline std::optional<std::string> readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void removeFile(const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(name, ec);
}

// The keyboard lines of the next run: standard input reads these bytes.
inline void setKeys(std::string_view keys) {
  writeFile("keys", keys);
  const int fd = ::open("keys", O_RDONLY);
  require(fd >= 0 && ::dup2(fd, STDIN_FILENO) == STDIN_FILENO, "keys on standard input");
  ::close(fd);
  numtext::TextFile& keyboard = numtext::keyboard();
  keyboard.position = 0;
  keyboard.count = 0;
  keyboard.ended = false;
}

// Runs `body`, a program's main sequence, to its end.
template <typename Body>
Outcome run(Body body) {
  detail::Harness& h = detail::harness();
  require(::ftruncate(STDOUT_FILENO, 0) == 0 && ::lseek(STDOUT_FILENO, 0, SEEK_SET) == 0,
          "standard output emptied");
  Outcome outcome;
  try {
    body();
    require(false, "the run ends through the end of the run, not by returning");
  } catch (const detail::RunEnd& end) {
    outcome.code = end.code;
  }
  numtext::pendingIoFault = platform::Fault::none;
  ::close_range(static_cast<unsigned>(h.highestOwnDescriptor) + 1, ~0U, 0);
  ::sigaction(SIGINT, &h.breakHandler, nullptr);

  const off_t size = ::lseek(STDOUT_FILENO, 0, SEEK_END);
  outcome.screen.resize(static_cast<std::size_t>(size));
  require(::pread(STDOUT_FILENO, outcome.screen.data(), outcome.screen.size(), 0) == size,
          "standard output read back");
  return outcome;
}

// The exit code is one this program can end with, and the screen ends with the message
// line exactly when the run ended in a fault stop.
inline void requireEnd(const Outcome& outcome, std::initializer_list<int> codes) {
  const std::set<int> expected(codes);
  require(expected.count(outcome.code) == 1,
          "exit code " + std::to_string(outcome.code) + " is one of the program's codes");
  static const testsupport::Pattern message(
      "Runtime error ([0-9]{3}) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  const std::size_t start = outcome.screen.rfind("Runtime error ");
  const bool fault = outcome.code != 0 && outcome.code != 255;
  require(fault == (start != std::string::npos), "a message line exactly at a fault stop");
  if (!fault) return;
  const std::string last = outcome.screen.substr(start);
  const auto line = message.wholeMatch(last);
  require(line.has_value(), "the message line: " + last);
  require(start == 0 || outcome.screen[start - 1] == '\n', "the message is a line of its own");
  require(std::stoi((*line)[1]) == outcome.code, "the message carries the exit code");
}

}  // namespace fuzzrun
