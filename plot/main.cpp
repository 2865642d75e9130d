// curveplot: the plot of D.txt, D2.txt, V1.txt, V2.txt until Enter; with --png, as a picture.
#include <cstdint>
#include <optional>
#include <string_view>

#include "numtext/options.h"
#include "numtext/runstop.h"
#include "numtext/tokens.h"
#include "plot/plot.h"
#include "plot/stopwords.h"

namespace {
using numtext::answerStandardOptions;
using numtext::CommandLine;
using numtext::convertIntegerToken;
using numtext::Fault;
using numtext::faultCauseText;
using numtext::finishRun;
using numtext::ProgramIdentity;
using numtext::readCommandLine;
using numtext::refuse;
using numtext::startRun;
using numtext::warnIgnored;
using plot::ignoredHint;
using plot::kLargestPictureScale;
using plot::runPlot;
using plot::writePlotPicture;

constexpr std::string_view kUsages[] = {"--png FILE [--scale K]"};
constexpr std::string_view kPictureOptions[] = {"--png", "--scale"};
constexpr char kHelp[] =
    "Plots the displacements of the two masses against time in a window.\n"
    "Reads D.txt, D2.txt, V1.txt and V2.txt in the current folder: 100 lines\n"
    "of a time and an integer each. Waits for Enter (or the window closed).\n"
    "With --png, writes the plot to FILE as a PNG picture of 640 K x 480 K pixels\n"
    "(K = 1 to 8, default 1) instead, without a display and without waiting.\n"
    "Exit code 0; 1 when no display can be opened; a fault code after a\n"
    "\"Runtime error\" line.\n";
constexpr ProgramIdentity kProgram{VIB_PROGRAM_NAME, VIB_VERSION, kUsages,
                                   [] { return std::string(kHelp); }};

struct PictureRequest {
  std::string file;
  int scale = 1;
};

// --png FILE and --scale K (with --png only), as the command line gives them; the other
// arguments are ignored (main warns of them).
std::optional<PictureRequest> readPictureRequest(const CommandLine& line) {
  std::optional<PictureRequest> request;
  int scale = 1;
  for (const auto& [option, value] : line.options) {
    const std::string token = value.value_or("");
    if (option == "--png") {
      // @stop plot.pngWithoutName
      if (!value) refuse(Fault::fileNotFound, "--png needs the name of the picture file");
      request = PictureRequest{token};
    } else if (option == "--scale") {
      // A whole number from 1 to 8; "--scale" at the end of the line is no number either.
      const std::optional<std::int32_t> k = convertIntegerToken(token);
      if (!k || *k < 1 || *k > kLargestPictureScale) {
        refuse(Fault::badNumber,  // @stop plot.scaleRefused
               "--scale \"" + std::string(token) + "\" is not a whole number from 1 to 8");
      }
      scale = *k;
    }
  }
  if (request) request->scale = scale;
  return request;
}

// The plot written as the picture; a picture that cannot be written is a stop with its
// fault.
[[noreturn]] void runPlotPicture(const PictureRequest& request) {
  const Fault fault = writePlotPicture(request.file, request.scale);
  if (fault != Fault::none) {
    // @stop plot.pictureWrite
    refuse(fault, "cannot write " + request.file + ": " + faultCauseText(fault));
  }
  finishRun();
}

}  // namespace

int main(int argc, char** argv) {
  startRun();
  answerStandardOptions(argc, argv, kProgram);
  const CommandLine line = readCommandLine(argc, argv, kPictureOptions, 0);
  warnIgnored(line, ignoredHint(line));
  const std::optional<PictureRequest> picture = readPictureRequest(line);
  constexpr std::string_view kPlotFileNames[] = {"D.txt", "D2.txt", "V1.txt", "V2.txt"};
  if (picture) numtext::refuseOverInput(picture->file, kPlotFileNames);
  if (picture) runPlotPicture(*picture);
  runPlot();
}
