/*
 * Runs a function or a program in a forked child, collects its two output streams and its exit
 * code, and manages temporary folders for such runs. runProgram hands runInChild a body that execs
 * the program, so both take one path: pipes, fork, input written, output drained under a deadline,
 * child reaped. In the child, exit code 126 stands for a failed chdir, 127 for a failed exec and
 * 99 for a body that returned.
 */
#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::string pattern = (fs::temp_directory_path() / "vibtest-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern then holds the name of the new folder.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // Make read-only folders made by a test removable again.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The permission is added before increment() opens the folder, so the walk can enter a folder
    // that was locked.
    if (it->is_directory(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> ScratchDir::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  // Unlike readFile, this tells a missing file from an empty one, which gives an empty string.
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ScratchDir::exists(const std::string& name) const { return fs::exists(path_ / name); }

RunResult runInChild(const fs::path& dir, const std::function<void()>& body,
                     const RunOptions& options) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (options.closedInput) {
      const int null = ::open("/dev/null", O_RDONLY);
      ::dup2(null, 0);
    } else {
      ::dup2(in[0], 0);
    }
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // A copy of in[1] left open in the child would keep its own standard input from ever reaching
    // its end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    // putenv keeps the pointer it is given, so each setting needs a copy that is not freed.
    for (const std::string& setting : options.environment) ::putenv(::strdup(setting.c_str()));
    if (options.inChild) options.inChild();
    body();
    ::_exit(99);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // Standard input is small; write it whole, ignoring a reader that left.
  ::signal(SIGPIPE, SIG_IGN);
  if (!options.closedInput && !options.input.empty()) {
    (void)!::write(in[1], options.input.data(), options.input.size());
  }
  if (!options.keepInputOpen) ::close(in[1]);

  RunResult result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  int open = 2;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  while (open > 0) {
    // The wait ends after 100 ms at the latest, so a silent child still meets the deadline check
    // below.
    if (::poll(fds, 2, 100) > 0) {
      for (int i = 0; i < 2; ++i) {
        // A closed stream has fd -1, which poll skips; a hang-up is read too, to fetch the final
        // bytes or the end.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char chunk[4096];
        const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
        if (n > 0) {
          (i == 0 ? result.output : result.errors).append(chunk, static_cast<std::size_t>(n));
        } else {
          ::close(fds[i].fd);
          fds[i].fd = -1;
          --open;
        }
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  if (options.keepInputOpen) ::close(in[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed at the deadline by SIGKILL, signal 9, gives 128 + 9 = 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult runProgram(const fs::path& program, const fs::path& dir, const RunOptions& options) {
  return runInChild(
      dir,
      [&] {
        std::vector<char*> argv;
        // argv holds pointers into programName and args, so both must live until execv. A relative
        // program path is resolved after the chdir, against dir.
        std::string programName = program.string();
        argv.push_back(programName.data());
        std::vector<std::string> args = options.arguments;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(programName.c_str(), argv.data());
        ::_exit(127);
      },
      options);
}

}  // namespace testsupport
