// The end of the process, one for every console backend: the exit hook once, the
// unfinished whole files removed, the last line, the console put back, the exit code.
// The backends (console.cpp, console_web.cpp) give the pieces declared here.
#pragma once

#include <string_view>

#include "platform/console.h"

namespace platform {

// Ends the process with `code` & 0xFF as exit code, after the exit hook (once), the
// removal of unfinished whole files and `lastLine` on the screen; with a `signal`, the
// process then ends by that signal's default action instead.
[[noreturn]] void endProcess(int code, std::string_view lastLine = {}, int signal = 0);

// A stop signal caught: the stop at once, or when the StopHold under way ends. Called by
// the backend's signal handler.
void takeStopSignal(int signal);

// Whether the process is ending: what it does then must be safe in a signal handler.
bool processEnding();

// Hands `text` to the message trap, when one is set (console.h); false when none is.
bool trapMessage(MessageKind kind, std::string_view text);

// --- Given by each backend ---------------------------------------------------------

// Holds every signal off for the rest of the process, so that nothing cuts its end short.
void holdAllSignals();
// Screen text, written as given.
void writeScreenText(std::string_view text);
// The console's own state put back (the terminal's mode).
void restoreConsole();
// The stop for a signal taken: for SIGINT the break, for the others the end by that signal.
[[noreturn]] void stopBySignal(int signal);
// Ends the process by the default action of `signal`, held off until now.
void endBySignal(int signal);

}  // namespace platform
