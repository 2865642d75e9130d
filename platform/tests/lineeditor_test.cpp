#include "platform/lineeditor.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

// Feeds `keys` to a line as typed at a terminal, the whole key string arriving at once
// (each '|' in it stands for a pause: no byte for the key reader's wait); returns the
// line and the echo.
struct Typed {
  std::string line;
  std::string echo;
  bool ended = false;
};

Typed type(std::string_view keys, int width = 80) {
  Typed typed;
  KeyReader reader;
  ScreenCursor cursor;
  for (const char ch : keys) {
    if (ch == '|') {
      keyPause(reader);
      continue;
    }
    const Edit edit = applyKey(typed.line, readKeyByte(reader, static_cast<unsigned char>(ch)));
    typed.echo += echoText(edit, cursor, width);
    if (edit.effect == KeyEffect::ended) {
      typed.ended = true;
      break;
    }
  }
  return typed;
}

// Feeds `bytes` to a line as read from a plain stream.
std::string streamLine(std::string_view bytes) {
  std::string line;
  for (const char ch : bytes) {
    if (applyStreamByte(line, static_cast<unsigned char>(ch), kStreamLineEnd) == KeyEffect::ended) {
      break;
    }
  }
  return line;
}

struct KeyCase {
  const char* name;
  std::string keys;
  std::string line;
  std::string echo;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeysAtATerminal : public testing::TestWithParam<KeyCase> {};

TEST_P(KeysAtATerminal, GiveTheLineAndShowExactlyIt) {
  const KeyCase& c = GetParam();
  const Typed typed = type(c.keys);
  EXPECT_TRUE(typed.ended);
  EXPECT_EQ(typed.line, c.line);
  EXPECT_EQ(typed.echo, c.echo);
}

const KeyCase kPlainKeys[] = {
    {"EchoAndEnter", "12\r", "12", "12\r\n"},
    {"BackspaceErasesTheLast", "13\b2\r", "12", "13\b \b2\r\n"},
    {"DeleteKeyAsBackspace",
     "13\x7f"
     "2\r",
     "12", "13\b \b2\r\n"},
    {"BackspaceOnAnEmptyLine",
     "\b\x7f"
     "5\r",
     "5", "5\r\n"},
    {"ControlCodesIgnored",
     "\x1a"
     "3\t\n4\x03\r",
     "34", "34\r\n"},
    {"EmptyLine", "\r", "", "\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Plain, KeysAtATerminal, testing::ValuesIn(kPlainKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// Keys that send escape sequences, typed between 3 and Enter: none of their bytes enters
// the line or reaches the screen. (xterm, tmux and screen, the linux console.)
const KeyCase kSequenceKeys[] = {
    {"Left", "3\x1b[D\r", "3", "3\r\n"},
    {"Right", "3\x1b[C\r", "3", "3\r\n"},
    {"Up", "3\x1b[A\r", "3", "3\r\n"},
    {"Down", "3\x1b[B\r", "3", "3\r\n"},
    {"ArrowInApplicationMode", "3\x1bOD\r", "3", "3\r\n"},
    {"HomeCsiH", "3\x1b[H\r", "3", "3\r\n"},
    {"EndCsiF", "3\x1b[F\r", "3", "3\r\n"},
    {"HomeSs3H", "3\x1bOH\r", "3", "3\r\n"},
    {"EndSs3F", "3\x1bOF\r", "3", "3\r\n"},
    {"HomeCsi1Tilde", "3\x1b[1~\r", "3", "3\r\n"},
    {"EndCsi4Tilde", "3\x1b[4~\r", "3", "3\r\n"},
    {"HomeCsi7Tilde", "3\x1b[7~\r", "3", "3\r\n"},
    {"Insert", "3\x1b[2~\r", "3", "3\r\n"},
    {"Delete", "3\x1b[3~\r", "3", "3\r\n"},
    {"PageUp", "3\x1b[5~\r", "3", "3\r\n"},
    {"PageDown", "3\x1b[6~\r", "3", "3\r\n"},
    {"F1Ss3", "3\x1bOP\r", "3", "3\r\n"},
    {"F4Ss3", "3\x1bOS\r", "3", "3\r\n"},
    {"F1Csi11Tilde", "3\x1b[11~\r", "3", "3\r\n"},
    {"F5", "3\x1b[15~\r", "3", "3\r\n"},
    {"F12", "3\x1b[24~\r", "3", "3\r\n"},
    {"F1LinuxConsole", "3\x1b[[A\r", "3", "3\r\n"},
    {"F5LinuxConsole", "3\x1b[[E\r", "3", "3\r\n"},
    {"CtrlLeft", "3\x1b[1;5D\r", "3", "3\r\n"},
    {"ShiftF5", "3\x1b[15;2~\r", "3", "3\r\n"},
    {"CtrlShiftHome", "3\x1b[1;6H\r", "3", "3\r\n"},
    {"ShiftInsertRxvt", "3\x1b[2$4\r", "34", "34\r\n"},
    {"CtrlHomeRxvt", "3\x1b[7^4\r", "34", "34\r\n"},
    {"ShiftLeftRxvt", "3\x1b[d4\r", "34", "34\r\n"},
    {"ShiftF1Ss3WithModifier", "3\x1bO2P\r", "3", "3\r\n"},
    {"AltLetter", "3\x1bx\r", "3", "3\r\n"},
    {"AltDigit",
     "3\x1b"
     "4\r",
     "3", "3\r\n"},
    {"AltBracket", "3\x1b[|4\r", "34", "34\r\n"},
    {"AltCapitalO", "3\x1bO|4\r", "34", "34\r\n"},
    {"AltBackspace", "34\x1b\x7f\r", "34", "34\r\n"},
    {"AltCyrillicLetter", "3\x1b\xd0\xb9\r", "3", "3\r\n"},
    {"AltLeftAsDoubleEscape", "3\x1b\x1b[D\r", "3", "3\r\n"},
    {"AltLeftWithModifier", "3\x1b[1;3D\r", "3", "3\r\n"},
    {"LoneEscape", "3\x1b|4\r", "34", "34\r\n"},
    {"LoneEscapeBeforeEnter", "3\x1b|\r", "3", "3\r\n"},
    {"AltEnter", "3\x1b\r4\r", "34", "34\r\n"},
    {"AltCtrlH", "34\x1b\b\r", "34", "34\r\n"},
    {"AltTab", "3\x1b\t4\r", "34", "34\r\n"},
    {"LoneEscapeBeforeBackspace", "34\x1b|\x7f\r", "3", "34\b \b\r\n"},
    {"EscapeTwiceThenAPause", "3\x1b\x1b|4\r", "34", "34\r\n"},
    {"SequenceCutShortByAPause", "3\x1b[1;|5\r", "35", "35\r\n"},
    {"EnterInsideASequence", "3\x1b[1\r", "3", "3\r\n"},
    {"KeysInARow", "\x1b[D3\x1b[C\x1bOP\x1b[24~4\x1b[1;5A\r", "34", "34\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Sequences, KeysAtATerminal, testing::ValuesIn(kSequenceKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// UTF-8 characters are units of the line, the echo and the cursor.
const KeyCase kCharacterKeys[] = {
    {"TwoByteCharacter", "3\xc3\xa9\r", "3\xc3\xa9", "3\xc3\xa9\r\n"},
    {"BackspaceErasesAWholeCharacter", "3\xc3\xa9\x7f\r", "3", "3\xc3\xa9\b \b\r\n"},
    {"TwoBackspacesEraseTwoCharacters", "3\xc3\xa9\x7f\x7f\r", "", "3\xc3\xa9\b \b\b \b\r\n"},
    {"CyrillicWord", "\xd0\xb4\xd0\xb0\x7f\r", "\xd0\xb4", "\xd0\xb4\xd0\xb0\b \b\r\n"},
    {"ThreeByteCharacter",
     "\xe2\x82\xac\x7f"
     "5\r",
     "5", "\xe2\x82\xac\b \b5\r\n"},
    {"WideCharacterTakesTwoColumns", "3\xe4\xb8\x80\x7f\r", "3", "3\xe4\xb8\x80\b\b  \b\b\r\n"},
    {"FourByteEmoji", "3\xf0\x9f\x98\x80\x7f\r", "3", "3\xf0\x9f\x98\x80\b\b  \b\b\r\n"},
    {"CombiningMarkGoesWithItsLetter", "3e\xcc\x81\x7f\r", "3", "3e\xcc\x81\b \b\r\n"},
    {"StrayContinuationByteDropped", "3\xa9\r", "3", "3\r\n"},
    {"ImpossibleByteDropped", "3\xff\xc0\xf5\r", "3", "3\r\n"},
    {"OverlongFormDropped", "3\xc1\xbf\xe0\x80\xaf\r", "3", "3\r\n"},
    {"SurrogateDropped", "3\xed\xa0\x80\r", "3", "3\r\n"},
    {"CharacterCutShortByANewOne", "3\xd0\xc3\xa9\r", "3\xc3\xa9", "3\xc3\xa9\r\n"},
    {"CharacterCutShortByAPause", "3\xd0|4\r", "34", "34\r\n"},
    {"CharacterCutShortByEnter", "3\xe2\x82\r", "3", "3\r\n"},
};
INSTANTIATE_TEST_SUITE_P(Characters, KeysAtATerminal, testing::ValuesIn(kCharacterKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineEditor, KeepsAtMost126BytesAndEchoesOnlyThose) {
  const std::string long_keys = std::string(125, '1') + "234\r";
  const Typed typed = type(long_keys, 200);
  EXPECT_EQ(typed.line, std::string(125, '1') + "2");
  EXPECT_EQ(typed.echo, std::string(125, '1') + "2\r\n");

  // After an erase at the limit there is room for one more.
  const Typed again = type(std::string(126, 'a') + "b\bcd\r", 200);
  EXPECT_EQ(again.line, std::string(125, 'a') + "c");

  // A character of two bytes that does not fit whole is ignored whole, and a one-byte
  // character still fits after it.
  const Typed cyrillic = type(std::string(125, '1') +
                                  "\xd0\xb9"
                                  "2\r",
                              200);
  EXPECT_EQ(cyrillic.line, std::string(125, '1') + "2");
  EXPECT_EQ(cyrillic.echo, std::string(125, '1') + "2\r\n");
}

// A stream's line is a line of a text file: its bytes as they stand, none of them an edit.
TEST(LineEditor, AStreamEndsItsLineAtLineFeedAndKeepsItsBytes) {
  const struct {
    std::string bytes;
    std::string line;
  } cases[] = {
      {"3 5\r\n", "3 5"},
      {"\r7\r\r\n", "\r7\r"},  // only the CR of the line end is dropped
      {"\n", ""},
      {"13\b2\n", "13\b2"},  // Backspace and Delete erase nothing
      {"13\x7f\x7f\n", "13\x7f\x7f"},
      {"3\t5\x01\n", "3\t5\x01"},
      {"3\x1b[D\xe9\n", "3\x1b[D\xe9"},  // no keys: an escape sequence stays as it is
      {"\xe9\xff\n", "\xe9\xff"},
      {std::string(130, '7') + "\n", std::string(126, '7')},
  };
  for (const auto& c : cases)
    EXPECT_EQ(streamLine(c.bytes), c.line) << testing::PrintToString(c.bytes);
}

TEST(LineEditor, CtrlZEndsAStreamsText) {
  std::string line = "3";
  EXPECT_EQ(applyStreamByte(line, kCtrlZ, kStreamLineEnd), KeyEffect::textEnded);
  EXPECT_EQ(line, "3");
}

// On a screen 10 wide: the tenth column leaves the cursor in the last column with the
// wrap pending, the eleventh starts the next row.
TEST(LineEditor, ErasesAcrossTheRightEdge) {
  const std::string toLast = "\x1b[10G";
  const std::string toNinth = "\x1b[9G";
  const std::string wide = "\xe4\xb8\x80";  // a character two columns wide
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
      {"a wide one in the last two columns", "12345678" + wide + "\b", toNinth + "  " + toNinth},
      {"a two-byte one in the last column", "123456789\xc3\xa9\b", toLast + " " + toLast},
      {"a wide one at the start of the next row", "123456789" + wide + "\b", "\b\b  \b\b"},
      {"the one before a wide one that went to the next row", "123456789" + wide + "\b\b",
       "\x1b[A" + toNinth + " " + toNinth},
  };
  for (const Case& c : cases) {
    const Typed typed = type(c.keys, 10);
    std::string lastEcho;
    {
      // The echo of the last key: the echo of all keys less that of the keys before it.
      const Typed before = type(c.keys.substr(0, c.keys.size() - 1), 10);
      lastEcho = typed.echo.substr(before.echo.size());
    }
    EXPECT_EQ(lastEcho, c.erase) << c.name;
  }

  // After erasing back into the row above, the next character goes to its last column.
  KeyReader reader;
  ScreenCursor cursor;
  std::string line;
  for (const char ch : std::string("12345678901\b\bx")) {
    echoText(applyKey(line, readKeyByte(reader, static_cast<unsigned char>(ch))), cursor, 10);
  }
  EXPECT_EQ(cursor.column, 9);
  EXPECT_TRUE(cursor.pendingWrap);
  EXPECT_EQ(line, "123456789x");
}

TEST(LineEditor, FollowsTheCursorThroughScreenText) {
  ScreenCursor cursor;
  followCursor(cursor, "\x1b[2J\x1b[HVvedite\r\n", 10);
  EXPECT_EQ(cursor.column, 0);
  followCursor(cursor, "abc", 10);
  EXPECT_EQ(cursor.column, 3);
  followCursor(cursor, "\xd0\xb4\xd0\xb0", 10);  // two Cyrillic letters, two columns
  EXPECT_EQ(cursor.column, 5);
  followCursor(cursor, "fghij", 10);
  EXPECT_TRUE(cursor.pendingWrap);
  followCursor(cursor, "k", 10);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_FALSE(cursor.pendingWrap);
  // A wide character that does not fit in the row goes to the next one.
  followCursor(cursor, "\r12345678\xe4\xb8\x80", 10);
  EXPECT_TRUE(cursor.pendingWrap);
  followCursor(cursor, "\r123456789\xe4\xb8\x80", 10);
  EXPECT_EQ(cursor.column, 2);
  EXPECT_FALSE(cursor.pendingWrap);
}

TEST(LineEditor, CharacterColumns) {
  EXPECT_EQ(characterColumns("a"), 1);
  EXPECT_EQ(characterColumns("\xd0\xb9"), 1);          // Cyrillic
  EXPECT_EQ(characterColumns("\xe2\x82\xac"), 1);      // euro sign
  EXPECT_EQ(characterColumns("\xe4\xb8\x80"), 2);      // CJK ideograph
  EXPECT_EQ(characterColumns("\xea\xb0\x80"), 2);      // Hangul syllable
  EXPECT_EQ(characterColumns("\xef\xbc\xa1"), 2);      // fullwidth A
  EXPECT_EQ(characterColumns("\xf0\x9f\x98\x80"), 2);  // emoji
  EXPECT_EQ(characterColumns("\xcc\x81"), 0);          // combining acute accent
}

}  // namespace
}  // namespace platform
