#include "numtext/textfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "numtext/decimal.h"
#include "numtext/plainwords.h"
#include "numtext/runstop.h"
#include "numtext/tokens.h"
#include "tests/support/program_run.h"

namespace numtext {
namespace {

// A refused token becomes the word "fault", so values and refusals fit in one table of strings.
// Six decimals are shown, so 1e-40 appears as 0.000000.
std::string shown(std::optional<Real6> v) {
  return v ? formatReal(*v, 0, 6) : std::string("fault");
}
std::string shown(std::optional<std::int32_t> v) {
  return v ? std::to_string(*v) : std::string("fault");
}

TEST(NumberTokens, TableOfTokens) {
  struct Case {
    const char* token;
    const char* asReal;
    const char* asInteger;
  };
  const Case cases[] = {
      {"+5", "5.000000", "5"},
      {"5.", "5.000000", "fault"},
      {".5", "0.500000", "fault"},
      {".", "0.000000", "fault"},
      {"-.", "0.000000", "fault"},
      {"1e-40", "0.000000", "fault"},
      {"1e$10", "10000000000000000.000000", "fault"},
      {"1E-5", "0.000010", "fault"},
      {"1e+2", "100.000000", "fault"},
      {"-", "fault", "fault"},
      {"+", "fault", "fault"},
      {"$", "fault", "fault"},
      {"e5", "fault", "fault"},
      {"1e", "fault", "fault"},
      {"1.2.3", "fault", "fault"},
      {"12a", "fault", "fault"},
      {"1,5", "fault", "fault"},
      {"1.5,2.5", "fault", "fault"},
      {"$1F", "fault", "31"},
      {"-$1F", "fault", "-31"},
      {"$FFFFFFFF", "fault", "-1"},
      {"$100000000", "fault", "fault"},
      {"1e39", "fault", "fault"},
      {"2e38", "fault", "fault"},
      {"1e64", "fault", "fault"},
      {"1e63", "fault", "fault"},
      {"1e-63", "0.000000", "fault"},
      {"2147483647", "2147483647.000000", "2147483647"},
      {"2147483648", "2147483648.000000", "fault"},
      {"-2147483648", "-2147483648.000000", "-2147483648"},
      {"-2147483649", "-2147483649.000000", "fault"},
      {"70000", "70000.000000", "70000"},
      {"5.0", "5.000000", "fault"},
      {"1e2", "100.000000", "fault"},
      {"0000000000000000000000000000000000000001", "1.000000", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(convertRealToken(c.token)), c.asReal) << c.token;
    EXPECT_EQ(shown(convertIntegerToken(c.token)), c.asInteger) << c.token;
  }
  // The conversion itself gives 32 bits; narrowing to 16 keeps 70000 - 65536 = 4464.
  EXPECT_EQ(static_cast<std::int16_t>(*convertIntegerToken("70000")), 4464);
}

TEST(NumberTokens, ShortTokensReadAsTheNearestReal) {
  // At most 12 significant digits with n in -17..17: the nearest Real6.
  EXPECT_EQ(*convertRealToken("9.8"), 9.8_r);
  EXPECT_EQ(convertRealToken("9.8")->toBytes(),
            (std::array<std::uint8_t, 6>{0x84, 0xCD, 0xCC, 0xCC, 0xCC, 0x1C}));
  // Many digits after the point divide by 10^36 first.
  EXPECT_EQ(shown(convertRealToken("0.0000000000000000000000000000000000000001e40")), "1.000000");
}

// Reading through a disk file.
class TextFileTest : public ::testing::Test {
 protected:
  // The pending fault is global and outlives a test; one left over would make openWith do nothing.
  void SetUp() override { pendingIoFault = platform::Fault::none; }
  // closeFile returns at once while a fault is pending, so the fault is cleared first or the
  // handle would stay open. It is cleared again because closing can record one of its own.
  void TearDown() override {
    if (file.mode != FileMode::closed) {
      pendingIoFault = platform::Fault::none;
      closeFile(file);
    }
    pendingIoFault = platform::Fault::none;
  }
  // The bytes go to disk unchanged, so each test chooses its own line ends. A failed ASSERT here
  // leaves only this helper, and the calling test goes on.
  void openWith(const std::string& bytes) {
    dir.write("in.txt", bytes);
    openRead(file, (dir / "in.txt").string());
    ASSERT_EQ(exitCode(pendingIoFault), 0);
  }
  testsupport::ScratchDir dir;
  TextFile file;
};

TEST_F(TextFileTest, TokensAcrossLinesAndBufferFills) {
  // The third token straddles the first 128-byte fill.
  std::string bytes = "1\r\n\r\n  2\t";
  // The text so far is 9 characters, so 117 spaces bring it to 126: "34" takes the last two bytes
  // of the first fill and "5" opens the second.
  bytes += std::string(126 - bytes.size(), ' ') + "345 6\r\n";
  openWith(bytes);
  EXPECT_EQ(readInteger(file), 1);
  EXPECT_EQ(readInteger(file), 2);
  EXPECT_EQ(readInteger(file), 345);
  EXPECT_EQ(readReal(file), 6_r);
  EXPECT_EQ(readReal(file), Real6());  // end of the file: 0, no fault
  EXPECT_EQ(readInteger(file), 0);
  EXPECT_EQ(exitCode(pendingIoFault), 0);
}

TEST_F(TextFileTest, ATrailKeepsTheTokensCountLastTokenAndItsLine) {
  // Line ends CR LF, LF, CR, a CR LF split by the first 128-byte fill, and blank lines.
  std::string bytes = "1\r\n2\n\n3\r4";
  bytes += std::string(127 - bytes.size(), ' ') + "\r\n5 66\r\n\r\n";
  struct Step {
    std::int32_t tokens, line;
    const char* last;
  };
  const Step steps[] = {{1, 1, "1"}, {2, 2, "2"},  {3, 4, "3"}, {4, 5, "4"},
                        {5, 6, "5"}, {6, 6, "66"}, {6, 6, "66"}};  // the last read: the end
  openWith(bytes);
  TokenTrail trail;
  file.trail = &trail;
  for (const Step& step : steps) {
    readInteger(file);
    EXPECT_EQ(trail.tokens, step.tokens);
    EXPECT_EQ(trail.lastLine, step.line) << step.last;
    EXPECT_EQ(trail.last, step.last);
  }
  file.trail = nullptr;
  EXPECT_EQ(exitCode(pendingIoFault), 0);
}

TEST_F(TextFileTest, TokenLimits) {
  const std::string real64 = std::string(61, '0') + "1.5";  // 64 characters
  const std::string int32 = std::string(31, '0') + "7";     // 32 characters
  // A token also ends at its length limit, with no blank needed: 61 + 3 characters fill the limit
  // of 64 for a real, 31 + 1 the limit of 32 for an integer.
  openWith(real64 + "5 " + int32 + "8\r\n");
  EXPECT_EQ(readReal(file), 1.5_r);
  EXPECT_EQ(readInteger(file), 5);  // the 65th character begins the next token
  EXPECT_EQ(readInteger(file), 7);
  EXPECT_EQ(readInteger(file), 8);
  EXPECT_EQ(exitCode(pendingIoFault), 0);
}

TEST_F(TextFileTest, CtrlZEndsTheText) {
  // Ctrl-Z is looked at but never passed over, so each later read meets it again, and skipLine
  // stops before it without reaching the 4. The space after \x1a is needed: a hex escape would
  // take the 3 as another digit.
  openWith("1 2\x1a 3\r\n4\r\n");
  EXPECT_EQ(readInteger(file), 1);
  EXPECT_EQ(readInteger(file), 2);
  EXPECT_EQ(readInteger(file), 0);
  skipLine(file);
  EXPECT_EQ(readInteger(file), 0);
  EXPECT_EQ(exitCode(pendingIoFault), 0);
}

// The values of a file of one value a line, as a warning counts them on the reading's own
// channel: each line with a token once, whatever its line end; blank lines and blanks not;
// nothing after a Ctrl-Z; a line or a CR LF across a 128-byte fill of the reading or a
// 4 KiB block of the counting. The same count however far the reading has gone.
TEST_F(TextFileTest, TokenLineCountTakesTheLinesAsTheReadingDoes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::int32_t lines;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"CR LF, LF and CR ends", "1\r\n2\n3\r4", 4},
      {"two tokens on a line", "1 2\r\n3\t4\r\n", 2},
      {"blank lines and blanks", "\r\n  \t\r\n5\r\n\r\n", 1},
      {"a Ctrl-Z ends it", "1\r\n2\x1a\r\n3\r\n", 2},
      {"a Ctrl-Z after a token", "1\r\n2 \x1a 3\r\n4\r\n", 2},
      {"a Ctrl-Z at the start",
       "\x1a"
       "1\r\n",
       0},
      {"a line across a fill", std::string(127, ' ') + "12\r\n3\r\n", 2},
      {"a CR LF across a fill", "1" + std::string(126, ' ') + "\r\n2\r\n3", 3},
      {"a line across a 4 KiB block", std::string(4095, ' ') + "12\r\n3", 2},
      {"a CR LF across a 4 KiB block", std::string(4094, ' ') + "1\r\n2", 2},
      {"a line across a 4 KiB block after a fill", "1\r\n" + std::string(4220, ' ') + "12\r\n3", 3},
  };
  for (const Case& c : cases) {
    for (const int read : {0, 1, 2, c.lines + 1}) {
      openWith(c.bytes);
      TokenTrail trail;
      file.trail = &trail;
      for (int i = 0; i < read; ++i) {
        readReal(file);
        skipLine(file);
      }
      EXPECT_EQ(tokenLineCount(file), c.lines) << c.what << ", after " << read << " values";
      EXPECT_EQ(readReal(file), Real6()) << "the channel is left at the end";
      EXPECT_EQ(exitCode(pendingIoFault), 0);
      closeFile(file);
    }
  }
}

