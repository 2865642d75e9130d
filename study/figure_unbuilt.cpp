// Builds without the plotting library (WebAssembly): no figures. Programs ask
// figuresBuilt() and refuse their figure options before anything runs.
#include "numtext/runstop.h"
#include "study/figure.h"

namespace study {

bool figuresBuilt() { return false; }

void writeFigure(std::string_view program, const Figure& /*figure*/, FigureFormat /*format*/,
                 const std::string& name) {
  // @stop study.figuresUnbuilt
  numtext::refuseRun(program, "cannot write " + name + ": this build draws no figures",
                     platform::Fault::generalFailure);
}

}  // namespace study
