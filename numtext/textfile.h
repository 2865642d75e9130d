// TextFile: a buffered text channel on a disk file or the console, with number reading
// and field writing. A failed operation records its code in pendingIoFault; while a fault
// is pending every read, write and skipLine does nothing and every read gives 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numtext/place.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "platform/osfile.h"

namespace numtext {

// The fault of a failed text operation, Fault::none when none is pending.
extern platform::Fault pendingIoFault;

enum class FileMode { closed, reading, writing };
enum class FileKind { disk, keyboard, screen };

// What a reading keeps of its tokens when its channel is given one, for the words of a stop
// or a warning without reading the file again: how many tokens it read, the last of them
// (as the reading took it, at most 64 characters) and the line where it began, by the
// line ends of the reading (CR, CR LF or LF), and how many lines its tokens stood on.
// Bounded: the last token only.
struct TokenTrail {
  std::int32_t tokens = 0;
  std::string last;
  std::int32_t lastLine = 0;
  std::int32_t tokenLines = 0;  // the lines that held a token the reading took
  std::int32_t line = 1;        // the line the reading stands on
  bool afterCR = false;         // the last byte passed was a CR (a LF after it ends no line)
};

struct TextFile {
  static constexpr int kBufferSize = 128;
  static constexpr std::size_t kMaxNameLength = 79;

  std::string name;
  FileMode mode = FileMode::closed;
  FileKind kind = FileKind::disk;
  platform::FileHandle handle = platform::kNoHandle;
  std::array<std::uint8_t, kBufferSize> buffer{};
  int position = 0;             // next byte to read or to fill
  int count = 0;                // valid bytes when reading
  int completed = 0;            // writing: bytes of statements that have ended (see ioCheck)
  bool ended = false;           // reading: no more bytes can come
  TokenTrail* trail = nullptr;  // reading: kept when given (the reader owns it)
};

// The console channels, open for the whole run.
TextFile& keyboard();
TextFile& screen();

// Clears the text screen and puts the cursor at its top left corner (on a terminal).
void clearScreen();

void openRead(TextFile& file, std::string_view name);
void openWrite(TextFile& file, std::string_view name);
void closeFile(TextFile& file);

Real6 readReal(TextFile& file);
std::int32_t readInteger(TextFile& file);
void skipLine(TextFile& file);
// The rest of the current line without its line end, by the line rule of skipLine. False
// (and `line` empty) at the end of the file, at a Ctrl-Z, or while a fault is pending.
// At most `limit` + 1 characters are kept, so memory stays bounded: a line longer than
// `limit` gives its first limit + 1 characters, and the rest of it stays unread.
inline constexpr std::size_t kLongestLine = 65536;
bool readLine(TextFile& file, std::string& line, std::size_t limit = kLongestLine);

// The lines of a disk file that hold a token, as a reading of one value a line takes them
// (none after a Ctrl-Z), for a warning about the file's length without opening it again:
// those the reading's trail has passed, then those still ahead of the reading, read on
// through the same channel to the end of the file. Counting only, a block at a time: the
// channel is left at the end of the file, and a read that fails there records no fault
// and leaves the count unknown. Once `enough` lines are known the counting stops (the
// count is then at least `enough`); when the trail already holds as many, the channel is
// not touched at all. Unknown too without a trail or while a fault is pending.
std::optional<std::int32_t> tokenLineCount(TextFile& file, std::int32_t enough = INT32_MAX);

void writeText(TextFile& file, std::string_view text, int width = 0);
void writeChar(TextFile& file, char ch, int width = 0);
void writeInteger(TextFile& file, std::int32_t n, int width = 0);
void writeReal(TextFile& file, Real6 x, int width, int decimals);
void writeLineEnd(TextFile& file);

// Called first by every program: console channels, the break signal, and the exit hook
// that writes out the completed output of the files still open at a stop.
void startRun();

// The check after every opening, closing and read or write statement: marks the end of
// the statement for the files being written (and passes screen text on), then stops the
// run when a fault is pending, with `why` on standard error: what the statement does, in
// the words of its stop (runstop.h). Every statement says it. Screen text that standard
// output did not take is a fault too (diskFull for a full disk), told in a line on
// standard error instead, since the message line goes to standard output as well.
void ioCheck(const Explain& why, SourcePlace where = SourcePlace::current());

// The token of the last bad number (fault 106), for the words of the stop: the token, the
// name of the file it stood in, and whether an integer was read (its line is the reading's
// TokenTrail's). Empty before any bad number.
struct BadToken {
  std::string text;
  std::string file;
  bool integer = false;
  bool keyboard = false;
};
const BadToken& lastBadToken();

}  // namespace numtext
