// The parts of the figures that need no plotting library.
#include <array>

#include "study/figure.h"

namespace study {

Colour curveColour(int k) {
  // The colours are red, green and blue from 0 to 255; the size of this table alone sets where the
  // palette repeats.
  static constexpr std::array<Colour, 10> kPalette = {{{31, 119, 180},
                                                       {214, 39, 40},
                                                       {44, 160, 44},
                                                       {255, 127, 14},
                                                       {148, 103, 189},
                                                       {140, 86, 75},
                                                       {227, 119, 194},
                                                       {127, 127, 127},
                                                       {188, 189, 34},
                                                       {23, 190, 207}}};
  const int n = static_cast<int>(kPalette.size());
  // C++'s % keeps the sign of k, so a second remainder brings a negative index into 0 to 9: k = -3
  // gives -3, then 7, then 7; k = 12 gives 2, then 12, then 2.
  return kPalette[static_cast<std::size_t>(((k % n) + n) % n)];
}

// Matches the whole option, case included; any other text gives nullopt.
std::optional<FigureFormat> figureFormatOf(std::string_view option) {
  if (option == "--png") return FigureFormat::png;
  if (option == "--svg") return FigureFormat::svg;
  if (option == "--pdf") return FigureFormat::pdf;
  return std::nullopt;
}

}  // namespace study
