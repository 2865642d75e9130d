// The numbers of the stop places, from one table (numtext/stopplaces.txt): each program has
// its number, and each statement where a fault can stop a run has its stable name (its
// marker, a comment of "@stop" and the name at the statement) and its number. The message line
// writes the place as PPPP:SSSS, the program's number and the statement's, so an edit elsewhere
// moves nothing. The build makes the lines of each marked statement from the markers
// (numtext/stopplaces.py); a stop looks its place up there, only when it stops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "numtext/place.h"

namespace numtext {

struct ProgramNumber {
  const char* program;
  std::uint16_t number;
};

// A marked statement: its name, its source (from the source folder), its lines and number.
struct StatementPlace {
  const char* name;
  const char* source;
  unsigned firstLine, lastLine;
  std::uint16_t number;
};

// The generated tables.
extern const ProgramNumber kProgramNumbers[];
extern const std::size_t kProgramNumberCount;
extern const StatementPlace kStatementPlaces[];
extern const std::size_t kStatementPlaceCount;

// The program's number; none for a program the table does not list.
std::optional<std::uint16_t> programNumber(std::string_view program);

// The marked statement that holds `where`; nullptr for a place without a marker.
const StatementPlace* statementAt(SourcePlace where);

// The statement of that marker; nullptr for none.
const StatementPlace* statementNamed(std::string_view name);

}  // namespace numtext