// The reading may stand anywhere: in the middle of a line it has taken a token of, or on a
// line its second number came from.
TEST_F(TextFileTest, TokenLineCountGoesOnFromWhereTheReadingStands) {
  openWith("1 2 3\r\n4\r\n");
  TokenTrail trail;
  file.trail = &trail;
  readReal(file);
  EXPECT_EQ(tokenLineCount(file), 2) << "the rest of line 1 is not a line of its own";

  openWith("1.5\r\n7 8\r\n\r\n2.5 9\r\n3.5\r\n");
  file.trail = &trail;
  trail = TokenTrail();
  readReal(file);
  readInteger(file);  // from line 2
  skipLine(file);
  readReal(file);
  readInteger(file);
  EXPECT_EQ(trail.tokenLines, 3);
  EXPECT_EQ(tokenLineCount(file), 4);
  EXPECT_EQ(exitCode(pendingIoFault), 0);
}

// A count that needs no more than the reading took leaves the channel as it was; one that
// needs more stops where it has enough.
TEST_F(TextFileTest, TokenLineCountStopsAtEnough) {
  openWith("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
  TokenTrail trail;
  file.trail = &trail;
  for (int i = 0; i < 3; ++i) {
    readReal(file);
    skipLine(file);
  }
  EXPECT_EQ(tokenLineCount(file, 3), 3);
  EXPECT_EQ(readReal(file), 4_r) << "the channel untouched";
  skipLine(file);
  EXPECT_EQ(tokenLineCount(file, 5), 5);
  EXPECT_EQ(exitCode(pendingIoFault), 0);
}

// The count is unknown, and no fault recorded, when the channel fails to read on, and
// without a trail, or while a fault is pending.
TEST_F(TextFileTest, TokenLineCountUnknownRecordsNoFault) {
  openWith("1\r\n" + std::string(200, ' ') + "2\r\n");
  TokenTrail trail;
  file.trail = &trail;
  readReal(file);
  skipLine(file);
  EXPECT_EQ(tokenLineCount(file, 1), 1) << "known without reading";
  // The handle now refuses every read (write only), as a failing disk would.
  const int writeOnly = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writeOnly, 0);
  ASSERT_GE(::dup2(writeOnly, file.handle), 0);
  ::close(writeOnly);
  EXPECT_EQ(tokenLineCount(file), std::nullopt);
  EXPECT_EQ(exitCode(pendingIoFault), 0);

  openWith("1\r\n");
  EXPECT_EQ(tokenLineCount(file), std::nullopt) << "no trail";
  file.trail = &trail;
  pendingIoFault = platform::Fault::badNumber;
  EXPECT_EQ(tokenLineCount(file), std::nullopt) << "a fault pending";
  EXPECT_EQ(pendingIoFault, platform::Fault::badNumber);
}

