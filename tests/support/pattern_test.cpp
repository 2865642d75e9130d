// The tests' regular expressions: a check through Pattern fails where the text does not
// match, and hands back the groups it found.
#include "tests/support/pattern.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using testsupport::Pattern;

struct MatchCase {
  const char* name;
  const char* pattern;
  const char* text;
  // A whole match is also a found one, so true here needs true in found.
  bool whole;  // matchesWhole
  bool found;  // foundIn
};
// GoogleTest finds this by argument-dependent lookup and shows the case's name in a failure
// instead of the struct's bytes.
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

// The cases separate the two kinds of match: "n = 116" lies inside a longer line, so it is found
// but is not the whole. The second case lacks the CR LF its pattern demands, so both fail. In the
// last, $ must not match before the CR LF in mid-text.
const MatchCase kMatchCases[] = {
    {"whole line", "Runtime error ([0-9]{3}) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n",
     "Runtime error 106 at 0001:00A2.\r\n", true, true},
    {"line without its end", "Runtime error [0-9]{3} at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n",
     "Runtime error 106 at 0001:00A2.", false, false},
    {"part of the text", "n = ([0-9]+)", "stable from n = 116\r\n", false, true},
    {"absent", "n = ([0-9]+)", "stable at no n", false, false},
    {"end of the text only", "t\\^3$", "t^3\r\nmore", false, false},
};

class PatternMatch : public testing::TestWithParam<MatchCase> {};

TEST_P(PatternMatch, MatchesAsTheGrammarSays) {
  const MatchCase& c = GetParam();
  const Pattern pattern(c.pattern);
  EXPECT_EQ(pattern.matchesWhole(c.text), c.whole);
  // The form that returns groups must agree with the yes-or-no form on every case.
  EXPECT_EQ(pattern.wholeMatch(c.text).has_value(), c.whole);
  EXPECT_EQ(pattern.foundIn(c.text), c.found);
  EXPECT_EQ(pattern.firstMatch(c.text).has_value(), c.found);
}

// GoogleTest allows no spaces in a test name, so "whole line" becomes "whole_line"; the names must
// also stay distinct.
INSTANTIATE_TEST_SUITE_P(Cases, PatternMatch, testing::ValuesIn(kMatchCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) {
    if (ch == ' ') ch = '_';
  }
  return name;
});

TEST(Pattern, HandsBackTheGroupsFindsEveryMatchAndReplaces) {
  const auto line = Pattern("Runtime error ([0-9]{3}) at ([0-9A-F]{4}:[0-9A-F]{4})\\.")
                        .wholeMatch("Runtime error 101 at 0003:001F.");
  ASSERT_TRUE(line);
  EXPECT_EQ(*line,
            (std::vector<std::string>{"Runtime error 101 at 0003:001F.", "101", "0003:001F"}));
  // 12.5 is passed over because the pattern wants exactly three decimals.
  EXPECT_EQ(Pattern("-?[0-9]+\\.[0-9]{3}").allMatches("  0.000   -1.250  12.5  3.141"),
            (std::vector<std::string>{"0.000", "-1.250", "3.141"}));
  EXPECT_EQ(Pattern(" at [0-9A-F]{4}:[0-9A-F]{4}\\.")
                .replaceAll("a at 0001:0002. b at 0001:0003.", " at LOC."),
            "a at LOC. b at LOC.");
  // Only $ is special in a replacement, so the backslash is kept and 0.5 becomes 0\.5.
  EXPECT_EQ(Pattern("\\.").replaceAll("0.5", "\\."), "0\\.5");
}

}  // namespace
