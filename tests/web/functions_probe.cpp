// The standard functions of Real6 on operands given as 12 hexadecimal digits (the six
// bytes, byte 0 first), one a line on standard input: for each, one line with the
// results of sqrt, sin, ln and exp in the same form, or the fault code in their place.
// Built natively and for node, so that the two can be compared operand by operand.
#include <array>
#include <cstdint>
#include <cstdio>

#include "numtext/functions.h"

namespace {

using numtext::Fault;
using numtext::Real6;

void print(Real6 x, Fault fault) {
  if (fault != Fault::none) {
    std::printf(" fault%d", static_cast<int>(fault));
    return;
  }
  std::printf(" ");
  for (const std::uint8_t byte : x.toBytes()) std::printf("%02X", byte);
}

}  // namespace

int main() {
  std::array<unsigned, 6> b{};
  while (std::scanf("%2x%2x%2x%2x%2x%2x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) == 6) {
    std::array<std::uint8_t, 6> bytes{};
    for (int i = 0; i < 6; ++i) bytes[i] = static_cast<std::uint8_t>(b[i]);
    const Real6 x = Real6::fromBytes(bytes);
    Fault fault = Fault::none;
    const Real6 root = numtext::squareRoot(x, fault);
    print(root, fault);
    print(numtext::sine(x), Fault::none);
    fault = Fault::none;
    const Real6 log = numtext::naturalLog(x, fault);
    print(log, fault);
    fault = Fault::none;
    const Real6 power = numtext::exponential(x, fault);
    print(power, fault);
    std::printf("\n");
  }
}
