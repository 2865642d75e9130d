// The console: screen output, keyboard lines, the screen clear, the break signal and the
// end of the process. On a terminal the keyboard is read by a line editor of our own in
// raw mode; otherwise standard input is read as a plain stream.
#pragma once

#include <string>
#include <string_view>

#include "platform/faultcode.h"

namespace platform {

// Sets up the console for a run: the break signal (Ctrl-C); when standard input is a
// terminal, its run mode (see terminal.h) and the signals that would otherwise end the
// process without putting the terminal's mode back. Called once, at start.
void startConsole();

// Screen output, passed on at once. Line ends are written as given (CR LF). Gives 0, or
// the errno of the write that failed.
int consoleWrite(std::string_view text);

// Text for standard output that is not screen text (the answer to an option), passed on
// at once; 0, or the errno of the write that failed.
int standardOutputWrite(std::string_view text);

// A message line for standard error, written as given.
void errorWrite(std::string_view text);

// One keyboard line, without its line end (the caller appends CR LF), by the key rule of
// lineeditor.h: at most 126 bytes, no control codes. At a terminal the keys are read as
// keys (UTF-8 characters; keys that send escape sequences are ignored whole), echoed on
// that terminal (also when standard output goes elsewhere), and the line ends with
// Enter; from a stream (a pipe, a file) nothing is echoed and the line is read as a line
// of a text file (applyStreamByte): it ends at LF, and a Ctrl-Z ends the input. Returns
// false when standard input has ended and no line came; `inputEnded`, when given, is set
// when no line can come after this one. Ctrl-C ends
// the run as a break: "^C" and a line break, exit code 255.
bool consoleReadLine(std::string& line, bool* inputEnded = nullptr);

// Clears the text screen and homes the cursor when the dialogue is at a terminal:
// standard input and standard output both terminals.
void clearScreen();

bool inputIsTerminal();

// Called once before the process ends in any way (normal end, fault stop, break), with
// the terminal still in its run mode. numtext uses it to write out completed output.
using ExitHook = void (*)();
void setExitHook(ExitHook hook);

// Sets the handlers of the stop signals and of the fault signals (console.cpp tells which);
// startConsole calls it, and a native program's start (earlystart.cpp) before anything
// else of the process runs.
void installStopHandlers();

// For a harness that runs a program's main many times in one process (the fuzz targets):
// the end of a run calls the exit hook, then the trap, which must not return (it throws
// back into the harness), instead of ending the process.
using ExitTrap = void (*)(int code);
void setExitTrap(ExitTrap trap);

// For a host that calls the suite's code in its own process (the Python module): while a
// message trap is set, the text meant for standard error (a stop's explanation, a warning)
// and the last line of a run's end (the message line) are handed to it instead of being
// written.
enum class MessageKind { errorText, lastLine };
using MessageTrap = void (*)(MessageKind kind, std::string_view text);
void setMessageTrap(MessageTrap trap);

// The signals that stop a run from outside: SIGINT (the break, Ctrl-C, exit code 255),
// and SIGTERM, SIGHUP and SIGPIPE, after whose stop the process ends by that same signal.
// Each stop writes out what a break does (the exit hook), removes the unfinished whole
// files and puts the terminal back.
//
// For the length of an update of what a stop writes out (bytes passed to the system and
// the record that they were), a StopHold holds such a signal back: the stop comes when the
// update is done, so it writes every byte once. Holds nest; they cost no system call.
class StopHold {
 public:
  StopHold();
  ~StopHold();
  StopHold(const StopHold&) = delete;
  StopHold& operator=(const StopHold&) = delete;
};

// Ends the run as Ctrl-Break does: exit hook, terminal restored, exit code breakSignal.
[[noreturn]] void breakExit();

// Called at the end of every statement: a break asked for while the program computes
// ends the run here as breakExit does. In the page the Stop button asks for it (the page
// cannot interrupt a computation); natively the break signal ends the run at once, and
// this does nothing but the host's look below.
void pollBreak();

// For a host that calls the suite's code in its own process and takes the break itself
// (the Python module's Ctrl-C): while a look is set, pollBreak calls it, so that the host
// can end a long computation there (by an exception of its own).
using BreakLook = void (*)();
void setBreakLook(BreakLook look);

// Ends the process with `code` as exit code: the exit hook, then `lastLine` on standard
// output, the terminal restored.
[[noreturn]] void exitProcess(Fault code, std::string_view lastLine = {});

}  // namespace platform
