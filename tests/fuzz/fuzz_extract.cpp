// vibextract on arbitrary result files: the input is the file. Every run ends normally or
// refuses the file with 106 and writes nothing; a normal end writes the six files in CR LF
// lines: the plot files with one line for each of up to 100 rows, the fit files with
// every row's t and value (up to 32767 rows).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/tests/sim_reference.h"
#include "tests/fuzz/program_harness.h"

// vibextract's main routine, compiled from its source.
int vibextractMain(int argc, char** argv);

namespace {

const char* const kOutputs[] = {"D.txt", "D2.txt", "V1.txt", "V2.txt", "danV1.txt", "danV2.txt"};

// The rows that the summary says were read.
std::size_t rowsRead(const std::string& screen) {
  const std::size_t colon = screen.find(": ");
  fuzzrun::require(colon != std::string::npos, "the summary names the file");
  return std::stoul(screen.substr(colon + 2));
}

void checkRun(const fuzzrun::Outcome& outcome) {
  // The file is there and the disk is not full: only a file that is no table remains.
  fuzzrun::requireEnd(outcome, {0, 106});
  if (outcome.code != 0) {
    for (const char* name : kOutputs) {
      fuzzrun::require(!fuzzrun::readFile(name), std::string(name) + " not written at 106");
    }
    return;
  }
  const std::size_t rows = rowsRead(outcome.screen);
  fuzzrun::require(rows >= 1 && rows <= 32768, "1 to 32768 rows");
  for (const char* name : kOutputs) {
    const std::optional<std::string> text = fuzzrun::readFile(name);
    fuzzrun::require(text.has_value(), std::string(name) + " is written");
    const std::optional<std::vector<std::string>> lines = simref::crlfLines(*text);
    fuzzrun::require(lines.has_value(), std::string(name) + ": whole lines, each with CR LF");
    const bool fit = name[0] == 'd';
    const std::size_t expected = fit ? 2 * std::min<std::size_t>(rows, 32767)
                                     : std::min<std::size_t>(rows, 100);
    fuzzrun::require(lines->size() == expected, std::string(name) + ": the number of lines");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzrun::InScratchFolder folder("fuzz-extract");
  fuzzrun::writeFile("rez22.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  for (const char* name : kOutputs) fuzzrun::removeFile(name);
  char program[] = "vibextract";
  char file[] = "rez22.txt";
  char* argv[] = {program, file, nullptr};
  checkRun(fuzzrun::run([&] { vibextractMain(2, argv); }));
  return 0;
}
