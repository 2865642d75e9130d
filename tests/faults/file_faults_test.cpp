// Whole runs of the six programs with a fault of the operating system at each of their
// file operations: the exit code, the message line, the statement where the run stopped,
// and what the output file kept.
#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pattern.h"
#include "tests/support/program_run.h"
#include "tests/support/stop_places.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

const fs::path kSource = SOURCE_DIR;

// The child ends with this code when the fault cannot be arranged on this machine.
constexpr int kCannotArrange = 125;
constexpr int kCannotExec = 127;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A statement of a program, by its marker: the place of a stop there is looked up.
using Statement = std::string;

// The first `count` lines of `text`, each with its line end.
std::string firstLines(const std::string& text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t i = 0; i < count && end != std::string::npos; ++i) {
    end = text.find("\r\n", end);
    if (end != std::string::npos) end += 2;
  }
  return text.substr(0, end);
}

// Whether the program needs the dynamic loader, which opens files before main.
bool isDynamic(const fs::path& program) {
  std::ifstream in(program, std::ios::binary);
  Elf64_Ehdr header{};
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  for (int i = 0; in && i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    in.seekg(static_cast<std::streamoff>(header.e_phoff + i * header.e_phentsize));
    in.read(reinterpret_cast<char*>(&segment), sizeof segment);
    if (in && segment.p_type == PT_INTERP) return true;
  }
  return false;
}

// --- In the child, before the program starts.

// Only standard input, output and error stay open, so the descriptors the program gets
// are 3, 4, ... in the order of its openings.
void closeInheritedFiles() {
  if (::close_range(3, ~0U, 0) != 0) {
    for (int fd = 3; fd < 4096; ++fd) ::close(fd);
  }
}

