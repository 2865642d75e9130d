// The words of the fit's stops and warnings, for lsqfit.cpp alone: each fault place there
// passes one of these (or is in the group of one), and the stop writes it on standard
// error after "<program>: ", beside the message line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "fit/normalequations.h"
#include "numtext/plainwords.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"

namespace {

using numtext::badTokenPlace;
using numtext::badTokenWords;
using numtext::Fault;
using numtext::faultCauseText;
using numtext::inputFileWords;
using numtext::outputFileWords;
using numtext::shortNumber;

constexpr std::string_view kDataFile = VIB_DATA_FILE;
constexpr std::string_view kReportFile = VIB_REPORT_FILE;
constexpr std::string_view kDataHolds = "the times t, one a line, then the values V, one a line";

std::string dataOpenWords(Fault code) { return inputFileWords(kDataFile, code, kDataHolds); }

std::string reportCreateWords(Fault code) { return outputFileWords(kReportFile, code, false); }

std::string reportWriteWords(Fault code) { return outputFileWords(kReportFile, code, true); }

std::string screenWords(Fault code) {
  return "cannot write the dialogue on standard output: " + faultCauseText(code);
}

// An answer that is no whole number, or standard input that ends while the question waits.
std::string answerWords(Fault code, std::string_view question, std::string_view example) {
  const std::string program(numtext::programName());
  if (code == Fault::breakSignal) {
    return "standard input ended while " + std::string(question) +
           " was asked; give each answer on a line of its own, as in printf '" +
           std::string(example) + "' | " + program;
  }
  if (code != Fault::badNumber)
    return "cannot read " + std::string(question) + ": " + faultCauseText(code);
  return std::string(question) +
         " must be a whole number: " + numtext::quotedToken(numtext::lastBadToken().text);
}

std::string countWords(Fault code) { return answerWords(code, "the number of points", "3\\n1\\n"); }

std::string degreeWords(Fault code) { return answerWords(code, "the degree", "3\\n1\\n"); }

// A value of the data file: the time t or the value V of point `point`; a bad one began on
// line `line`, as the reading saw it.
std::string dataValueWords(Fault code, const char* name, int point, int line) {
  if (code != Fault::badNumber) return inputFileWords(kDataFile, code, kDataHolds);
  const numtext::BadToken& token = numtext::lastBadToken();
  return badTokenPlace(token, line) + std::string(name) + " of point " + std::to_string(point) +
         " is " + badTokenWords(token);
}

// A count that does not take the data file as it is: a warning, the run unchanged. Each
// line of the file that holds a token is one value (its first token); `valueLines` is the
// count of them, and when it is unknown nothing is said.
void noticeDataCount(std::int16_t count, std::optional<std::int32_t> valueLines) {
  if (!valueLines) return;
  const int values = *valueLines;
  const int needed = 2 * count;
  if (values == needed) return;
  const std::string file(kDataFile);
  const std::string n = std::to_string(count);
  if (values < needed) {
    numtext::warn(file + " holds " + std::to_string(values) + " values, fewer than the " +
                  std::to_string(needed) + " (" + n + " times t, then " + n +
                  " values V) that the count " + n + " needs: the missing ones read as 0");
    return;
  }
  std::string words = file + " holds " + std::to_string(values) + " values, not 2 x " + n +
                      ": the times t are its first " + n + " values, the values V the next " + n +
                      ", the rest is not read";
  if (values % 2 == 0)
    words += " (the count for the whole file is " + std::to_string(values / 2) + ")";
  numtext::warn(words);
}

// The largest magnitude of `values[1..count]`, for the words of an overflow.
template <class Table>
numtext::Real6 largestOf(const Table& values, int count) {
  numtext::Real6 largest;
  for (int i = 1; i <= count; ++i) {
    if (abs(values[i]) > largest) largest = abs(values[i]);
  }
  return largest;
}

std::string beyondWords(std::string_view what, const fit::FitTables& t) {
  return std::string(what) + " goes beyond 1.7e38, the largest real: degree " +
         std::to_string(t.degree) + " takes the sums of t^p (p up to " +
         std::to_string(2 * t.degree) + ") and of V t^p over the points, and in " +
         std::string(kDataFile) + " the times reach " +
         shortNumber(largestOf(t.abscissa, t.pointCount)) + ", the values " +
         shortNumber(largestOf(t.ordinate, t.pointCount)) + "; take a lower degree, or other units";
}

std::string assemblyWords(Fault code, const fit::FitTables& t) {
  if (code != Fault::overflow) return faultCauseText(code);
  return beyondWords("a sum of the normal equations", t);
}

// A zero pivot: fewer different times than coefficients, as when all times are 0.
std::string eliminationWords(Fault code, const fit::FitTables& t) {
  if (code != Fault::divisionByZero) return beyondWords("the elimination", t);
  int row = 1;
  while (row < t.degree + 1 && !t.normalMatrix[row][row].isZero()) ++row;
  std::set<std::array<std::uint8_t, 6>> times;
  for (int i = 1; i <= t.pointCount; ++i) times.insert(t.abscissa[i].toBytes());
  std::string words = "the pivot of row " + std::to_string(row) +
                      " of the normal equations is 0, and the elimination (without row "
                      "exchanges) divides by it";
  if (times.size() < static_cast<std::size_t>(t.degree + 1)) {
    words += ": the times in " + std::string(kDataFile) + " take " + std::to_string(times.size()) +
             (times.size() == 1 ? " value" : " different values") + ", fewer than the " +
             std::to_string(t.degree + 1) + " coefficients of degree " + std::to_string(t.degree) +
             " need; the highest degree they allow is " + std::to_string(times.size() - 1);
  }
  return words;
}

std::string substitutionWords(Fault code, const fit::FitTables& t) {
  return code == Fault::overflow ? beyondWords("the back substitution", t) : faultCauseText(code);
}

}  // namespace
