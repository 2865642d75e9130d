// The reader of the simulation's input: the nine numbers of dan.txt (or the file given)
// in one read statement, then the rest of the line skipped. It keeps what it saw of the
// tokens (InputSource), so the words of a stop and the notice of n never read the file
// again.
#pragma once

#include <optional>
#include <string>

#include "numtext/textfile.h"
#include "sim/model.h"

namespace simulation {

// Reads the input record from `file`, open for reading; the statement's check stops the
// run on a fault (a bad token is 106), in words that name the file.
SimInput readInput(numtext::TextFile& file);

// The study programs' read of a dan.txt by name: opened, read in one statement by the
// simulations' own reader (a bad number stops the run with their words and message line),
// closed; a file that cannot be read is refused, naming it.
SimInput readDanFile(const std::string& file);

// The words for n as written in `file` when it makes no study's run: outside 1 to 32767, or
// not the number its 16 bits keep (40000 is kept as -25536 and makes no step); nothing when
// it is a number of steps as written.
std::optional<std::string> stepCountRefusal(const SimInput& input, const std::string& file);

}  // namespace simulation
