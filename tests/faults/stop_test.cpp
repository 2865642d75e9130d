// Runs stopped from outside: SIGINT, SIGTERM, SIGHUP and the other signals that end a
// process (SIGUSR1, SIGALRM, SIGXCPU, a real-time signal) sent at random moments to whole
// runs, against the result of the same run left to finish. A stop writes every byte once
// (the file is a prefix of the whole result), keeps every block held for the file and
// every completed statement (the file ends at a line end or at a 128-byte block), gives
// the reserved space back (no zero bytes at the end, no space held beyond the text) and
// ends the run as the README says: 255 for SIGINT, the signal itself for the others.
//
// The number of runs of each signal is VIB_STOP_RUNS (default 40); the long check runs
// many more.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::ScratchDir;

constexpr int kParallelRuns = 6;
constexpr std::size_t kBlock = 128;

std::string program(const std::string& name) { return testsupport::programPath(name).string(); }

int runsPerSignal() {
  const char* runs = std::getenv("VIB_STOP_RUNS");
  return runs != nullptr && std::atoi(runs) > 0 ? std::atoi(runs) : 40;
}

// Starts `program` in `dir` with `arguments`; standard input from `input` (a path),
// standard output to `output` (a descriptor, else /dev/null), standard error to /dev/null.
pid_t start(const std::string& program, const fs::path& dir,
            const std::vector<std::string>& arguments, const char* input = "/dev/null",
            int output = -1) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(97);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGUSR1, SIGALRM, SIGXCPU}) {
      ::signal(signal, SIG_DFL);
    }
    ::signal(SIGRTMIN, SIG_DFL);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const int in = ::open(input, O_RDONLY);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(output >= 0 ? output : null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(96);
  }
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

void pause(std::chrono::microseconds delay) {
  const timespec wait{static_cast<time_t>(delay.count() / 1000000),
                      static_cast<long>(delay.count() % 1000000) * 1000};
  ::nanosleep(&wait, nullptr);
}

struct StopCase {
  const char* name;
  int signal;
  std::optional<int> exitCode;  // a normal exit with this code, else the end by the signal
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase kStopCases[] = {
    {"SIGINT", SIGINT, 255},
    {"SIGTERM", SIGTERM, std::nullopt},
    {"SIGHUP", SIGHUP, std::nullopt},
    {"SIGUSR1", SIGUSR1, std::nullopt},
    {"SIGALRM", SIGALRM, std::nullopt},
    {"SIGXCPU", SIGXCPU, std::nullopt},
    {"SIGRTMIN", SIGRTMIN, std::nullopt},
};

// Whether a run ended as the stop of `c` does.
bool endedAsStop(int status, const StopCase& c) {
  if (c.exitCode) return WIFEXITED(status) && WEXITSTATUS(status) == *c.exitCode;
  return WIFSIGNALED(status) && WTERMSIG(status) == c.signal;
}

bool finished(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// A signal that comes before the program has begun takes its default action.
bool stoppedBeforeItBegan(int status, const StopCase& c, const std::string& written) {
  return WIFSIGNALED(status) && WTERMSIG(status) == c.signal && written.empty();
}

class StopTest : public testing::TestWithParam<StopCase> {};

TEST_P(StopTest, ASimulationStoppedAtRandomKeepsWhatItWrote) {
  const StopCase& c = GetParam();
  // The longest run: 32768 rows, about 1.3 MB, many 64 KiB reservations.
  const std::string dan = "1 1 0.098 0.196 0 0 0 0 32767\r\n";
  ScratchDir whole;
  whole.write("dan.txt", dan);
  const auto began = std::chrono::steady_clock::now();
  ASSERT_TRUE(finished(waitFor(start(program("vibheun2"), whole.path(), {}))));
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - began);
  const std::string full = *whole.read("rez22.txt");

  std::mt19937 random(static_cast<unsigned>(c.signal) * 7919u + 17u);
  std::uniform_int_distribution<long> delay(0, span.count() * 6 / 5);
  const int runs = runsPerSignal();
  int stopped = 0, cutAtAReservation = 0;
  for (int first = 0; first < runs; first += kParallelRuns) {
    const int batch = std::min(kParallelRuns, runs - first);
    std::vector<std::unique_ptr<ScratchDir>> dirs;
    std::vector<pid_t> pids;
    std::vector<long> delays;
    for (int i = 0; i < batch; ++i) {
      dirs.push_back(std::make_unique<ScratchDir>());
      dirs.back()->write("dan.txt", dan);
      delays.push_back(delay(random));
    }
    // Started together, each stopped after its own delay.
    const auto startedAt = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i) pids.push_back(start(program("vibheun2"), dirs[i]->path(), {}));
    std::vector<int> order(batch);
    for (int i = 0; i < batch; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return delays[a] < delays[b]; });
    for (const int i : order) {
      const auto at = startedAt + std::chrono::microseconds(delays[i]);
      const auto now = std::chrono::steady_clock::now();
      if (at > now) pause(std::chrono::duration_cast<std::chrono::microseconds>(at - now));
      ::kill(pids[i], c.signal);
    }
    for (int i = 0; i < batch; ++i) {
      const int status = waitFor(pids[i]);
      const fs::path result = dirs[i]->path() / "rez22.txt";
      const std::string got = readFile(result);
      const std::string where = std::string(c.name) + " after " + std::to_string(delays[i]) +
                                " us: " + std::to_string(got.size()) + " bytes";
      ASSERT_TRUE(finished(status) || endedAsStop(status, c) ||
                  stoppedBeforeItBegan(status, c, got))
          << where << ", status " << status;
      ASSERT_EQ(got, full.substr(0, got.size())) << where << ": not a prefix of the result";
      if (finished(status)) {
        ASSERT_EQ(got.size(), full.size()) << where;
        continue;
      }
      ++stopped;
      const bool atLineEnd = got.size() >= 2 && got.compare(got.size() - 2, 2, "\r\n") == 0;
      ASSERT_TRUE(got.empty() || atLineEnd || got.size() % kBlock == 0)
          << where << ": neither a completed statement nor a whole block";
      if (!got.empty() && !atLineEnd && got.size() % (64 * 1024) == 0) ++cutAtAReservation;
      struct stat st {};
      if (::stat(result.c_str(), &st) == 0) {
        const std::uint64_t allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
        EXPECT_LT(allocated, (got.size() + 4095) / 4096 * 4096 + 32 * 1024)
            << where << ": the reserved space was not given back";
      }
    }
  }
  // Blocks held in reserved space are written at a stop: a file cut at the start of a
  // reservation, where the held blocks would begin, is rare. A run stopped before its
  // first row (often so on a busy machine, where a start takes long) is not counted.
  EXPECT_LE(cutAtAReservation, stopped / 5 + 1) << "of " << stopped << " stopped runs";
}

