#include "numtext/textfile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "numtext/decimal.h"
#include "numtext/runstop.h"
#include "numtext/tokens.h"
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

// Disk files open for writing. Their text goes to the system in 128-byte blocks, each
// when it is full, so that a full disk stops the run at the statement that filled the
// block. Space is reserved ahead for a file, 64 KiB at a time; a full block that lies in
// the reserved space cannot meet a full disk, so it is held and goes out with the others
// held, in one write. From the first reservation that is refused (a full disk, a device
// or pipe, the file size limit) each block goes out alone, when it is full. Opening one
// more file for writing than kMaxOutputs is the fault tooManyOpenFiles.
constexpr int kMaxOutputs = 16;
constexpr std::size_t kReserveSize = 64 * 1024;

struct Output {
  TextFile* file = nullptr;
  std::uint64_t passed = 0;       // bytes of the file passed on or held
  std::uint64_t reservedEnd = 0;  // space reserved up to this byte of the file
  bool reserving = true;          // no reservation refused yet
  std::size_t heldLength = 0;
  std::uint8_t* held = nullptr;  // full blocks in reserved space, kReserveSize bytes
};
Output outputs[kMaxOutputs];
int slotsUsed = 0;  // the outputs from slotsUsed on have never held a file
// Apart from the records, so that a run touches only the pages it fills.
std::uint8_t heldBlocks[kMaxOutputs][kReserveSize];

// The pending fault is standard output's, which did not take the screen text.
bool screenLost = false;

void record(Fault fault) {
  if (pendingIoFault == Fault::none) pendingIoFault = fault;
}

BadToken badToken;

// A bad number: fault 106, and the token kept for the words of the stop. The token was
// the last thing read.
void recordBadToken(const TextFile& file, std::string_view token, bool integer) {
  badToken = BadToken{std::string(token), file.name,
                      file.start + static_cast<std::uint64_t>(file.position) - token.size(),
                      integer, file.kind == FileKind::keyboard};
  record(Fault::badNumber);
}

// The number of a free place among the outputs, or -1 when kMaxOutputs files are open
// for writing.
int freeOutputSlot() {
  for (int slot = 0; slot < kMaxOutputs; ++slot) {
    if (outputs[slot].file == nullptr) return slot;
  }
  return -1;
}

Output* outputOf(const TextFile& file) {
  for (Output& output : outputs) {
    if (output.file == &file) return &output;
  }
  return nullptr;
}

// The held blocks go to the system, in one write.
void writeHeld(Output& output) {
  if (output.heldLength > 0) {
    const Fault code = platform::osWrite(output.file->handle, output.held, output.heldLength);
    if (code != Fault::none) record(code);
    output.heldLength = 0;
  }
}

// At the closing and at a stop: the held blocks go out, and the space reserved beyond
// the text is given back.
void endOutput(Output& output) {
  writeHeld(output);
  if (output.reservedEnd > 0) platform::osTrimReserve(output.file->handle);
  output.file = nullptr;
}

// A full block, or the last part at the closing: held when it lies in reserved space,
// else written at once, after the blocks held before it.
void passBlock(Output& output, const std::uint8_t* bytes, std::size_t length) {
  if (output.reserving && output.passed + length > output.reservedEnd) {
    const std::size_t got =
        platform::osReserve(output.file->handle, output.reservedEnd, kReserveSize);
    output.reservedEnd += got;
    output.reserving = got > 0;
  }
  if (output.passed + length <= output.reservedEnd) {
    if (output.heldLength + length > kReserveSize) writeHeld(output);
    std::memcpy(output.held + output.heldLength, bytes, length);
    output.heldLength += length;
  } else {
    writeHeld(output);
    const Fault code = platform::osWrite(output.file->handle, bytes, length);
    if (code != Fault::none) record(code);
  }
  output.passed += length;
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
  file.start += static_cast<std::uint64_t>(file.count);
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
  while ((ch = peek(file)) != kEnd && ch <= 32 && ch != kCtrlZ) ++file.position;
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
  return token;
}

// Passes up to and including the next CR or LF; a LF right after the CR is passed too.
// Stops before a Ctrl-Z and at the end of the file. The characters before the line end
// are kept in `kept` when it is given, at most limit + 1 of them.
void passLine(TextFile& file, std::string* kept, std::size_t limit = std::string::npos) {
  int ch;
  while ((ch = peek(file)) != kEnd && ch != kCtrlZ) {
    ++file.position;
    if (ch == kLF) return;
    if (ch == kCR) {
      if (file.position < file.count || file.kind == FileKind::disk) {
        if (peek(file) == kLF) ++file.position;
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
  } else if (Output* output = outputOf(file)) {
    passBlock(*output, file.buffer.data(), static_cast<std::size_t>(file.position));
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
    if (Output* output = outputOf(file)) endOutput(*output);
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
  const int outputSlot = mode == FileMode::writing ? freeOutputSlot() : -1;
  if (mode == FileMode::writing && outputSlot < 0) {
    record(Fault::tooManyOpenFiles);
    return;
  }
  file = TextFile();
  file.name = std::string(name.substr(0, TextFile::kMaxNameLength));
  const Fault code = mode == FileMode::reading ? platform::osOpenRead(file.name, file.handle)
                                               : platform::osCreate(file.name, file.handle);
  if (code != Fault::none) {
    record(code);
    return;
  }
  file.mode = mode;
  if (outputSlot >= 0) {
    const platform::StopHold hold;  // a stop sees the output whole or not at all
    outputs[outputSlot] = Output{.file = &file, .held = heldBlocks[outputSlot]};
    slotsUsed = std::max(slotsUsed, outputSlot + 1);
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
  for (int slot = 0; slot < slotsUsed; ++slot) {
    const Output& output = outputs[slot];
    if (output.file != nullptr) output.file->completed = output.file->position;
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
  for (Output& output : outputs) {
    if (output.file == nullptr) continue;
    TextFile& file = *output.file;
    writeHeld(output);
    if (file.completed > 0) {
      platform::osWrite(file.handle, file.buffer.data(), static_cast<std::size_t>(file.completed));
    }
    endOutput(output);
  }
  platform::discardUnreadKeys();
}

}  // namespace

void startRun() {
  platform::startConsole();
  platform::setExitHook(writeOutCompleted);
}

void ioCheck(const Explain& why, SourcePlace where) {
  endStatement();
  if (pendingIoFault == Fault::none) return;
  if (screenLost) {
    platform::errorLine("cannot write standard output: " + faultCauseText(pendingIoFault));
    faultStop(pendingIoFault, "", where);
  }
  faultStop(pendingIoFault, why, where);
}

const BadToken& lastBadToken() { return badToken; }

}  // namespace numtext
