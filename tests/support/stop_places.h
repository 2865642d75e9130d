// The places of the message line, looked up by the marker of the statement, so that the
// tests' tables name statements, not numbers.
#pragma once

#include <string>

namespace testsupport {

// The place that `program` writes for a stop at the statement with that marker, such as
// "0001:0003"; throws std::invalid_argument for a program or a marker the table lacks.
std::string stopPlace(const std::string& program, const std::string& marker);

// The first half of every place that `program` writes, its number: "0008".
std::string stopProgramNumber(const std::string& program);

// `text` with each "{marker}" in it replaced by stopPlace(program, marker).
std::string withStopPlaces(const std::string& program, const std::string& text);

}  // namespace testsupport
