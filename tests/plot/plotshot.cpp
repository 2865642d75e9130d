// plotshot FOLDER OUTPUT.ppm: runs curveplot's plot on the offscreen screen with FOLDER as
// its current folder and standard input at its end, and writes the screen as it stands
// when the run ends (a binary PPM image in the kit's palette). Exit code: the run's.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "numtext/runstop.h"
#include "platform/grkit.h"
#include "plot/plot.h"
#include "tests/plot/shared_screen.h"
#include "tests/support/program_run.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: plotshot FOLDER OUTPUT.ppm\n";
    return 64;
  }
  plottest::SharedScreen screen(platform::grkit::kScreenWidth, platform::grkit::kScreenHeight);
  const testsupport::RunResult result =
      testsupport::runInChild(std::filesystem::absolute(argv[1]), [&] {
        numtext::startRun();
        platform::grkit::useOffscreen(screen.width(), screen.height(),
                                      {screen.data(), screen.size()});
        plot::runPlot();
      });
  std::cout << result.output;
  std::cerr << result.errors;

  std::ofstream out(argv[2], std::ios::binary);
  out << "P6\n" << screen.width() << " " << screen.height() << "\n255\n";
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const platform::grkit::Rgb rgb = platform::grkit::kPalette[screen.at(x, y)];
      out.put(static_cast<char>(rgb.r)).put(static_cast<char>(rgb.g)).put(static_cast<char>(rgb.b));
    }
  }
  if (!out) {
    std::cerr << "plotshot: cannot write " << argv[2] << "\n";
    return 74;
  }
  return result.exitCode;
}
