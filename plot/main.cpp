// curveplot: shows the plot of D.txt, D2.txt, V1.txt and V2.txt until Enter is pressed.
#include <string_view>

#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "plot/plot.h"

namespace {

// --help and --version are the only options; any other argument is ignored.
void answerOptions(int argc, char** argv) {
  using numtext::writeLineEnd;
  using numtext::writeText;
  for (int a = 1; a < argc; ++a) {
    const std::string_view option = argv[a];
    if (option != "--help" && option != "--version") continue;
    numtext::TextFile& screen = numtext::screen();
    writeText(screen, "curveplot " VIB_VERSION);
    writeLineEnd(screen);
    if (option == "--help") {
      writeText(screen, "Plots the displacements of the two masses against time in a window.");
      writeLineEnd(screen);
      writeText(screen, "Reads D.txt, D2.txt, V1.txt and V2.txt in the current folder: 100 lines");
      writeLineEnd(screen);
      writeText(screen, "of a time and an integer each. Waits for Enter (or the window closed).");
      writeLineEnd(screen);
      writeText(screen, "Exit code 0; 1 when no display can be opened; a fault code after a");
      writeLineEnd(screen);
      writeText(screen, "\"Runtime error\" line.");
      writeLineEnd(screen);
    }
    numtext::ioCheck();
    numtext::finishRun();
  }
}

}  // namespace

int main(int argc, char** argv) {
  numtext::startRun();
  answerOptions(argc, argv);
  plot::runPlot();
}