TEST_F(TextFileTest, SkipLineEndsAtCrLfCrOrLf) {
  // After the lone CR the next character is 4, not LF, so it stays for the next read. The last
  // skipLine meets the end of the file, which is no fault.
  openWith("1 a b\r\n2 x\n3 y\r4 z\r\n\r\n5");
  int got[5];
  for (int& v : got) {
    v = readInteger(file);
    skipLine(file);
  }
  EXPECT_EQ(got[0], 1);
  EXPECT_EQ(got[1], 2);
  EXPECT_EQ(got[2], 3);
  EXPECT_EQ(got[3], 4);
  EXPECT_EQ(got[4], 5);  // the empty line is passed over by the token rule
  EXPECT_EQ(exitCode(pendingIoFault), 0);
}

TEST_F(TextFileTest, ReadLineGivesEachLineWithoutItsEnd) {
  // Lines of every ending, an empty one, a last one without an end, then nothing more.
  openWith("  t  y\r\n1.000-2.000\n\r\nlast");
  std::string line;
  const char* expected[] = {"  t  y", "1.000-2.000", "", "last"};
  for (const char* text : expected) {
    ASSERT_TRUE(readLine(file, line));
    EXPECT_EQ(line, text);
  }
  // An empty line returns true with empty text; only the end of the text returns false, so the
  // result and not the string tells them apart.
  EXPECT_FALSE(readLine(file, line));
  EXPECT_EQ(line, "");
  EXPECT_EQ(exitCode(pendingIoFault), 0);
}

