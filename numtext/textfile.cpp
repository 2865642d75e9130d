#include "numtext/textfile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "numtext/decimal.h"
#include "numtext/runstop.h"
#include "numtext/tokens.h"
#include "platform/blockwriter.h"
#include "platform/console.h"
#include "platform/messages.h"
#include "platform/typeahead.h"

namespace numtext {

Fault pendingIoFault = Fault::none;

namespace {

constexpr std::uint8_t kCtrlZ = 26;
constexpr std::uint8_t kCR = 13;
constexpr std::uint8_t kLF = 10;
constexpr std::size_t kRealTokenLimit = 64;
constexpr std::size_t kIntegerTokenLimit = 32;
constexpr int kEnd = -1;

// Disk files open for writing, by their place in the block writing (blockwriter.h), which
// passes their text to the system. Opening one more file for writing than the block
// writing takes is the fault tooManyOpenFiles.
TextFile* outputs[platform::kMaxBlockFiles] = {};
int placesUsed = 0;  // the places from placesUsed on have never held a file

// The pending fault is standard output's, which did not take the screen text.
bool screenLost = false;

void record(Fault fault) {
  if (pendingIoFault == Fault::none) pendingIoFault = fault;
}

BadToken badToken;

// A bad number: fault 106, and the token kept for the words of the stop. The token was
// the last thing read.
void recordBadToken(const TextFile& file, std::string_view token, bool integer) {
  badToken = BadToken{std::string(token), file.name, integer, file.kind == FileKind::keyboard};
  record(Fault::badNumber);
}

// The place of a file open for writing, -1 for any other.
int placeOf(const TextFile& file) {
  for (int place = 0; place < platform::kMaxBlockFiles; ++place) {
    if (outputs[place] == &file) return place;
  }
  return -1;
}

TextFile makeConsole(FileKind kind, FileMode mode) {
  TextFile file;
  file.name = kind == FileKind::keyboard ? "keyboard" : "screen";
  file.kind = kind;
  file.mode = mode;
  return file;
}

// --- Reading ---------------------------------------------------------------------

// Fills the buffer: up to 128 bytes of a disk file, or one keyboard line with CR LF.
bool fill(TextFile& file) {
  if (file.ended) return false;
  file.position = 0;
  file.count = 0;
  if (file.kind == FileKind::keyboard) {
    platform::noteKeysAwaited();
    std::string line;
    bool last = false;  // the input ends after this line (a Ctrl-Z from a stream)
    if (!platform::consoleReadLine(line, &last)) {
      file.ended = true;
      return false;
    }
    file.ended = last;
    line.resize(std::min<std::size_t>(line.size(), TextFile::kBufferSize - 2));
    for (char ch : line) file.buffer[file.count++] = static_cast<std::uint8_t>(ch);
    file.buffer[file.count++] = kCR;
    file.buffer[file.count++] = kLF;
    return true;
  }
  std::size_t got = 0;
  const Fault code = platform::osRead(file.handle, file.buffer.data(), file.buffer.size(), got);
  if (code != Fault::none) record(code);
  if (code != Fault::none || got == 0) {
    file.ended = true;
    return false;
  }
  file.count = static_cast<int>(got);
  return true;
}

int peek(TextFile& file) {
  if (file.position >= file.count && !fill(file)) return kEnd;
  return file.buffer[file.position];
}

bool readable(TextFile& file) {
  if (pendingIoFault != Fault::none) return false;
  if (file.mode != FileMode::reading) {
    record(Fault::notOpenForReading);
    return false;
  }
  return true;
}

// A blank or control passed between tokens: a CR ends a line, and so does a LF that does
// not follow a CR.
void passTrail(TokenTrail& trail, int ch) {
  if (ch == kCR || (ch == kLF && !trail.afterCR)) ++trail.line;
  trail.afterCR = ch == kCR;
}

// A token: at most kRealTokenLimit characters.
struct Token {
  char text[kRealTokenLimit];
  std::size_t length = 0;
  std::string_view view() const { return {text, length}; }
};

// Passes over blanks and control characters (not Ctrl-Z), then collects up to `limit`
// characters above 32. An empty token means the end of the file or a Ctrl-Z.
Token readToken(TextFile& file, std::size_t limit) {
  Token token;
  int ch;
  while ((ch = peek(file)) != kEnd && ch <= 32 && ch != kCtrlZ) {
    if (file.trail != nullptr) passTrail(*file.trail, ch);
    ++file.position;
  }
  if (ch == kEnd && file.kind == FileKind::keyboard && pendingIoFault == Fault::none) {
    // The question waits for a number and no more lines can come: end as a break does.
    explainEnd(Fault::breakSignal);
    platform::breakExit();
  }
  // The characters of the token that the buffer holds, then those of the next filling.
  while (token.length < limit && peek(file) != kEnd) {
    while (token.length < limit && file.position < file.count && file.buffer[file.position] > 32) {
      token.text[token.length++] = static_cast<char>(file.buffer[file.position++]);
    }
    if (file.position < file.count) break;  // the token ends before a blank or control
  }
  if (file.trail != nullptr && token.length > 0) {
    TokenTrail& trail = *file.trail;
    if (trail.lastLine != trail.line) ++trail.tokenLines;
    ++trail.tokens;
    trail.last.assign(token.view());
    trail.lastLine = trail.line;
    trail.afterCR = false;
  }
  return token;
}

// Passes up to and including the next CR or LF; a LF right after the CR is passed too.
// Stops before a Ctrl-Z and at the end of the file. The characters before the line end
// are kept in `kept` when it is given, at most limit + 1 of them.
void passLine(TextFile& file, std::string* kept, std::size_t limit = std::string::npos) {
  int ch;
  while ((ch = peek(file)) != kEnd && ch != kCtrlZ) {
    ++file.position;
    if (ch == kLF || ch == kCR) {
      if (ch == kCR && (file.position < file.count || file.kind == FileKind::disk)) {
        if (peek(file) == kLF) ++file.position;
      }
      if (file.trail != nullptr) {
        ++file.trail->line;
        file.trail->afterCR = false;
      }
      return;
    }
    if (kept != nullptr) {
      *kept += static_cast<char>(ch);
      if (kept->size() > limit) return;  // more than the caller can use: the rest stays unread
    }
  }
}

// --- Writing ---------------------------------------------------------------------

// Under a StopHold: a stop signal waits until the block is passed on and the buffer
// emptied, so that a stop never writes it again.
void passOn(TextFile& file) {
  if (file.position == 0) return;
  const platform::StopHold hold;
  if (file.kind == FileKind::screen) {
    const int err =
        platform::consoleWrite(std::string_view(reinterpret_cast<const char*>(file.buffer.data()),
                                                static_cast<std::size_t>(file.position)));
    if (err != 0 && pendingIoFault == Fault::none) {
      record(platform::faultForErrno(err));
      screenLost = true;
    }
  } else if (const int place = placeOf(file); place >= 0) {
    const Fault code =
        platform::passBlock(place, file.buffer.data(), static_cast<std::size_t>(file.position));
    if (code != Fault::none) record(code);
  }
  file.position = 0;
  file.completed = 0;
}

void put(TextFile& file, std::string_view bytes) {
  if (pendingIoFault != Fault::none) return;
  if (file.mode != FileMode::writing) {
    record(Fault::notOpenForWriting);
    return;
  }
  // Fill the buffer; each time it is full, pass it on.
  while (!bytes.empty()) {
    const std::size_t room = static_cast<std::size_t>(TextFile::kBufferSize - file.position);
    const std::size_t part = std::min(room, bytes.size());
    std::memcpy(file.buffer.data() + file.position, bytes.data(), part);
    file.position += static_cast<int>(part);
    bytes.remove_prefix(part);
    if (file.position == TextFile::kBufferSize) {
      passOn(file);
      if (pendingIoFault != Fault::none) return;
    }
  }
}

// A field: max(0, width - length) spaces, then the text.
void putField(TextFile& file, std::string_view text, int width) {
  constexpr std::string_view kSpaces = "                                ";
  const std::size_t padding =
      static_cast<std::size_t>(std::max(0, width - static_cast<int>(text.size())));
  // A field that fits in the room left in the buffer, without filling it, goes there at
  // once.
  if (pendingIoFault == Fault::none && file.mode == FileMode::writing &&
      padding + text.size() < static_cast<std::size_t>(TextFile::kBufferSize - file.position)) {
    std::uint8_t* at = file.buffer.data() + file.position;
    std::memset(at, ' ', padding);
    std::memcpy(at + padding, text.data(), text.size());
    file.position += static_cast<int>(padding + text.size());
    return;
  }
  for (std::size_t left = padding; left > 0; left -= std::min(left, kSpaces.size())) {
    put(file, kSpaces.substr(0, std::min(left, kSpaces.size())));
  }
  put(file, text);
}

// Closes the handle of an open disk file and returns the channel to closed.
void release(TextFile& file) {
  const platform::StopHold hold;
  if (file.mode == FileMode::writing) {
    passOn(file);
    if (const int place = placeOf(file); place >= 0) {
      const Fault code = platform::endBlocks(place);
      if (code != Fault::none) record(code);
      outputs[place] = nullptr;
    }
  }
  const Fault code = platform::osClose(file.handle);
  if (code != Fault::none) record(code);
  file.handle = platform::kNoHandle;
  file.mode = FileMode::closed;
}

void open(TextFile& file, std::string_view name, FileMode mode) {
  if (pendingIoFault != Fault::none) return;
  if (file.mode != FileMode::closed && file.kind == FileKind::disk) release(file);
  if (pendingIoFault != Fault::none) return;
  // A file to be written needs its place among the outputs, before it is created.
  const int place = mode == FileMode::writing ? platform::takeBlockPlace() : -1;
  if (mode == FileMode::writing && place < 0) {
    record(Fault::tooManyOpenFiles);
    return;
  }
  file = TextFile();
  file.name = std::string(name.substr(0, TextFile::kMaxNameLength));
  const Fault code = mode == FileMode::reading ? platform::osOpenRead(file.name, file.handle)
                                               : platform::osCreate(file.name, file.handle);
  if (code != Fault::none) {
    if (place >= 0) platform::startBlocks(place, platform::kNoHandle);
    record(code);
    return;
  }
  file.mode = mode;
  if (place >= 0) {
    const platform::StopHold hold;  // a stop sees the output whole or not at all
    platform::startBlocks(place, file.handle);
    outputs[place] = &file;
    placesUsed = std::max(placesUsed, place + 1);
  }
}

}  // namespace

TextFile& keyboard() {
  static TextFile file = makeConsole(FileKind::keyboard, FileMode::reading);
  return file;
}

TextFile& screen() {
  static TextFile file = makeConsole(FileKind::screen, FileMode::writing);
  return file;
}

void clearScreen() {
  passOn(screen());
  platform::clearScreen();
}

void openRead(TextFile& file, std::string_view name) { open(file, name, FileMode::reading); }

void openWrite(TextFile& file, std::string_view name) { open(file, name, FileMode::writing); }

void closeFile(TextFile& file) {
  if (pendingIoFault != Fault::none) return;
  if (file.mode == FileMode::closed) {
    record(Fault::fileNotOpen);
    return;
  }
  if (file.kind != FileKind::disk) {
    // The console is never closed; pending screen text is passed on.
    if (file.kind == FileKind::screen) passOn(file);
    return;
  }
  release(file);
}

Real6 readReal(TextFile& file) {
  if (!readable(file)) return Real6();
  const Token token = readToken(file, kRealTokenLimit);
  if (token.length == 0) return Real6();
  const std::optional<Real6> value = convertRealToken(token.view());
  if (!value) {
    recordBadToken(file, token.view(), false);
    return Real6();
  }
  return *value;
}

std::int32_t readInteger(TextFile& file) {
  if (!readable(file)) return 0;
  const Token token = readToken(file, kIntegerTokenLimit);
  if (token.length == 0) return 0;
  const std::optional<std::int32_t> value = convertIntegerToken(token.view());
  if (!value) {
    recordBadToken(file, token.view(), true);
    return 0;
  }
  return *value;
}

void skipLine(TextFile& file) {
  if (!readable(file)) return;
  passLine(file, nullptr);
}

bool readLine(TextFile& file, std::string& line, std::size_t limit) {
  line.clear();
  if (!readable(file)) return false;
  const int first = peek(file);
  if (first == kEnd || first == kCtrlZ) return false;
  passLine(file, &line, limit);
  return true;
}

std::optional<std::int32_t> tokenLineCount(TextFile& file, std::int32_t enough) {
  if (file.trail == nullptr || file.mode != FileMode::reading || file.kind != FileKind::disk ||
      pendingIoFault != Fault::none) {
    return std::nullopt;
  }
  const TokenTrail& trail = *file.trail;
  std::int32_t lines = trail.tokenLines;
  if (lines >= enough) return lines;
  // The reading stands on a line that already holds a token when its last token began there.
  bool holdsToken = trail.tokens > 0 && trail.lastLine == trail.line;
  // Counts the lines of `bytes`; false at a Ctrl-Z, after which nothing counts.
  const auto count = [&](const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size && lines < enough; ++i) {
      const std::uint8_t ch = bytes[i];
      if (ch == kCtrlZ) return false;
      if (ch == kCR || ch == kLF) {
        holdsToken = false;
      } else if (ch > 32 && !holdsToken) {
        holdsToken = true;
        ++lines;
      }
    }
    return lines < enough;
  };
  bool more = count(file.buffer.data() + file.position,
                    static_cast<std::size_t>(std::max(0, file.count - file.position)));
  file.position = file.count;
  std::uint8_t block[4096];
  while (more && !file.ended) {
    std::size_t got = 0;
    if (platform::osRead(file.handle, block, sizeof block, got) != Fault::none) {
      file.ended = true;
      return std::nullopt;
    }
    if (got == 0) break;
    more = count(block, got);
  }
  file.ended = true;
  return lines;
}

