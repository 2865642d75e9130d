// The facts of the programs' code that the page shows, written as JSON to FILE (standard
// output when none is given) from the same constants the programs use, so that the page
// restates none of them:
//   {"simulations": {"input": "dan.txt"},                       what the simulations read
//    "stepRules": [{"name": "euler", "title": "Euler"}, ...],   the table of steppers
//    "vibcompare": {"defaultRuns": ["heun:2", ...]},            its runs unless told
//    "vibmodes": {"defaultDampings": "2,0.5,1"},                its factors unless told
//    "vibextract": {"outputs": ["D.txt", ...]},                 the files it writes
//    "curveplot": {"inputs": ["D.txt", ...]}}                   the files it reads
// Usage: programfacts [FILE]. The page's build runs it under node and web/assemble.py puts
// its answer into the page's script.
#include <cstdio>
#include <string>
#include <string_view>

#include "plot/stopwords.h"
#include "sim/model.h"
#include "sim/modes.h"
#include "sim/steppers.h"
#include "vibcompare/settings.h"
#include "vibextract/extract.h"

namespace {

// A JSON string: the text in quotes, with a quote, a backslash or a control character
// escaped.
std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A JSON list of the texts.
template <typename Texts, typename Text>
std::string jsonList(const Texts& texts, Text text) {
  std::string out = "[";
  for (const auto& item : texts) out += (out.size() > 1 ? ", " : "") + jsonString(text(item));
  return out + "]";
}

}  // namespace

int main(int argc, char** argv) {
  std::string json =
      "{\"simulations\": {\"input\": " + jsonString(simulation::kDanFile) + "},\n \"stepRules\": [";
  const char* separator = "";
  for (const simulation::Stepper& stepper : simulation::kSteppers) {
    json += separator;
    json += "{\"name\": " + jsonString(stepper.name) + ", \"title\": " + jsonString(stepper.title) +
            "}";
    separator = ", ";
  }
  const auto same = [](std::string_view text) { return text; };
  json += "],\n \"vibcompare\": {\"defaultRuns\": " + jsonList(vibcompare::kDefaultRuns, same) +
          "},\n \"vibmodes\": {\"defaultDampings\": " + jsonString(vibmodes::kDefaultDampings) +
          "},\n \"vibextract\": {\"outputs\": " + jsonList(vibextract::kOutputNames, same) +
          "},\n \"curveplot\": {\"inputs\": " +
          jsonList(plot::kPlotFiles, [](const plot::PlotFile& file) { return file.name; }) + "}}\n";
  std::FILE* out = argc > 1 ? std::fopen(argv[1], "wb") : stdout;
  if (!out) {
    std::fprintf(stderr, "programfacts: %s cannot be made\n", argv[1]);
    return 1;
  }
  const bool written = std::fputs(json.c_str(), out) >= 0 && std::fflush(out) == 0;
  if (out != stdout && std::fclose(out) != 0) return 1;
  return written ? 0 : 1;
}
