// The console of the page (the "site" WebAssembly build). Screen text goes to the page's
// terminal panel; the keys come from the page one byte at a time, as a terminal sends
// them, and the keyboard line follows the same rules as at a terminal (lineeditor.h):
// echo, Backspace, at most 126 bytes, Enter ends the line, Ctrl-C is the break. A read
// waits for the page without blocking it (the module is built with Asyncify), and so
// does the look for the page's Stop between statements. The end of a run ends the
// module with its exit code, which the page shows.
#include <emscripten.h>
#include <unistd.h>

#include "platform/console.h"
#include "platform/lineeditor.h"
#include "platform/processend.h"

namespace platform {

namespace {

constexpr int kScreenColumns = 80;  // the width of the page's terminal panel

// The page's side: Module.vibWrite(bytes, stream) shows text (stream 1 the screen, 2 the
// error messages); Module.vibNextByte(ms) gives the next key byte, or -1 when none came
// within ms milliseconds (ms < 0: waits as long as it takes).
EM_JS(void, pageWrite, (const char* data, int size, int stream),
      { Module['vibWrite'](HEAPU8.slice(data, data + size), stream); });

EM_ASYNC_JS(int, pageNextByte, (int timeoutMs), { return await Module['vibNextByte'](timeoutMs); });

// Module.vibStopDue() tells, cheaply, whether it is time to look for a Stop of the page;
// Module.vibStopAsked() lets the page's messages in and tells whether Stop was pressed.
EM_JS(int, pageStopDue, (), { return Module['vibStopDue'](); });
EM_ASYNC_JS(int, pageStopAsked, (), { return await Module['vibStopAsked'](); });
constexpr unsigned kStatementsPerLook = 64;             // the page's clock is not read at every one
unsigned statementsSinceLook = kStatementsPerLook - 1;  // the first statement looks
BreakLook breakLook = nullptr;                          // a host's own (console.h)

ScreenCursor cursor;

void writeScreen(std::string_view text) {
  if (!text.empty()) pageWrite(text.data(), static_cast<int>(text.size()), 1);
}

}  // namespace

void holdAllSignals() {}  // the page sends no signals

void writeScreenText(std::string_view text) { writeScreen(text); }

void restoreConsole() {}

void stopBySignal(int) { breakExit(); }  // the page sends no signals

void endBySignal(int) {}

void startConsole() {}

int consoleWrite(std::string_view text) {
  writeScreen(text);
  followCursor(cursor, text, kScreenColumns);
  return 0;
}

int standardOutputWrite(std::string_view text) { return consoleWrite(text); }

void errorWrite(std::string_view text) {
  if (trapMessage(MessageKind::errorText, text)) return;
  if (!text.empty()) pageWrite(text.data(), static_cast<int>(text.size()), 2);
}

bool consoleReadLine(std::string& line, bool*) {
  line.clear();
  KeyReader keys;
  for (;;) {
    const int next = pageNextByte(keyPending(keys) ? kKeyPauseMs : -1);
    if (next < 0) {  // a key begun and no further byte in time
      keyPause(keys);
      continue;
    }
    const auto byte = static_cast<unsigned char>(next);
    if (byte == kBreakKey) {
      writeScreen("^C\r\n");
      breakExit();
    }
    const Edit edit = applyKey(line, readKeyByte(keys, byte));
    writeScreen(echoText(edit, cursor, kScreenColumns));
    if (edit.effect == KeyEffect::ended) return true;
  }
}

void clearScreen() {
  writeScreen("\x1b[2J\x1b[H");
  cursor = ScreenCursor{};
}

bool inputIsTerminal() { return true; }

void setBreakLook(BreakLook look) { breakLook = look; }

void pollBreak() {
  if (breakLook != nullptr) breakLook();
  if (processEnding() || ++statementsSinceLook < kStatementsPerLook) return;
  statementsSinceLook = 0;
  if (pageStopDue() != 0 && pageStopAsked() != 0) {
    writeScreen("^C\r\n");
    breakExit();
  }
}

}  // namespace platform
