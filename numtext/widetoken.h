// Number tokens read at full precision: the value of a real token (the syntax of
// convertRealToken, tokens.h) in quadruple precision, for the work that needs the file's
// numbers as written, not as the 6-byte real keeps them.
#pragma once

#include <optional>
#include <string_view>

#include "numtext/widefloat.h"

namespace numtext {

// The quadruple nearest the token's decimal value when its digits, leading zeros aside,
// are at most 34 and the power of ten is within 10^±48 (one rounding of exact operands);
// beyond, within a few units of the last place. Every build gives the same value (the
// plain operations of IEEE quadruple only). Empty for a token that is no real token.
std::optional<wide::Quad> convertWideRealToken(std::string_view token);

}  // namespace numtext
