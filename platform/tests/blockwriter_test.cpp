#include "platform/blockwriter.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBlock = 128;

class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "blocks-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path_); }
  std::string file() const { return (path_ / "out.txt").string(); }

 private:
  fs::path path_;
};

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The text of block k: 128 bytes that tell it from every other block.
std::string block(int k) {
  std::string text = std::to_string(k) + ":";
  text.resize(kBlock - 2, static_cast<char>('a' + k % 26));
  return text + "\r\n";
}

struct Written {
  std::string expected;
  Fault firstFault = Fault::none;
  int faultAt = -1;  // the block that met it
};

// Passes `blocks` blocks to a fresh file, then ends it with `last`.
Written writeBlocks(const std::string& path, int blocks, const std::string& last) {
  Written written;
  const int place = takeBlockPlace();
  EXPECT_GE(place, 0);
  FileHandle handle = kNoHandle;
  EXPECT_EQ(osCreate(path, handle), Fault::none);
  startBlocks(place, handle);
  for (int k = 0; k < blocks; ++k) {
    const std::string text = block(k);
    const Fault fault =
        passBlock(place, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (fault != Fault::none && written.firstFault == Fault::none) {
      written.firstFault = fault;
      written.faultAt = k;
    }
    written.expected += text;
  }
  const Fault ended =
      endBlocks(place, reinterpret_cast<const std::uint8_t*>(last.data()), last.size());
  if (written.firstFault == Fault::none) written.firstFault = ended;
  written.expected += last;
  osClose(handle);
  return written;
}

// Across several reservations: every byte once, in order, and no space held beyond them.
TEST(BlockWriter, WritesEachByteOnceAndGivesTheReserveBack) {
  for (const int blocks : {0, 1, 511, 512, 513, 2000}) {
    SCOPED_TRACE(blocks);
    Scratch scratch;
    const Written written = writeBlocks(scratch.file(), blocks, "the last statement\r\n");
    EXPECT_EQ(written.firstFault, Fault::none);
    EXPECT_EQ(contents(scratch.file()), written.expected);
    struct stat st {};
    ASSERT_EQ(::stat(scratch.file().c_str(), &st), 0);
    const auto allocated = static_cast<std::uint64_t>(st.st_blocks) * 512;
    EXPECT_LT(allocated, (written.expected.size() + 4095) / 4096 * 4096 + 16 * 1024);
  }
}

// Under a file size limit the reservation ends at the limit, and the block beyond it is
// a full disk, met by the block that crosses it.
TEST(BlockWriter, AFileSizeLimitIsAFullDiskAtTheBlockThatMeetsIt) {
  Scratch scratch;
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Written written = writeBlocks(scratch.file(), 20, "");
    const bool right = written.firstFault == Fault::diskFull && written.faultAt == 7 &&
                       contents(scratch.file()) == written.expected.substr(0, 1000);
    ::_exit(right ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(BlockWriter, OneFileTooManyIsRefusedBeforeItIsMade) {
  int places[kMaxBlockFiles];
  for (int& place : places) {
    place = takeBlockPlace();
    ASSERT_GE(place, 0);
  }
  EXPECT_EQ(takeBlockPlace(), -1);
  for (const int place : places) startBlocks(place, kNoHandle);  // given back unused
  const int again = takeBlockPlace();
  EXPECT_GE(again, 0);
  startBlocks(again, kNoHandle);
}

// Blocks held in the reserve go out once the first of them has waited 50 ms, at the next
// block: a run killed outright loses no more than that.
TEST(BlockWriter, HeldBlocksGoOutAfter50Milliseconds) {
  Scratch scratch;
  const int place = takeBlockPlace();
  ASSERT_GE(place, 0);
  FileHandle handle = kNoHandle;
  ASSERT_EQ(osCreate(scratch.file(), handle), Fault::none);
  startBlocks(place, handle);
  const auto pass = [&](int k) {
    const std::string text = block(k);
    ASSERT_EQ(passBlock(place, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
              Fault::none);
  };
  pass(0);
  pass(1);
  std::string expected = block(0) + block(1);
  if (contents(scratch.file()).empty()) {  // held: this file system reserves space
    ::usleep(70 * 1000);
    pass(2);
    EXPECT_EQ(contents(scratch.file()), expected);  // the two before it, not the third
    expected += block(2);
  }
  EXPECT_EQ(endBlocks(place), Fault::none);
  EXPECT_EQ(contents(scratch.file()), expected);
  osClose(handle);
}

}  // namespace
}  // namespace platform
