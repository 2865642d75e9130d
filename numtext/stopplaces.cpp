#include "numtext/stopplaces.h"

namespace numtext {

namespace {

// Whether the compiler's name of the source, as it was given the file, is `source`: the
// same path from the source folder, or one that ends in it after a '/'.
bool sameSource(std::string_view compiled, std::string_view source) {
  if (compiled.size() < source.size()) return false;
  if (compiled.substr(compiled.size() - source.size()) != source) return false;
  return compiled.size() == source.size() || compiled[compiled.size() - source.size() - 1] == '/';
}

}  // namespace

std::optional<std::uint16_t> programNumber(std::string_view program) {
  for (std::size_t i = 0; i < kProgramNumberCount; ++i) {
    if (kProgramNumbers[i].program == program) return kProgramNumbers[i].number;
  }
  return std::nullopt;
}

const StatementPlace* statementAt(SourcePlace where) {
  for (std::size_t i = 0; i < kStatementPlaceCount; ++i) {
    const StatementPlace& place = kStatementPlaces[i];
    if (where.line >= place.firstLine && where.line <= place.lastLine &&
        sameSource(where.file, place.source)) {
      return &place;
    }
  }
  return nullptr;
}

const StatementPlace* statementNamed(std::string_view name) {
  for (std::size_t i = 0; i < kStatementPlaceCount; ++i) {
    if (kStatementPlaces[i].name == name) return &kStatementPlaces[i];
  }
  return nullptr;
}

}  // namespace numtext
