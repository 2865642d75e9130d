/*
 * Checks WholeFile against real files: begin chooses where the bytes go, the test writes them by
 * name to path(), and commit moves them to the wanted name while abandon drops them. The tests
 * work in a Folder of their own, where listing the names shows a temporary left behind. The fifo's
 * reader and the refused cases run in forked children that report through their exit status. They
 * leave by _exit, so no destructor in the child removes the folder the parent still uses.
 */
#include "platform/wholefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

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

// Writes `bytes` into what path() names, by its name, as a library would.
void writeThrough(const WholeFile& file, const std::string& bytes) {
  // A fatal assertion returns only from this helper; the calling test goes on.
  ASSERT_FALSE(file.path().empty());
  put(file.path(), bytes);
}

TEST(WholeFile, TakesTheNameOnlyWhenCommitted) {
  Folder folder;
  put(folder / "plot.png", "earlier");
  WholeFile file;
  ASSERT_EQ(file.begin(folder / "plot.png"), Fault::none);
  writeThrough(file, "new picture");
  // The temporary stands beside the name, short and hidden; the name keeps what it held.
  EXPECT_EQ(fs::path(file.path()).parent_path(), folder.path());
  // One dot and six characters make 7, whatever the length of the target's name.
  EXPECT_EQ(fs::path(file.path()).filename().string().size(), 7u);
  EXPECT_EQ(fs::path(file.path()).filename().string()[0], '.');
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
  // Making a device node needs privileges, so without them this half is skipped and only the fifo
  // is tested.
  if (::mknod((folder / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
    WholeFile device;
    ASSERT_EQ(device.begin(folder / "null"), Fault::none);
    EXPECT_EQ(device.path(), folder / "null");
    writeThrough(device, "gone");
    ASSERT_EQ(device.commit(), Fault::none);
    ASSERT_EQ(::stat((folder / "null").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ::unlink((folder / "null").c_str());
  }

  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  WholeFile fifo;
  ASSERT_EQ(fifo.begin(folder / "pipe"), Fault::none);
  EXPECT_EQ(fifo.path(), folder / "pipe");
  // Opening a fifo for writing waits until a reader opens it, so the reader must be a separate
  // process started before writeThrough. It reads until the writer closes its end, then compares
  // the whole text.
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
  // Taken after arrange, so the files it made count as already there.
  const std::set<std::string> before = folder.names();
  const pid_t child = ::fork();
  if (child == 0) {
    // The group is changed first, because after setuid the process no longer has the right to
    // change it. Exit status 98 matches no expected fault, so failing to drop the rights fails the
    // case.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(98);
    WholeFile file;
    ::_exit(exitCode(file.begin(name)));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), exitCode(GetParam().fault));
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
