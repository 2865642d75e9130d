/*
 * Builds the place text from numtext's lookups: program number, colon, statement number, each
 * padded to four upper-case hexadecimal digits, so program 1 and statement 3 give 0001:0003.
 * withStopPlaces calls stopPlace for each braced marker, so a failed lookup throws out of it too.
 */
#include "tests/support/stop_places.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

#include "numtext/stopplaces.h"

namespace testsupport {

std::string stopProgramNumber(const std::string& program) {
  const std::optional<std::uint16_t> number = numtext::programNumber(program);
  if (!number) throw std::invalid_argument(program + " has no number in numtext/stopplaces.txt");
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(*number));
  return text;
}

std::string stopPlace(const std::string& program, const std::string& marker) {
  const numtext::StatementPlace* statement = numtext::statementNamed(marker);
  if (statement == nullptr) throw std::invalid_argument("no statement is marked " + marker);
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(statement->number));
  return stopProgramNumber(program) + ":" + text;
}

std::string withStopPlaces(const std::string& program, const std::string& text) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t open; (open = text.find('{', at)) != std::string::npos;) {
    const std::size_t close = text.find('}', open);
    // A brace that is never closed ends the search, and the text from it on is copied unchanged.
    if (close == std::string::npos) break;
    out += text.substr(at, open - at) + stopPlace(program, text.substr(open + 1, close - open - 1));
    // Resumes after the closing brace in the source text, so inserted places are not searched
    // again.
    at = close + 1;
  }
  return out + text.substr(at);
}

}  // namespace testsupport
