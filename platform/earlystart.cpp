// Linked into every native program (suite_program), never into a library: the handlers of
// the stop signals set before anything else of the process runs, the libraries' own
// start-up too, so that a signal in its first moments ends it as the run's stop does
// (SIGINT with 255). A shared object may not hold this section.
#include "platform/console.h"

namespace {

extern "C" void installStopHandlersFirst(int, char**, char**) { platform::installStopHandlers(); }

[[gnu::used, gnu::section(".preinit_array")]] void (*const earlyStopHandlers)(int, char**, char**) =
    installStopHandlersFirst;

}  // namespace
