#include "platform/wholefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "platform/osfile.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "wholefile-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable string.
    path_ = ::mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Gives bare names, hidden ones included, so a leftover temporary makes a comparison with the
  // expected set fail. It does not look into subfolders.
  std::set<std::string> names() const {
    std::set<std::string> all;
    for (const auto& entry : fs::directory_iterator(path_)) all.insert(entry.path().filename());
    return all;
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void put(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Writes `bytes` to the file's descriptor, as every writer of the suite does.
void writeThrough(WholeFile& file, const std::string& bytes) {
  ASSERT_NE(file.handle(), kNoHandle);
  ASSERT_EQ(
      osWrite(file.handle(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
      Fault::none);
}

// Runs `body` in a child (as nobody when the tests run as root, whose rights the
// permission bits do not stop); gives its exit code, or 128 + the signal that ended it.
int inChild(const std::function<int()>& body, bool asNobody = false) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (asNobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(98);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(WholeFile, TakesTheNameOnlyWhenCommitted) {
  Folder folder;
  put(folder / "plot.png", "earlier");
  WholeFile file;
  ASSERT_EQ(file.begin(folder / "plot.png"), Fault::none);
  writeThrough(file, "new picture");
  // The temporary has no name (or a hidden one beside the name); the name keeps what it
  // held.
  for (const std::string& name : folder.names()) {
    EXPECT_TRUE(name == "plot.png" || name.starts_with(".vibtmp.")) << name;
  }
  EXPECT_EQ(get(folder / "plot.png"), "earlier");
  ASSERT_EQ(file.commit(), Fault::none);
  EXPECT_EQ(get(folder / "plot.png"), "new picture");
  EXPECT_EQ(folder.names(), std::set<std::string>{"plot.png"});
}

TEST(WholeFile, ANameOfTheLongestLengthWorks) {
  Folder folder;
  // With the usual limit of 255 bytes for a name, adding the temporary's 7 characters to these 250
  // would give 257 and fail. The temporary's name is therefore not built from the target's.
  const std::string name(250, 'p');
  WholeFile file;
  ASSERT_EQ(file.begin(folder / name), Fault::none);
  writeThrough(file, "x");
  ASSERT_EQ(file.commit(), Fault::none);
  EXPECT_EQ(folder.names(), std::set<std::string>{name});
}

// Every way of not finishing removes the temporary and leaves the name as it was.
TEST(WholeFile, AnUnfinishedFileLeavesNothing) {
  // removeUnfinishedFiles only unlinks the path and leaves the object as it was. The destructor at
  // the end of the loop body then unlinks a path already gone and gives the slot back.
  const std::function<void(WholeFile&)> ends[] = {
      [](WholeFile& file) { file.abandon(); },
      [](WholeFile&) { removeUnfinishedFiles(); },
  };
  for (const auto& end : ends) {
    Folder folder;
    put(folder / "plot.png", "earlier");
    WholeFile file;
    ASSERT_EQ(file.begin(folder / "plot.png"), Fault::none);
    writeThrough(file, "half a pic");
    end(file);
    EXPECT_EQ(folder.names(), std::set<std::string>{"plot.png"});
    EXPECT_EQ(get(folder / "plot.png"), "earlier");
  }
  // The third way is the destructor alone. No earlier file exists here, so the folder must end up
  // empty.
  Folder folder;
  {
    WholeFile file;
    ASSERT_EQ(file.begin(folder / "plot.png"), Fault::none);
    writeThrough(file, "half");
  }
  EXPECT_TRUE(folder.names().empty());
}

// A killed run leaves nothing of its file: SIGKILL gives no chance to clean up, so the
// temporary must have had no name, or the next begin in the folder removes it.
TEST(WholeFile, AKilledRunLeavesNothing) {
  Folder folder;
  put(folder / "plot.png", "earlier");
  const int ended = inChild([&] {
    WholeFile file;
    if (file.begin(folder / "plot.png") != Fault::none) return 1;
    writeThrough(file, "half a picture");
    ::raise(SIGKILL);
    return 2;
  });
  EXPECT_EQ(ended, 128 + SIGKILL);
  WholeFile next;
  ASSERT_EQ(next.begin(folder / "other.png"), Fault::none);
  next.abandon();
  EXPECT_EQ(folder.names(), std::set<std::string>{"plot.png"});
  EXPECT_EQ(get(folder / "plot.png"), "earlier");
}

// A temporary by name whose process is gone is removed by the next begin in its folder;
// one whose process runs, and any other name, stay.
TEST(WholeFile, TheNextRunRemovesTheTemporariesOfRunsThatAreGone) {
  Folder folder;
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string left = ".vibtmp." + std::to_string(gone) + ".abcDEF";
  const std::string running = ".vibtmp." + std::to_string(::getppid()) + ".abcDEF";
  const std::set<std::string> kept{running, ".vibtmp.notes", ".vibtmp.12.toolongname", "data.txt"};
  for (const std::string& name : kept) put(folder / name, "mine");
  put(folder / left, "half");
  WholeFile file;
  ASSERT_EQ(file.begin(folder / "plot.png"), Fault::none);
  file.abandon();
  EXPECT_EQ(folder.names(), kept);
}

// A link that leads nowhere yet: the file is made where it leads, whole, and the link stays.
TEST(WholeFile, ADanglingLinkLeadsTheWholeFileToItsTarget) {
  Folder folder;
  fs::create_directory(folder.path() / "sub");
  fs::create_symlink("sub/real.csv", folder / "link.csv");
  WholeFile file;
  ASSERT_EQ(file.begin(folder / "link.csv"), Fault::none);
  writeThrough(file, "half");
  EXPECT_FALSE(fs::exists(folder / "sub/real.csv"));
  writeThrough(file, " and the rest");
  ASSERT_EQ(file.commit(), Fault::none);
  EXPECT_TRUE(fs::is_symlink(folder / "link.csv"));
  EXPECT_EQ(get(folder / "sub/real.csv"), "half and the rest");
  EXPECT_EQ(folder.names(), (std::set<std::string>{"link.csv", "sub"}));
}

// A folder where nothing can be made, with a file in it that may be written: the file is
// written in place; nothing changes until its first byte, and a stop leaves what was written.
TEST(WholeFile, AFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
  Folder folder;
  ::chmod(folder.path().c_str(), 0777);
  fs::create_directory(folder.path() / "locked");
  put(folder / "locked/rows.csv", "an earlier, longer file");
  ::chmod((folder / "locked/rows.csv").c_str(), 0666);
  ::chmod((folder / "locked").c_str(), 0555);
  const std::string name = folder / "locked/rows.csv";
  const auto run = [&](const std::string& bytes, bool commit) {
    return inChild(
        [&] {
          WholeFile file;
          if (file.begin(name) != Fault::none) return 1;
          if (!bytes.empty()) writeThrough(file, bytes);
          if (commit) return file.commit() == Fault::none ? 0 : 2;
          removeUnfinishedFiles();  // as a stop does
          return 0;
        },
        true);
  };
  ASSERT_EQ(run("", false), 0);
  EXPECT_EQ(get(name), "an earlier, longer file");
  ASSERT_EQ(run("new", true), 0);
  EXPECT_EQ(get(name), "new");
  ASSERT_EQ(run("ha", false), 0);
  EXPECT_EQ(get(name), "ha");
  ::chmod((folder / "locked").c_str(), 0755);
}

// A file that the run has read is never replaced, by any name.
TEST(WholeFile, AFileTheRunReadIsRefused) {
  Folder folder;
  put(folder / "dan.txt", "input");
  fs::create_symlink("dan.txt", folder / "link.txt");
  EXPECT_EQ(inChild([&] {
              FileHandle input = kNoHandle;
              if (osOpenRead(folder / "dan.txt", input) != Fault::none) return 1;
              WholeFile file;
              return exitCode(file.begin(folder / "link.txt"));
            }),
            exitCode(Fault::badNumber));
  EXPECT_EQ(get(folder / "dan.txt"), "input");
  EXPECT_EQ(folder.names(), (std::set<std::string>{"dan.txt", "link.txt"}));
}

TEST(WholeFile, ReplacedFileKeepsItsPermissionsAndLinks) {
  Folder folder;
  put(folder / "real.png", "earlier");
  ::chmod((folder / "real.png").c_str(), 0640);
  fs::create_symlink("real.png", folder / "link.png");
  WholeFile file;
  // begin follows the link to real.png and commit renames over that file. Renaming over link.png
  // would replace the link itself and leave real.png with its old bytes.
  ASSERT_EQ(file.begin(folder / "link.png"), Fault::none);
  writeThrough(file, "new");
  ASSERT_EQ(file.commit(), Fault::none);
  EXPECT_TRUE(fs::is_symlink(folder / "link.png"));
  EXPECT_EQ(get(folder / "real.png"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((folder / "real.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// What is not a regular file takes the bytes itself and is never replaced.
// The null device is one of the folder's own, so that a fault cannot touch /dev/null.
TEST(WholeFile, ADeviceOrFifoIsWrittenDirectly) {
  Folder folder;
  struct stat st {};
  if (::mknod((folder / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
    WholeFile device;
    ASSERT_EQ(device.begin(folder / "null"), Fault::none);
    writeThrough(device, "gone");
    ASSERT_EQ(device.commit(), Fault::none);
    ASSERT_EQ(::stat((folder / "null").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ::unlink((folder / "null").c_str());
  }

  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  WholeFile fifo;
  ASSERT_EQ(fifo.begin(folder / "pipe"), Fault::none);
  const pid_t reader = ::fork();
  if (reader == 0) {
    const std::string got = get(folder / "pipe");
    ::_exit(got == "through the fifo" ? 0 : 1);
  }
  writeThrough(fifo, "through the fifo");
  ASSERT_EQ(fifo.commit(), Fault::none);
  int status = 0;
  ::waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(folder.names(), std::set<std::string>{"pipe"});
  ASSERT_EQ(::stat((folder / "pipe").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// One name that begin must refuse: arrange prepares the folder and returns the name, and fault is
// what begin must answer.
struct RefusedCase {
  const char* name;
  std::function<std::string(const Folder&)> arrange;  // gives the name to begin
  Fault fault;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class WholeFileRefused : public testing::TestWithParam<RefusedCase> {};

// Run as nobody when the tests run as root, whose rights the permission bits do not stop.
TEST_P(WholeFileRefused, LeavesTheFolderAsItWas) {
  Folder folder;
  ::chmod(folder.path().c_str(), 0777);
  const std::string name = GetParam().arrange(folder);
  const std::set<std::string> before = folder.names();
  const int code = inChild(
      [&] {
        WholeFile file;
        return exitCode(file.begin(name));
      },
      true);
  EXPECT_EQ(code, exitCode(GetParam().fault));
  EXPECT_EQ(folder.names(), before);
}

// A missing folder shows up only when the temporary is created there, while the 256-byte name
// already fails at stat, one byte over the usual limit of 255.
const RefusedCase kRefusedCases[] = {
    {"AFolder", [](const Folder& f) { return f / "."; }, Fault::accessDenied},
    {"AFolderThatIsNotThere", [](const Folder& f) { return f / "pictures/plot.png"; },
     Fault::pathNotFound},
    {"AReadOnlyFile",
     [](const Folder& f) {
       // The folder itself is writable, so a rename over this file would succeed. The refusal
       // comes from begin first opening the existing file for writing.
       put(f / "plot.png", "earlier");
       ::chmod((f / "plot.png").c_str(), 0444);
       return f / "plot.png";
     },
     Fault::accessDenied},
    {"AFolderWithoutWriteAccess",
     [](const Folder& f) {
       // Here the target does not exist, so the refusal comes from creating the temporary in a
       // folder with mode 0555.
       fs::create_directory(f / "locked");
       ::chmod((f / "locked").c_str(), 0555);
       return f / "locked/plot.png";
     },
     Fault::accessDenied},
    {"ANameTooLong", [](const Folder& f) { return f / std::string(256, 'p'); },
     Fault::pathNotFound},
};

INSTANTIATE_TEST_SUITE_P(Names, WholeFileRefused, testing::ValuesIn(kRefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace platform
