// Keys typed at the terminal while a program waits for them, and left unread when it ends:
// they are discarded then, so that they do not reach the shell as a command.
#pragma once

namespace platform {

// The program reads or waits for keys (a dialogue's answer, the wait for Enter).
void noteKeysAwaited();

// At the end of the run: when keys were awaited and standard input is a terminal, the
// terminal's unread input is discarded.
void discardUnreadKeys();

}  // namespace platform
