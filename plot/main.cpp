// curveplot: shows the plot of D.txt, D2.txt, V1.txt and V2.txt until Enter is pressed.
#include "numtext/runstop.h"
#include "plot/plot.h"

int main() {
  numtext::startRun();
  plot::runPlot();
}