void writeText(TextFile& file, std::string_view text, int width) { putField(file, text, width); }

void writeChar(TextFile& file, char ch, int width) {
  putField(file, std::string_view(&ch, 1), width);
}

void writeInteger(TextFile& file, std::int32_t n, int width) {
  putField(file, std::to_string(n), width);
}

void writeReal(TextFile& file, Real6 x, int width, int decimals) {
  const RoundedField field = roundedField(x, decimals);
  const int padding = std::max(0, width - field.length);
  // A field that fits in the room left in the buffer, without filling it, is written
  // there at once, its digits straight from the number.
  if (pendingIoFault == Fault::none && file.mode == FileMode::writing &&
      padding + field.length < TextFile::kBufferSize - file.position) {
    char* at = reinterpret_cast<char*>(file.buffer.data() + file.position);
    for (int i = 0; i < padding; ++i) at[i] = ' ';
    writeFieldText(field, at + padding + field.length);
    file.position += padding + field.length;
    return;
  }
  char text[64];
  writeFieldText(field, text + field.length);
  putField(file, std::string_view(text, static_cast<std::size_t>(field.length)), width);
}

void writeLineEnd(TextFile& file) { put(file, "\r\n"); }

namespace {

// Marks the text written so far as the end of a statement; passes screen text on.
void endStatement() {
  for (int place = 0; place < placesUsed; ++place) {
    if (TextFile* file = outputs[place]) file->completed = file->position;
  }
  passOn(screen());
}

// The exit hook, run at every end of a run (normal end, fault stop, break, a stop signal),
// with every signal held off and never inside a StopHold: pending screen text is shown,
// and each file still open for writing gets the blocks held for it and the text of its
// completed statements, each byte once, and the space reserved beyond them back. Safe in
// a signal handler: system calls and copies only.
void writeOutCompleted() {
  passOn(screen());
  for (int place = 0; place < platform::kMaxBlockFiles; ++place) {
    TextFile* file = outputs[place];
    if (file == nullptr) continue;
    platform::endBlocks(place, file->buffer.data(), static_cast<std::size_t>(file->completed));
    outputs[place] = nullptr;
  }
  platform::discardUnreadKeys();
}

}  // namespace

void startRun() {
  platform::startConsole();
  // The console channels are made before the exit hook can reach them: a stop signal
  // that came while the first write was still making the screen's channel would enter
  // its making again from the handler, and the process would end by SIGABRT instead.
  keyboard();
  screen();
  platform::setExitHook(writeOutCompleted);
  stopWhenMemoryRunsOut();
}

void ioCheck(const Explain& why, SourcePlace where) {
  endStatement();
  if (pendingIoFault == Fault::none) {
    platform::pollBreak();
    return;
  }
  if (screenLost) {
    platform::errorLine("cannot write standard output: " + faultCauseText(pendingIoFault));
    faultStop(pendingIoFault, "", where);
  }
  faultStop(pendingIoFault, why, where);
}

const BadToken& lastBadToken() { return badToken; }

}  // namespace numtext
