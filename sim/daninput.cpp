// The reader of the simulation's input record.
#include "sim/daninput.h"

#include <cstdint>

#include "numtext/plainwords.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"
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

SimInput readDanFile(const std::string& file) {
  TextFile dan;
  // Closed again however the reading ends: a host whose exit trap takes a stop back (the
  // Python module) goes on with the process.
  struct Closing {
    TextFile& file;
    ~Closing() {
      if (file.mode != numtext::FileMode::closed) numtext::closeFile(file);
    }
  } closing{dan};
  numtext::openRead(dan, file);
  if (numtext::pendingIoFault != Fault::none) {
    const Fault code = numtext::pendingIoFault;
    // @stop sim.danFileOpen
    numtext::refuse(code, "cannot read " + file + ": " + numtext::faultCauseText(code));
  }
  const SimInput input = readInput(dan);
  numtext::closeFile(dan);
  // @stop sim.danFileRead
  ioCheck([&](Fault code) {
    return numtext::inputFileWords(file, code, "m1 m2 d1 d2 y10 y20 V10 V20 n");
  });
  return input;
}

std::optional<std::string> stepCountRefusal(const SimInput& input, const std::string& file) {
  const InputSource& source = input.source;
  const bool held = source.count >= 9;  // the reader saw the ninth number
  const std::optional<std::int32_t> written =
      held ? numtext::convertIntegerToken(source.nText) : std::optional<std::int32_t>(0);
  if (written && *written == input.n && input.n >= 1) return std::nullopt;
  std::string words = held ? "n is " + numtext::quotedToken(source.nText) + " in " + file
                           : "n is missing in " + file + " (it holds fewer than 9 numbers)";
  if (held && !(written && *written == input.n)) {
    words += ", kept in 16 bits as " + std::to_string(input.n);
  }
  return words + " (n is the number of steps, 1 to 32767)";
}

}  // namespace simulation
