// The figure options of the study programs, one part of each program's option table:
// --png, --svg and --pdf, each the name of a file of the one figure in that format, given
// at most once. A program adds what its figure shows to --png's help, reads the figures
// asked for from its command line, and writes them all from one drawing:
//
//   constexpr auto kOptions = numtext::joinedOptions(kOwnOptions,
//                                                    study::figureOptions("the figure: ..."));
//   const std::vector<study::FigureRequest> figures = study::figureRequests(line);
//   ...
//   study::writeFigures("vibmodes", figure, figures);
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "numtext/options.h"
#include "study/figure.h"

namespace study {

// The table's entries of the figure options; `shows` is --png's help, what the figure shows.
constexpr std::array<numtext::OptionSpec, 3> figureOptions(std::string_view shows) {
  using numtext::ValueKind;
  return {{{"--png", ValueKind::outputFile, "FILE", false, shows},
           {"--svg", ValueKind::outputFile, "FILE", false, "the same figure as SVG"},
           {"--pdf", ValueKind::outputFile, "FILE", false, "the same figure as PDF"}}};
}

// One figure file asked for.
struct FigureRequest {
  FigureFormat format;
  std::string option;  // "--png", for the words of a refusal
  std::string file;
};

// The figure files that the command line asks for, in its order.
std::vector<FigureRequest> figureRequests(const numtext::CommandLine& line);

// Writes `figure` to each file asked for, in their order; a fault stops the run
// (writeFigure).
void writeFigures(std::string_view program, const Figure& figure,
                  std::span<const FigureRequest> requests);

}  // namespace study
