// curveplot drawing on the offscreen screen, for the fault tests: the program's whole
// sequence, which needs no display. An argument, when given, is the limit of open files
// that the run starts with (a limit below what the loader needs can only be set here);
// the font file is then not looked for, so that the plot files alone count.
#include <sys/resource.h>

#include <cstdlib>

#include "numtext/runstop.h"
#include "platform/grkit.h"
#include "plot/plot.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    const rlim_t limit = std::strtoul(argv[1], nullptr, 10);
    const rlimit files{limit, limit};
    if (::setrlimit(RLIMIT_NOFILE, &files) != 0) return 125;
    platform::grkit::setFontDirectories({});
  }
  numtext::startRun();
  numtext::setProgramName("curveplot");  // it stands in for curveplot, in its words too
  platform::grkit::useOffscreen();
  plot::runPlot();
}
