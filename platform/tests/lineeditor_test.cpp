#include "platform/lineeditor.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Feeds `keys` to a line as typed at a terminal; returns the line and the echo.
struct Typed {
  std::string line;
  std::string echo;
  bool ended = false;
};

Typed type(std::string_view keys, int width = 80, unsigned char lineEnd = kEnterKey) {
  Typed typed;
  ScreenCursor cursor;
  for (const char ch : keys) {
    const auto key = static_cast<unsigned char>(ch);
    const KeyEffect effect = applyKey(typed.line, key, lineEnd);
    typed.echo += echoText(effect, key, cursor, width);
    if (effect == KeyEffect::ended) {
      typed.ended = true;
      break;
    }
  }
  return typed;
}

TEST(LineEditor, KeysAtATerminal) {
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
    std::string echo;
  };
  const Case cases[] = {
      {"echo and Enter", "12\r", "12", "12\r\n"},
      {"backspace erases the last", "13\b2\r", "12", "13\b \b2\r\n"},
      {"delete key as backspace",
       "13\x7f"
       "2\r",
       "12", "13\b \b2\r\n"},
      {"backspace on an empty line",
       "\b\x7f"
       "5\r",
       "5", "5\r\n"},
      {"control codes ignored",
       "\x1a"
       "3\t\x1b\n4\x03\r",
       "34", "34\r\n"},
      {"empty line", "\r", "", "\r\n"},
      {"high bytes are characters", "\xe9\r", "\xe9", "\xe9\r\n"},
  };
  for (const Case& c : cases) {
    const Typed typed = type(c.keys);
    EXPECT_TRUE(typed.ended) << c.name;
    EXPECT_EQ(typed.line, c.line) << c.name;
    EXPECT_EQ(typed.echo, c.echo) << c.name;
  }
}

TEST(LineEditor, KeepsAtMost126CharactersAndEchoesOnlyThose) {
  const std::string long_keys = std::string(125, '1') + "234\r";
  const Typed typed = type(long_keys, 200);
  EXPECT_EQ(typed.line, std::string(125, '1') + "2");
  EXPECT_EQ(typed.echo, std::string(125, '1') + "2\r\n");

  // After an erase at the limit there is room for one more.
  const Typed again = type(std::string(126, 'a') + "b\bcd\r", 200);
  EXPECT_EQ(again.line, std::string(125, 'a') + "c");
}

TEST(LineEditor, AStreamEndsItsLineAtLineFeedAndDropsCarriageReturns) {
  EXPECT_EQ(type("3 5\r\n", 80, kStreamLineEnd).line, "3 5");
  EXPECT_EQ(type("\r7\r\r\n", 80, kStreamLineEnd).line, "7");
  EXPECT_TRUE(type("\n", 80, kStreamLineEnd).ended);
}

// On a screen 10 wide: the tenth character leaves the cursor in the last column with the
// wrap pending, the eleventh starts the next row.
TEST(LineEditor, ErasesAcrossTheRightEdge) {
  const std::string toLast = "\x1b[10G";
  struct Case {
    const char* name;
    std::string keys;
    std::string erase;  // the echo of the last key
  };
  const Case cases[] = {
      {"inside a row", "123\b", "\b \b"},
      {"in the last column, wrap pending", "1234567890\b", toLast + " " + toLast},
      {"the first of the next row", "12345678901\b", "\b \b"},
      {"back into the row above", "12345678901\b\b", "\x1b[A" + toLast + " " + toLast},
  };
  for (const Case& c : cases) {
    ScreenCursor cursor;
    std::string line;
    std::string echo;
    for (const char ch : c.keys) {
      const auto key = static_cast<unsigned char>(ch);
      echo = echoText(applyKey(line, key, kEnterKey), key, cursor, 10);
    }
    EXPECT_EQ(echo, c.erase) << c.name;
  }

  // After erasing back into the row above, the next character goes to its last column.
  ScreenCursor cursor;
  std::string line;
  for (const char ch : std::string("12345678901\b\bx")) {
    const auto key = static_cast<unsigned char>(ch);
    echoText(applyKey(line, key, kEnterKey), key, cursor, 10);
  }
  EXPECT_EQ(cursor.column, 9);
  EXPECT_TRUE(cursor.pendingWrap);
  EXPECT_EQ(line, "123456789x");
}

TEST(LineEditor, FollowsTheCursorThroughScreenText) {
  ScreenCursor cursor;
  followCursor(cursor, "Vvedite\r\n", 10);
  EXPECT_EQ(cursor.column, 0);
  followCursor(cursor, "abc", 10);
  EXPECT_EQ(cursor.column, 3);
  followCursor(cursor, "defghij", 10);
  EXPECT_TRUE(cursor.pendingWrap);
  followCursor(cursor, "k", 10);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_FALSE(cursor.pendingWrap);
}

}  // namespace
}  // namespace platform