// A completed statement that still stands in the buffer, and nothing held yet: the fit's
// title line, written before the first question, while the question waits.
TEST_P(StopTest, AFitWaitingForItsAnswerKeepsItsTitle) {
  const StopCase& c = GetParam();
  ScratchDir dir;
  dir.write("danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n");
  ASSERT_EQ(::mkfifo((dir.path() / "answers").c_str(), 0600), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {  // the writer of the answers, who never answers
    const int fd = ::open((dir.path() / "answers").c_str(), O_WRONLY);
    ::pause();
    ::_exit(fd < 0);
  }
  int screen[2];
  ASSERT_EQ(::pipe(screen), 0);
  const pid_t fit =
      start(program("lsqfitv1"), dir.path(), {}, (dir.path() / "answers").c_str(), screen[1]);
  ::close(screen[1]);
  // The title's statement is complete once the question is asked; the fit then waits.
  const std::string question = "Vvedite kolichestvo tochek\r\n";
  std::string shown;
  char chunk[64];
  ssize_t n;
  while (shown.size() < question.size() && (n = ::read(screen[0], chunk, sizeof chunk)) > 0) {
    shown.append(chunk, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(shown, question);
  pause(std::chrono::milliseconds(20));  // into its read of the answer
  ::kill(fit, c.signal);
  const int status = waitFor(fit);
  ::kill(pid, SIGKILL);
  waitFor(pid);
  ::close(screen[0]);
  EXPECT_TRUE(endedAsStop(status, c)) << "status " << status;
  EXPECT_EQ(dir.read("rezV1.txt"), "Metod naimen`hih kvadratov\r\n");
}

// Standard output a pipe whose reader has gone: the first question meets SIGPIPE, which
// ends the run as the other stops do, the report keeping its title.
TEST(StopBySigpipe, KeepsWhatWasWrittenAndEndsByTheSignal) {
  ScratchDir dir;
  dir.write("danV1.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n");
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);  // nobody reads
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(97);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(ends[1], 1);
    ::signal(SIGPIPE, SIG_DFL);
    const std::string fit = program("lsqfitv1");
    ::execl(fit.c_str(), fit.c_str(), nullptr);
    ::_exit(96);
  }
  ::close(ends[1]);
  const int status = waitFor(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
  EXPECT_EQ(dir.read("rezV1.txt"), "Metod naimen`hih kvadratov\r\n");
}

// curveplot --png stopped at random: the name holds the earlier picture or the whole new
// one, and no temporary file is left.
TEST_P(StopTest, APictureStoppedAtRandomLeavesNoTemporary) {
  const StopCase& c = GetParam();
  ScratchDir whole;
  for (const char* name : {"D.txt", "D2.txt", "V1.txt", "V2.txt"}) {
    whole.write(name, readFile(fs::path(EXAMPLES_PLOT_DIR) / name));
  }
  const std::vector<std::string> arguments = {"--png", "plot.png", "--scale", "8"};
  const auto began = std::chrono::steady_clock::now();
  ASSERT_TRUE(finished(waitFor(start(program("curveplot"), whole.path(), arguments))));
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - began);
  const std::string picture = *whole.read("plot.png");

  std::mt19937 random(static_cast<unsigned>(c.signal) * 104729u + 3u);
  std::uniform_int_distribution<long> delay(0, span.count() * 6 / 5);
  const int runs = std::max(6, runsPerSignal() / 4);
  for (int run = 0; run < runs; ++run) {
    ScratchDir dir;
    for (const char* name : {"D.txt", "D2.txt", "V1.txt", "V2.txt"}) {
      dir.write(name, *whole.read(name));
    }
    dir.write("plot.png", "earlier");
    const long wait = delay(random);
    const pid_t pid = start(program("curveplot"), dir.path(), arguments);
    pause(std::chrono::microseconds(wait));
    ::kill(pid, c.signal);
    const int status = waitFor(pid);
    const std::string where = std::string(c.name) + " after " + std::to_string(wait) + " us";
    ASSERT_TRUE(finished(status) || endedAsStop(status, c) || stoppedBeforeItBegan(status, c, ""))
        << where << ", status " << status;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      names.push_back(entry.path().filename());
    }
    EXPECT_EQ(names.size(), 5u) << where << ": a temporary file is left";
    const std::string got = *dir.read("plot.png");
    EXPECT_TRUE(got == (finished(status) ? picture : "earlier") || got == picture) << where;
  }
}