bool writeSetting(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// Puts a read-only copy of `folder` over itself, seen by this process alone, and makes
// it the current folder. Without root rights, in a user namespace of its own.
bool mountReadOnly(const std::string& folder) {
  if (::geteuid() != 0) {
    const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    if (!writeSetting("/proc/self/setgroups", "deny") ||
        !writeSetting("/proc/self/uid_map", "0 " + uid + " 1") ||
        !writeSetting("/proc/self/gid_map", "0 " + gid + " 1")) {
      return false;
    }
  } else if (::unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
             0 &&
         ::chdir(folder.c_str()) == 0;
}

// Permission bits do not stop root: the program runs as nobody then.
bool dropRootRights() {
  if (::geteuid() != 0) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

bool setLimit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  return ::setrlimit(resource, &limit) == 0;
}

// --- The programs and their file operations.

struct FileOp {
  std::string name;
  bool creates;        // created for writing; otherwise opened for reading
  int opensBefore;     // files the run holds open when it opens this one
  Statement openedAt;  // the check after the opening
  Statement readAt;    // the check after the first read statement on it
};

struct Program {
  std::string name;
  fs::path path;
  std::vector<std::pair<std::string, fs::path>> inputs;  // a name in the folder, its text
  std::string output;                                    // the file written, or ""
  std::string answers;                                   // standard input
  std::vector<FileOp> ops;                               // in the order of the openings
  Statement firstBlockAt;          // the statement that passes the output's first 128 bytes
  Statement secondBlockAt;         // the one that passes bytes 128 to 255
  Statement closedAt;              // the check after closing the output
  std::size_t linesBeforeReading;  // output lines written before the first read
  bool dialogue;                   // writes prompts before a message line
  bool limitsOpenFilesItself;      // takes the open-file limit as its argument
};

const fs::path kExamples = kSource / "examples";

Program simulation(const std::string& name, const std::string& output) {
  return Program{.name = name,
                 .path = testsupport::programPath(name),
                 .inputs = {{"dan.txt", kExamples / "sim/dan.txt"}},
                 .output = output,
                 .answers = "",
                 .ops = {{"dan.txt", false, 0, "sim.danOpen", "sim.inputRead"},
                         {output, true, 1, "sim.resultCreate", {}}},
                 // The header and the rows are 39 bytes each: rows 3 and 6 fill the blocks.
                 .firstBlockAt = "sim.rowWrite",
                 .secondBlockAt = "sim.rowWrite",
                 .closedAt = "sim.resultClose",
                 .linesBeforeReading = 0,
                 .dialogue = false,
                 .limitsOpenFilesItself = false};
}

Program fit(const std::string& name, const std::string& data, const std::string& report) {
  // The same three points for both builds.
  return Program{.name = name,
                 .path = testsupport::programPath(name),
                 .inputs = {{data, kExamples / "fit/danV1.txt"}},
                 .output = report,
                 .answers = readFile(kExamples / "fit/answersV1.txt"),
                 .ops = {{data, false, 0, "fit.dataOpen", "fit.dataValueRead"},
                         {report, true, 1, "fit.reportCreate", {}}},
                 // The title, the first system and the line after it reach byte 155; the second
                 // system, the line after it and " V=" with the first coefficient end at byte 256.
                 .firstBlockAt = "fit.reducedTitleWrite",
                 .secondBlockAt = "fit.polynomialWrite",
                 .closedAt = "fit.reportClose",
                 .linesBeforeReading = 1,
                 .dialogue = true,
                 .limitsOpenFilesItself = false};
}

Program curveplot() {
  const Statement readAt = "plot.lineRead";
  return Program{.name = "curveplot",
                 .path = testsupport::programPath("curveplot"),
                 .inputs = {{"D.txt", kExamples / "plot/D.txt"},
                            {"D2.txt", kExamples / "plot/D2.txt"},
                            {"V1.txt", kExamples / "plot/V1.txt"},
                            {"V2.txt", kExamples / "plot/V2.txt"}},
                 .output = "",
                 .answers = "\n",
                 .ops = {{"D.txt", false, 0, "plot.dOpen", readAt},
                         {"D2.txt", false, 1, "plot.d2Open", readAt},
                         {"V1.txt", false, 2, "plot.v1Open", readAt},
                         {"V2.txt", false, 3, "plot.v2Open", readAt}},
                 .firstBlockAt = {},
                 .secondBlockAt = {},
                 .closedAt = {},
                 .linesBeforeReading = 0,
                 .dialogue = false,
                 .limitsOpenFilesItself = true};
}

const std::vector<Program> kPrograms = {
    simulation("vibheun2", "rez22.txt"),       simulation("vibheun05", "rez205.txt"),
    simulation("vibeuler1", "rez1.txt"),       fit("lsqfitv1", "danV1.txt", "rezV1.txt"),
    fit("lsqfitv2", "danV2.txt", "rezV2.txt"), curveplot(),
};

// --- The faults.

enum class Fault {
  missing,        // no such file
  notAFolder,     // the name leads through a plain file, as if it were a folder
  linkToNowhere,  // the name is a symbolic link into a folder that does not exist
  openFileLimit,  // no descriptor left for this opening
  isAFolder,      // the name is a folder
  noPermission,   // an unreadable file; a folder the program may not write in
  readOnlyDisk,   // the folder is on a read-only file system
  readError,      // the system fails the read
  deviceFull,     // the name leads to a device that takes no byte
  sizeLimit,      // the file may not grow beyond a size
};

struct FaultKind {
  Fault fault;
  const char* name;
  int code;
};

constexpr FaultKind kInputFaults[] = {
    {Fault::missing, "Missing", 2},
    {Fault::notAFolder, "PathThroughAFile", 3},
    {Fault::linkToNowhere, "LinkIntoAMissingFolder", 3},
    {Fault::openFileLimit, "OpenFileLimit", 4},
    {Fault::isAFolder, "IsAFolder", 5},
    {Fault::noPermission, "Unreadable", 5},
    {Fault::readError, "ReadError", 162},
};

constexpr FaultKind kOutputFaults[] = {
    {Fault::notAFolder, "PathThroughAFile", 3}, {Fault::linkToNowhere, "LinkIntoAMissingFolder", 3},
    {Fault::openFileLimit, "OpenFileLimit", 4}, {Fault::isAFolder, "IsAFolder", 5},
    {Fault::noPermission, "ReadOnlyFolder", 5}, {Fault::readOnlyDisk, "ReadOnlyDisk", 150},
    {Fault::deviceFull, "DeviceFull", 101},
};

// File sizes the output may not exceed: nothing, part of the second block, and one byte
// less than the whole file, which the closing meets.
constexpr std::size_t kAllButOneByte = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kSizeLimits[] = {0, 200, kAllButOneByte};

struct FaultCase {
  const Program* program;
  std::size_t op;
  FaultKind kind;
  std::size_t sizeLimit;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.program->name << " " << c.program->ops[c.op].name << " " << c.kind.name;
}

// A full disk met by a write statement; the others stop at an opening, a read or the
// closing.
bool meetsFullDiskAtAWrite(const FaultCase& c) {
  return c.kind.fault == Fault::deviceFull ||
         (c.kind.fault == Fault::sizeLimit && c.sizeLimit != kAllButOneByte);
}

std::vector<FaultCase> allCases(bool fullDiskAtAWrite) {
  std::vector<FaultCase> cases;
  for (const Program& program : kPrograms) {
    for (std::size_t op = 0; op < program.ops.size(); ++op) {
      if (!program.ops[op].creates) {
        for (const FaultKind& kind : kInputFaults) cases.push_back({&program, op, kind, 0});
        continue;
      }
      for (const FaultKind& kind : kOutputFaults) cases.push_back({&program, op, kind, 0});
      for (std::size_t limit : kSizeLimits) {
        cases.push_back({&program, op, {Fault::sizeLimit, "SizeLimit", 101}, limit});
      }
    }
  }
  std::erase_if(cases,
                [&](const FaultCase& c) { return meetsFullDiskAtAWrite(c) != fullDiskAtAWrite; });
  return cases;
}

std::string caseName(const testing::TestParamInfo<FaultCase>& info) {
  const FaultCase& c = info.param;
  std::string name = c.program->name + "_" + c.program->ops[c.op].name + "_" + c.kind.name;
  if (c.kind.fault == Fault::sizeLimit) {
    name += c.sizeLimit == kAllButOneByte ? "AllButOneByte" : std::to_string(c.sizeLimit);
  }
  for (char& ch : name) {
    if (ch == '.') ch = '_';
  }
  return name;
}

void writeInputs(const Program& program, const ScratchDir& dir) {
  for (const auto& [name, example] : program.inputs) {
    dir.write(name, readFile(example));
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::others_read);
  }
}

// Runs the program, or `executable` (a copy of it) when given.
RunResult run(const Program& program, const ScratchDir& dir, RunOptions options,
              const fs::path& executable = {}) {
  options.input = program.answers;
  return testsupport::runProgram(executable.empty() ? program.path : executable, dir.path(),
                                 options);
}

// The output of a run without a fault.
std::string normalOutput(const Program& program) {
  ScratchDir dir;
  writeInputs(program, dir);
  RunOptions options;
  const RunResult result = run(program, dir, options);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return dir.read(program.output).value_or("");
}

const testsupport::Pattern kMessageLine(
    "Runtime error ([0-9]{3}) at ([0-9A-F]{4}:[0-9A-F]{4})\\.\r\n");

class FileFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(FileFaultTest, StopsAtTheCheckWithTheCodeAndKeepsWhatWasWritten) {
  const FaultCase& c = GetParam();
  const Program& program = *c.program;
  const FileOp& op = program.ops[c.op];
  const std::string normal = program.output.empty() ? "" : normalOutput(program);

  ScratchDir dir;
  writeInputs(program, dir);
  const fs::path file = dir / op.name;
  const std::string folder = dir.path().string();
  RunOptions options;
  bool readOnly = false, dropRights = false;
  fs::path executable;
  std::optional<rlim_t> fileLimit, openLimit;
  std::optional<Statement> stopsAt = op.openedAt;
  switch (c.kind.fault) {
    case Fault::missing:
      fs::remove(file);
      break;
    case Fault::notAFolder:
      fs::remove(file);
      dir.write("plain", "");
      fs::create_symlink("plain/" + op.name, file);
      break;
    case Fault::linkToNowhere:
      fs::remove(file);
      fs::create_symlink("missing/" + op.name, file);
      break;
    case Fault::openFileLimit:
      openLimit = 3 + op.opensBefore;
      break;
    case Fault::isAFolder:
      fs::remove(file);
      fs::create_directory(file);
      break;
    case Fault::noPermission:
      // The unprivileged user may not reach the build folder (a clone in a folder that
      // only its owner may enter): the program runs from a copy in the scratch folder.
      fs::copy_file(program.path, dir / "program");
      executable = dir / "program";
      // A folder nobody may write in, or a file nobody may read in a folder open to all.
      fs::permissions(dir.path(), op.creates ? fs::perms(0555) : fs::perms(0755));
      if (!op.creates) fs::permissions(file, fs::perms::none);
      dropRights = true;
      break;
    case Fault::readOnlyDisk:
      readOnly = true;
      break;
    case Fault::readError:
      // Reading this process's memory from address 0 fails with an input/output error.
      fs::remove(file);
      fs::create_symlink("/proc/self/mem", file);
      stopsAt = op.readAt;
      break;
    case Fault::deviceFull:
      fs::create_symlink("/dev/full", file);
      stopsAt = program.firstBlockAt;
      break;
    case Fault::sizeLimit:
      if (c.sizeLimit == kAllButOneByte) {
        ASSERT_NE(normal.size() % 128, 0u) << "the closing writes the last, partial block";
        fileLimit = normal.size() - 1;
        stopsAt = program.closedAt;
      } else {
        ASSERT_GT(normal.size(), c.sizeLimit);
        fileLimit = c.sizeLimit;
        stopsAt = c.sizeLimit < 128 ? program.firstBlockAt : program.secondBlockAt;
      }
      break;
  }
  if (openLimit && program.limitsOpenFilesItself) {
    options.arguments = {std::to_string(*openLimit)};
    openLimit.reset();
  } else if (openLimit == 3u && isDynamic(program.path)) {
    GTEST_SKIP() << "a dynamically linked program cannot start without a free descriptor";
  }
  options.inChild = [=] {
    closeInheritedFiles();
    if (readOnly && !mountReadOnly(folder)) ::_exit(kCannotArrange);
    if (fileLimit && !setLimit(RLIMIT_FSIZE, *fileLimit)) ::_exit(kCannotArrange);
    if (openLimit && !setLimit(RLIMIT_NOFILE, *openLimit)) ::_exit(kCannotArrange);
    if (dropRights && !dropRootRights()) ::_exit(kCannotArrange);
  };

  const RunResult result = run(program, dir, options, executable);
  if (result.exitCode == kCannotArrange) GTEST_SKIP() << "the fault cannot be arranged here";
  if (result.exitCode == kCannotExec && dropRights) {
    GTEST_SKIP() << "the program cannot be started without root rights";
  }

  EXPECT_EQ(result.exitCode, c.kind.code) << result.output << result.errors;
  const std::size_t start = result.output.rfind("Runtime error ");
  ASSERT_NE(start, std::string::npos) << result.output;
  if (!program.dialogue) {
    EXPECT_EQ(start, 0u) << "nothing but the message line";
  }
  EXPECT_TRUE(start == 0 || result.output[start - 1] == '\n') << "the message is a line";
  const std::string lastLine = result.output.substr(start);
  const auto message = kMessageLine.wholeMatch(lastLine);
  ASSERT_TRUE(message) << lastLine;
  EXPECT_EQ(std::stoi((*message)[1]), c.kind.code);
  if (stopsAt) {
    EXPECT_EQ((*message)[2], testsupport::stopPlace(program.name, *stopsAt))
        << "stops at the check " << *stopsAt;
  }

  if (program.output.empty()) return;
  const fs::path output = dir / program.output;
  if (c.kind.fault == Fault::readError) {
    EXPECT_EQ(dir.read(program.output), firstLines(normal, program.linesBeforeReading));
  } else if (c.kind.fault == Fault::sizeLimit) {
    EXPECT_EQ(dir.read(program.output), normal.substr(0, *fileLimit));
  } else if (c.kind.fault != Fault::deviceFull) {
    EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(output))) << "no output is created";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, FileFaultTest, testing::ValuesIn(allCases(false)), caseName);

