// The keyboard terminal's mode for a run, and putting back the mode found at start.
#pragma once

namespace platform {

// When standard input is a terminal, saves its mode and sets the run mode: keys come one
// at a time, unechoed and untranslated (Enter is CR); output is written as it stands (CR
// and LF each do only their own move); Ctrl-C raises the break signal without flushing
// pending text; the quit and suspend keys, flow control and literal-next are off, so those
// keys reach the line as ignored control codes. Returns whether the run mode is set.
bool enterRunMode();

// Sets the run mode again after the process was stopped and continued.
void resumeRunMode();

// Puts back the mode saved by enterRunMode; nothing when the run mode is not set. Safe in
// a signal handler and safe to call more than once.
void restoreTerminal();

// The number of columns of the terminal of standard output (else standard input), 80
// when neither tells.
int terminalWidth();

}  // namespace platform