// A run killed outright (SIGKILL), or ended by a signal of a fault of its own (which only
// removes the temporaries and takes its default action): the picture's name holds the
// earlier picture or the whole new one, and nothing else is left in the folder.
class KillTest : public testing::TestWithParam<StopCase> {};

TEST_P(KillTest, APictureKilledAtRandomLeavesNothingBehind) {
  const StopCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
  if (c.signal != SIGKILL) {
    GTEST_SKIP() << "the sanitizer takes the fault signals: the program's own handler is not set";
  }
#endif
  ScratchDir whole;
  for (const char* name : {"D.txt", "D2.txt", "V1.txt", "V2.txt"}) {
    whole.write(name, readFile(fs::path(EXAMPLES_PLOT_DIR) / name));
  }
  const std::vector<std::string> arguments = {"--png", "plot.png", "--scale", "8"};
  const auto began = std::chrono::steady_clock::now();
  ASSERT_TRUE(finished(waitFor(start(program("curveplot"), whole.path(), arguments))));
  const auto span = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - began);
  const std::string picture = *whole.read("plot.png");
  std::mt19937 random(static_cast<unsigned>(c.signal) * 15485863u + 5u);
  std::uniform_int_distribution<long> delay(0, span.count() * 6 / 5);
  ScratchDir dir;
  for (const char* name : {"D.txt", "D2.txt", "V1.txt", "V2.txt"}) {
    dir.write(name, *whole.read(name));
  }
  const int runs = std::max(6, runsPerSignal() / 4);
  for (int run = 0; run < runs; ++run) {
    dir.write("plot.png", "earlier");
    const long wait = delay(random);
    const pid_t pid = start(program("curveplot"), dir.path(), arguments);
    pause(std::chrono::microseconds(wait));
    ::kill(pid, c.signal);
    const int status = waitFor(pid);
    const std::string where = std::string(c.name) + " after " + std::to_string(wait) + " us";
    ASSERT_TRUE(finished(status) || (WIFSIGNALED(status) && WTERMSIG(status) == c.signal))
        << where << ", status " << status;
    // Every run in the same folder: a SIGKILL between the link of the complete picture
    // and its rename leaves it under its temporary name, which the next run removes.
    std::size_t others = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename();
      if (name.starts_with(".vibtmp.") && c.signal == SIGKILL) continue;
      ++others;
    }
    EXPECT_EQ(others, 5u) << where << ": something is left beside the picture";
    const std::string got = *dir.read("plot.png");
    EXPECT_TRUE(got == "earlier" || got == picture) << where;
  }
  ASSERT_TRUE(finished(waitFor(start(program("curveplot"), dir.path(), arguments))));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 5);
}

const StopCase kKillCases[] = {
    {"SIGKILL", SIGKILL, std::nullopt}, {"SIGABRT", SIGABRT, std::nullopt},
    {"SIGSEGV", SIGSEGV, std::nullopt}, {"SIGBUS", SIGBUS, std::nullopt},
    {"SIGFPE", SIGFPE, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Signals, KillTest, testing::ValuesIn(kKillCases),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(Signals, StopTest, testing::ValuesIn(kStopCases),
                         [](const testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
