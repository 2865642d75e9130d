/*
 * Forks a child whose standard streams are pipes, runs a given function in it and gathers its
 * output and exit status in the parent. The parent writes the input first, then polls both output
 * pipes until each reaches its end or the deadline passes, and reaps the child last.
 * SharedScreen's mapping has to exist before the fork, so that parent and child see the same
 * pixels.
 */
#include "tests/plot/child_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace plottest {

SharedScreen::SharedScreen(int width, int height) : width_(width), height_(height) {
  void* memory = ::mmap(nullptr, size(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) throw std::runtime_error("mmap failed");
  pixels_ = static_cast<std::uint8_t*>(memory);
}

SharedScreen::~SharedScreen() { ::munmap(pixels_, size()); }

ChildResult runInChild(const std::function<void()>& body, const ChildOptions& options) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The child's spare copy of in[1] must go too: while it is open, standard input never reaches
    // its end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    if (::chdir(options.folder.c_str()) != 0) ::_exit(126);
    body();
    ::_exit(99);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  ::signal(SIGPIPE, SIG_IGN);
  if (!options.input.empty()) (void)!::write(in[1], options.input.data(), options.input.size());
  if (!options.keepInputOpen) ::close(in[1]);

  ChildResult result;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  int open = 2;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  while (open > 0) {
    // Waits at most 100 ms, so that the deadline is also checked while the child is silent.
    if (::poll(fds, 2, 100) > 0) {
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char chunk[4096];
        const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
        if (n > 0) {
          (i == 0 ? result.output : result.errors).append(chunk, static_cast<std::size_t>(n));
        } else {
          ::close(fds[i].fd);
          // poll skips a negative descriptor, so a finished stream no longer wakes the loop.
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
  // A child killed by SIGKILL (9) gives 137.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace plottest