// A full disk met by a write inside the run: each 128-byte block goes to the system when
// it is full, so the run stops at the check of the statement that filled it.
INSTANTIATE_TEST_SUITE_P(FullDiskAtAWrite, FileFaultTest, testing::ValuesIn(allCases(true)),
                         caseName);

// A disk that fills up in the middle of a long run, after space reserved ahead for the
// result file was taken and its blocks held: the run still stops at the check of the row
// that met the full disk, and the file holds the whole blocks the disk took. The disk is
// a small memory file system, seen by this test process and its child alone.
TEST(FullDiskLate, StopsAtTheRowThatMetItWithTheBlocksTheDiskTook) {
  const Program& program = kPrograms.front();  // vibheun2
  const std::string longRun = "1 1 0.098 0.196 0 0 0 0 32767\r\n";
  ScratchDir plain;
  plain.write("dan.txt", longRun);
  ASSERT_EQ(run(program, plain, {}).exitCode, 0);
  const std::string normal = plain.read(program.output).value_or("");

  ScratchDir dir;
  const fs::path disk = dir / "disk";
  fs::create_directory(disk);
  if (::geteuid() != 0 || ::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=200k") != 0) {
    GTEST_SKIP() << "no memory file system can be mounted here";
  }
  std::ofstream(disk / "dan.txt", std::ios::binary) << longRun;
  const RunResult result = testsupport::runProgram(program.path, disk, {});
  const std::optional<std::string> kept = [&]() -> std::optional<std::string> {
    std::ifstream in(disk / program.output, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ::umount(disk.c_str());

  EXPECT_EQ(result.exitCode, 101) << result.output;
  const auto message = kMessageLine.wholeMatch(result.output);
  ASSERT_TRUE(message) << result.output;
  EXPECT_EQ((*message)[2], testsupport::stopPlace(program.name, program.secondBlockAt));
  ASSERT_TRUE(kept.has_value());
  EXPECT_GT(kept->size(), 64u * 1024) << "the disk filled after the first reservation";
  EXPECT_EQ(kept->size() % 128, 0u);
  EXPECT_EQ(*kept, normal.substr(0, kept->size()));
}

}  // namespace
