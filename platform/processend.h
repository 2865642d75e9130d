// The end of the process, one for every console backend: the exit hook once, the
// unfinished whole files removed, the last line, the console put back, the exit code.
// The backends (console.cpp, console_web.cpp) give the pieces declared here.
#pragma once

#include <string_view>

namespace platform {

// Ends the process with `code` & 0xFF as exit code, after the exit hook (once), the
// removal of unfinished whole files and `lastLine` on the screen.
[[noreturn]] void endProcess(int code, std::string_view lastLine = {});

// --- Given by each backend ---------------------------------------------------------

// Holds every signal off for the rest of the process, so that nothing cuts its end short.
void holdAllSignals();
// Screen text, written as given.
void writeScreenText(std::string_view text);
// The console's own state put back (the terminal's mode).
void restoreConsole();

}  // namespace platform
