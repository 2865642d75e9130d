// The program's lines on standard error: each begins with the program's name, "curveplot:
// ...", whichever layer writes it (the kit, numtext's stops and warnings).
#pragma once

#include <string_view>

namespace platform {

// The name that begins every line (the program's identity, not the name it was started by);
// empty until the program sets it, and then nothing is written.
void setProgramName(std::string_view name);
std::string_view messageName();

// "<program>: <text>" and a line break on standard error; line breaks inside the text
// become blanks, so that it stays one line.
void errorLine(std::string_view text);

}  // namespace platform
