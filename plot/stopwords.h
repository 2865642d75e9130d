// The words of curveplot's stops and warnings, for plot.cpp and main.cpp: each fault place
// passes one of these, and the stop writes it on standard error after "curveplot: ",
// beside the message line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numtext/options.h"
#include "numtext/plainwords.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"

namespace plot {

using numtext::Fault;

struct PlotFile {
  std::string_view name;
  std::string_view holds;
};
constexpr std::array<PlotFile, 4> kPlotFiles = {{
    {"D.txt", "100 lines of a time and the height of mass 1 in pixels"},
    {"D2.txt", "100 lines of a time and the height of mass 2 in pixels"},
    {"V1.txt", "100 lines of a time and the velocity of mass 1 as an integer"},
    {"V2.txt",
     "100 lines of a time and the velocity of mass 2 as an integer; its times "
     "label the grid"},
}};

inline std::string_view holdsOf(std::string_view file) {
  for (const PlotFile& plotFile : kPlotFiles) {
    if (plotFile.name == file) return plotFile.holds;
  }
  return "";
}

// A plot file that cannot be opened, read or closed.
inline std::string plotFileWords(Fault code, std::string_view file) {
  std::string words = numtext::inputFileWords(file, code, holdsOf(file));
  if (code == Fault::fileNotFound) words += "; vibextract makes the four plot files from a run";
  return words;
}

// A bad number in point `point` of a plot file, the token on line `line` as the reading saw
// it: the time (a real) or the value (an integer).
inline std::string plotLineWords(Fault code, std::string_view file, int point, int line) {
  if (code != Fault::badNumber) return plotFileWords(code, file);
  const numtext::BadToken& token = numtext::lastBadToken();
  const std::string what = token.integer ? "the value of point " : "the time of point ";
  std::string words = numtext::badTokenPlace(token, line) + what + std::to_string(point) + " is " +
                      numtext::badTokenWords(token);
  if (token.integer && file.starts_with("D")) words += " (the height in whole pixels)";
  return words;
}

inline std::string waitWords(Fault code) {
  return "cannot read standard input while the plot waits for Enter: " +
         numtext::faultCauseText(code);
}

inline std::string memoryWords(Fault code) {
  return "no memory for the copy of the screen block: " + numtext::faultCauseText(code);
}

// One warning for the plot files that hold fewer than 100 points: the missing points read
// as 0, and missing times of V2.txt label the grid 0.00. `points` counts the lines of each
// file of kPlotFiles that hold a point, in its order; an unknown count says nothing.
inline void noticeShortPlotFiles(const std::array<std::optional<std::int32_t>, 4>& points) {
  std::string words;
  bool shortV2 = false;
  for (std::size_t i = 0; i < kPlotFiles.size(); ++i) {
    const PlotFile& plotFile = kPlotFiles[i];
    const std::optional<std::int32_t> lines = points[i];
    if (!lines || *lines >= 100) continue;
    words += (words.empty() ? "" : ", ") + std::string(plotFile.name) + " holds " +
             std::to_string(*lines);
    shortV2 = shortV2 || plotFile.name == "V2.txt";
  }
  if (words.empty()) return;
  words += " of the 100 points a plot file gives: the missing ones read as 0";
  if (shortV2) words += ", and V2.txt's missing times label the grid 0.00";
  numtext::warn(words);
}

// What an ignored argument may have been meant for: a picture's name wants --png before it.
inline std::string ignoredHint(const numtext::CommandLine& line) {
  for (const std::string& argument : line.ignored) {
    if (!argument.starts_with("-")) return "for a picture: curveplot --png " + argument;
  }
  return "curveplot [--png FILE [--scale K]] reads D.txt, D2.txt, V1.txt, V2.txt of the "
         "current folder";
}

}  // namespace plot
