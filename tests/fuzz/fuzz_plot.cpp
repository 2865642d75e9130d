// curveplot on arbitrary plot files, drawing on the offscreen screen: the input is D.txt,
// D2.txt, V1.txt and V2.txt one after another, each ended by a NUL byte; a file whose
// part is missing does not exist. Every run ends normally, with a missing file, or with
// a bad number.
#include <cstdint>
#include <string>
#include <string_view>

#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "platform/grkit.h"
#include "tests/fuzz/program_harness.h"

// The plot sequence's source; its files and its heap block are reset between runs.
#include "plot/plot.cpp"

namespace {

constexpr const char* kPlotFiles[] = {"D.txt", "D2.txt", "V1.txt", "V2.txt"};

// The program-wide values as at the start of a run.
void resetProgram() {
  plot::dFile = numtext::TextFile();
  plot::d2File = numtext::TextFile();
  plot::v1File = numtext::TextFile();
  plot::v2File = numtext::TextFile();
  plot::plotTables = plot::PlotTables();
  delete[] plot::blockBuffer.data();
  plot::blockBuffer = {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzrun::InScratchFolder folder("fuzz-plot");
  platform::grkit::useOffscreen();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  int files = 0;
  for (const char* name : kPlotFiles) {
    const std::size_t end = input.find('\0');
    if (end == std::string_view::npos) {
      fuzzrun::removeFile(name);
      continue;
    }
    fuzzrun::writeFile(name, input.substr(0, end));
    input.remove_prefix(end + 1);
    ++files;
  }
  resetProgram();

  const fuzzrun::Outcome outcome = fuzzrun::run([] {
    numtext::startRun();
    plot::runPlot();
  });
  fuzzrun::requireEnd(outcome, {0, 2, 106});
  // D.txt is read whole before the other files are opened.
  fuzzrun::require(files == 4 ? outcome.code != 2 : outcome.code != 0, "a missing file stops");
  fuzzrun::require(files > 0 || outcome.code == 2, "D.txt missing stops at once");
  return 0;
}