TEST_F(TextFileTest, ReadLineStopsAtCtrlZ) {
  openWith("a b\x1a c\r\nd\r\n");
  std::string line;
  // The Ctrl-Z ends this line without a CR or LF. It stays unread, so the next call finds it first
  // and returns false.
  ASSERT_TRUE(readLine(file, line));
  EXPECT_EQ(line, "a b");
  EXPECT_FALSE(readLine(file, line));
}

TEST_F(TextFileTest, LfOnlyFileReadsLineByLine) {
  openWith("0.5 7 words\n0.25 -3\n");
  EXPECT_EQ(readReal(file), 0.5_r);
  EXPECT_EQ(readInteger(file), 7);
  skipLine(file);
  EXPECT_EQ(readReal(file), 0.25_r);
  EXPECT_EQ(readInteger(file), -3);
  skipLine(file);
  EXPECT_EQ(readReal(file), Real6());
}

TEST_F(TextFileTest, AfterAFaultTheStatementDoesNothing) {
  openWith("1,5 2 3\r\n4\r\n");
  EXPECT_EQ(readReal(file), Real6());
  EXPECT_EQ(exitCode(pendingIoFault), 106);
  EXPECT_EQ(readReal(file), Real6());  // nothing is read while the fault is pending
  skipLine(file);
  pendingIoFault = platform::Fault::none;
  // The bad token "1,5" was consumed whole before it was refused, so reading resumes at 2. Had
  // skipLine moved during the fault, this would be 4.
  EXPECT_EQ(readInteger(file), 2);
}

TEST_F(TextFileTest, OperationsOnChannelsInTheWrongMode) {
  TextFile closed;
  closeFile(closed);
  EXPECT_EQ(exitCode(pendingIoFault), 103);
  pendingIoFault = platform::Fault::none;
  EXPECT_EQ(readInteger(closed), 0);
  EXPECT_EQ(exitCode(pendingIoFault), 104);
  pendingIoFault = platform::Fault::none;
  writeText(closed, "x");
  EXPECT_EQ(exitCode(pendingIoFault), 105);
  pendingIoFault = platform::Fault::none;
  openWith("1\r\n");
  writeText(file, "x");
  EXPECT_EQ(exitCode(pendingIoFault), 105);
}

