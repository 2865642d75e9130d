/*
 * Flushes unread terminal input, but only once noteKeysAwaited has set a flag that stays set.
 */
#include "platform/typeahead.h"

#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {
bool keysAwaited = false;
}  // namespace

void noteKeysAwaited() { keysAwaited = true; }

void discardUnreadKeys() {
#ifndef __EMSCRIPTEN__
  if (keysAwaited && ::isatty(STDIN_FILENO)) ::tcflush(STDIN_FILENO, TCIFLUSH);
#endif
}

}  // namespace platform
