// The reader of the simulation's input record.
#include "sim/daninput.h"

#include <cstdint>

#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "sim/stopwords.h"

namespace simulation {

using numtext::Fault;
using numtext::ioCheck;
using numtext::readInteger;
using numtext::readReal;
using numtext::skipLine;
using numtext::TextFile;
using numtext::TokenTrail;

// The nine numbers in one read statement; the rest of the line is skipped.
SimInput readInput(TextFile& file) {
  TokenTrail trail;
  file.trail = &trail;
  SimInput input;
  input.m1 = readReal(file);
  input.m2 = readReal(file);
  input.d1 = readReal(file);
  input.d2 = readReal(file);
  input.y10 = readReal(file);
  input.y20 = readReal(file);
  input.V10 = readReal(file);
  input.V20 = readReal(file);
  input.n = static_cast<std::int16_t>(readInteger(file));  // its low 16 bits
  skipLine(file);
  file.trail = nullptr;
  input.source = InputSource{file.name, trail.tokens, trail.last};
  // @stop sim.inputRead
  ioCheck([&](Fault code) { return inputReadWords(code, input.source, trail); });
  return input;
}

}  // namespace simulation
