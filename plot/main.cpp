// curveplot: shows the plot of D.txt, D2.txt, V1.txt and V2.txt until Enter is pressed.
#include "numtext/options.h"
#include "numtext/runstop.h"
#include "plot/plot.h"

namespace {

constexpr char kHelp[] =
    "Plots the displacements of the two masses against time in a window.\n"
    "Reads D.txt, D2.txt, V1.txt and V2.txt in the current folder: 100 lines\n"
    "of a time and an integer each. Waits for Enter (or the window closed).\n"
    "Exit code 0; 1 when no display can be opened; a fault code after a\n"
    "\"Runtime error\" line.\n";

}  // namespace

int main(int argc, char** argv) {
  numtext::startRun();
  numtext::answerStandardOptions(argc, argv, {"curveplot", VIB_VERSION, kHelp});
  plot::runPlot();
}