TEST_F(TextFileTest, OpenFaultsCarryTheSystemCodes) {
  TextFile f;
  openRead(f, (dir / "missing.txt").string());
  EXPECT_EQ(exitCode(pendingIoFault), 2);
  // The channel is marked open only once the system call has succeeded.
  EXPECT_EQ(f.mode, FileMode::closed);
  pendingIoFault = platform::Fault::none;
  openRead(f, (dir / "no" / "such.txt").string());
  EXPECT_EQ(exitCode(pendingIoFault), 3);
  pendingIoFault = platform::Fault::none;
  {  // a plain name in a current folder that was removed under the run
    // The current folder belongs to the whole process, so it is put back right after the open,
    // before the result is checked.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directory(dir / "gone");
    std::filesystem::current_path(dir / "gone");
    std::filesystem::remove(dir / "gone");
    openRead(f, "such.txt");
    std::filesystem::current_path(before);
    EXPECT_EQ(exitCode(pendingIoFault), 3);
    pendingIoFault = platform::Fault::none;
  }
  openWrite(f, dir.path().string());
  EXPECT_EQ(exitCode(pendingIoFault), 5);
  pendingIoFault = platform::Fault::none;
  openRead(f, dir.path().string());
  EXPECT_EQ(exitCode(pendingIoFault), 5);
  pendingIoFault = platform::Fault::none;
  // This Linux device can be opened but refuses written data. The "x" only enters the buffer, so
  // the fault appears when closeFile passes it on.
  openWrite(f, "/dev/full");
  EXPECT_EQ(exitCode(pendingIoFault), 0);
  writeText(f, "x");
  closeFile(f);
  EXPECT_EQ(exitCode(pendingIoFault), 101);
}

TEST_F(TextFileTest, WrittenFieldsAndLineEnds) {
  TextFile out;
  openWrite(out, (dir / "out.txt").string());
  writeText(out, "ab", 4);
  writeChar(out, 'c', 2);
  writeInteger(out, -31);
  writeInteger(out, 7, 3);
  writeReal(out, -2.5_r, 6, 1);
  writeLineEnd(out);
  // The buffer already holds 20 bytes, so these 200 cross its end: 108 fill it to 128 and the
  // other 92 follow after it is passed on.
  writeText(out, std::string(200, 'x'));
  closeFile(out);
  EXPECT_EQ(exitCode(pendingIoFault), 0);
  EXPECT_EQ(*dir.read("out.txt"), "  ab c-31  7  -2.5\r\n" + std::string(200, 'x'));
}

TEST_F(TextFileTest, SixteenFilesOpenForWritingAtOnceAndNoMore) {
  // While a file is open for writing its TextFile is known by address, so these objects must not
  // move; a fixed array keeps them in place.
  std::array<TextFile, 17> outs;
  for (int k = 0; k < 16; ++k) openWrite(outs[k], (dir / ("out" + std::to_string(k))).string());
  EXPECT_EQ(exitCode(pendingIoFault), 0);
  openWrite(outs[16], (dir / "out16").string());
  EXPECT_EQ(exitCode(pendingIoFault), 4);
  EXPECT_EQ(outs[16].mode, FileMode::closed);
  EXPECT_FALSE(dir.exists("out16"));  // refused before it was created
  pendingIoFault = platform::Fault::none;
  closeFile(outs[0]);
  openWrite(outs[16], (dir / "out16").string());  // a place is free again
  EXPECT_EQ(exitCode(pendingIoFault), 0);
  // Starts at 1 because outs[0] is closed already: closing it again would record fault 103, and
  // the closes after it would then do nothing.
  for (int k = 1; k < 17; ++k) closeFile(outs[k]);
  EXPECT_EQ(exitCode(pendingIoFault), 0);
}

TEST_F(TextFileTest, OpeningAnOpenFileClosesItFirst) {
  TextFile out;
  openWrite(out, (dir / "a.txt").string());
  writeText(out, "first");
  // Opening releases the channel's earlier file first, which passes the buffered "first" on to
  // a.txt before the channel is reset for b.txt.
  openWrite(out, (dir / "b.txt").string());
  writeText(out, "second");
  closeFile(out);
  EXPECT_EQ(*dir.read("a.txt"), "first");
  EXPECT_EQ(*dir.read("b.txt"), "second");
}

}  // namespace
}  // namespace numtext
