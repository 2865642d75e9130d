// The console: screen output, keyboard lines, the screen clear, the break signal and the
// end of the process. On a terminal the keyboard is read by a line editor of our own in
// raw mode; otherwise standard input is read as a plain stream.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Sets up the console for a run: the break signal (Ctrl-C) and the signals that would
// otherwise end the process without restoring the terminal. Called once, at start.
void startConsole();

// Screen output, passed on at once. Line ends are written as given (CR LF).
void consoleWrite(std::string_view text);

// One keyboard line, without its line end (the caller appends CR LF). At most 126
// characters are kept. Returns false when standard input has ended and no line came.
// Ctrl-C at a terminal ends the run as a break (see breakExit).
bool consoleReadLine(std::string& line);

// Clears the text screen and homes the cursor when standard output is a terminal.
void clearScreen();

bool inputIsTerminal();

// Called once before the process ends in any way (normal end, fault stop, break), with
// the terminal still in its run mode. numtext uses it to write out completed output.
using ExitHook = void (*)();
void setExitHook(ExitHook hook);

// Ends the run as Ctrl-Break does: exit hook, terminal restored, exit code 255.
[[noreturn]] void breakExit();

// Ends the process with `code` (low 8 bits) after the exit hook, terminal restored.
[[noreturn]] void exitProcess(int code);

}  // namespace platform
