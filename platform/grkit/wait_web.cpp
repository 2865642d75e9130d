// The wait of the page (the "site" WebAssembly build): the plot is drawn on the canvas,
// and Enter, a click on the plot or closing it ends the wait (the page sends each as the
// Enter key). Text typed before it is discarded; Ctrl-C is the break.
#include <emscripten.h>

#include "platform/console.h"
#include "platform/grkit.h"
#include "platform/grkit/window.h"
#include "platform/lineeditor.h"
#include "platform/typeahead.h"

namespace platform::grkit {

namespace {

EM_ASYNC_JS(int, pageNextKeyByte, (), { return await Module['vibNextByte'](-1); });

}  // namespace

void waitForLine() {
  noteKeysAwaited();
  showWindow();
  for (;;) {
    const int byte = pageNextKeyByte();
    if (byte == kBreakKey) {
      consoleWrite("^C\r\n");
      breakExit();
    }
    if (byte == kEnterKey) return;
  }
}

}  // namespace platform::grkit
