// The fit program on an arbitrary data file and keyboard answers: the input is the data
// file, a NUL byte, then the keys typed (lines of answers); without a NUL there are no
// answers. Every run ends normally, in a fault that the input can cause, or as a break
// when the answers end while a question waits. A normal end leaves the whole report:
// the title, the system of N equations before and after the elimination, and the
// polynomial of N coefficients.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fit/normalequations.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "tests/fuzz/program_harness.h"
#include "tests/support/pattern.h"

// The program's source, with its main routine renamed; its files are reset between runs.
#define main lsqfitMain
#include "fit/lsqfit.cpp"
#undef main

namespace {

const std::set<std::string> kScreenLines = {
    "Vvedite kolichestvo tochek", "Nevernoe kolichestvo tochek", "Vvedite stepen` polinoma",
    "Takoi polinom nevozmozhen"};

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// A row of N elements, " " + the field + " " each, then "  " and the right-hand side.
bool isSystemRow(const std::string& line, std::size_t N) {
  // The pattern of each N, made when it is first needed.
  static std::map<std::size_t, testsupport::Pattern> rows;
  auto row = rows.find(N);
  if (row == rows.end()) {
    const std::string element = "( +-?[0-9]+\\.[0-9]{5} )";
    const std::string rowEnd = "  +-?[0-9]+\\.[0-9]{5}";
    row = rows.emplace(N, testsupport::Pattern(element + "{" + std::to_string(N) + "}" + rowEnd))
              .first;
  }
  return row->second.matchesWhole(line);
}

void checkReport(const std::string& report) {
  const std::vector<std::string> lines = linesOf(report);
  fuzzrun::require(lines.size() >= 7, "the report's parts");
  const std::size_t N = (lines.size() - 5) / 2;
  fuzzrun::require(lines.size() == 2 * N + 5 && N >= 1 && N <= 16, "two systems of N rows");
  fuzzrun::require(lines[0] == "Metod naimen`hih kvadratov", "the title");
  fuzzrun::require(lines[1] == "Ishodnaya matrica (D/F)", "the first system's line");
  fuzzrun::require(lines[N + 2] == "   Poluchenaya matrica (D/F)", "the second system's line");
  fuzzrun::require(lines[2 * N + 3] == "Poluchenyi polinom", "the polynomial's line");
  for (std::size_t row = 0; row < N; ++row) {
    fuzzrun::require(isSystemRow(lines[2 + row], N), "row of the first system: " + lines[2 + row]);
    fuzzrun::require(isSystemRow(lines[N + 3 + row], N),
                     "row of the second system: " + lines[N + 3 + row]);
  }
  std::string polynomial = " V=-?[0-9]+\\.[0-9]{4}";
  for (std::size_t k = 1; k < N; ++k) {
    polynomial += "\\+\\(-?[0-9]+\\.[0-9]{4}\\)t\\^" + std::to_string(k);
  }
  fuzzrun::require(testsupport::Pattern(polynomial).matchesWhole(lines.back()),
                   "the polynomial of N coefficients: " + lines.back());
  fuzzrun::require(report.size() < 2 || report.substr(report.size() - 2) != "\r\n",
                   "no line end after the polynomial");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzrun::InScratchFolder folder("fuzz-fit");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  fuzzrun::writeFile(std::string(dataFileName), input.substr(0, split));
  fuzzrun::setKeys(split == std::string_view::npos ? "" : input.substr(split + 1));
  fuzzrun::removeFile(std::string(reportFileName));
  // The program's own files, as at the start of a run.
  dataFile = TextFile();
  reportFile = TextFile();

  char name[16] = "lsqfit";
  char* argv[] = {name, nullptr};
  const fuzzrun::Outcome outcome = fuzzrun::run([&] { lsqfitMain(1, argv); });
  fuzzrun::requireEnd(outcome, {0, 106, 200, 205, 207, 255});

  const std::vector<std::string> screen = linesOf(outcome.screen);
  const bool fault = outcome.code != 0 && outcome.code != 255;
  for (std::size_t i = 0; i + (fault ? 1 : 0) < screen.size(); ++i) {
    fuzzrun::require(kScreenLines.count(screen[i]) == 1, "a line of the dialogue: " + screen[i]);
  }
  const std::optional<std::string> report = fuzzrun::readFile(std::string(reportFileName));
  fuzzrun::require(report.has_value() && report->starts_with("Metod naimen`hih kvadratov\r\n"),
                   "the title is written before anything is asked");
  if (outcome.code == 0) checkReport(*report);
  return 0;
}
