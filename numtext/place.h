// Where a statement stands in the program. A default argument of SourcePlace::current()
// captures the place of the call, so a fault can name the statement where it arose (its
// number, by the marker of the statement: numtext/stopplaces.h).
#pragma once

namespace numtext {

struct SourcePlace {
  const char* file = "";
  unsigned line = 0;

  static constexpr SourcePlace current(const char* file = __builtin_FILE(),
                                       unsigned line = __builtin_LINE()) {
    return SourcePlace{file, line};
  }
};

}  // namespace numtext
