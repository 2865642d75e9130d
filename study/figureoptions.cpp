/*
 * Turns the figure options of a parsed command line into requests, then draws the figure once per
 * request.
 */
#include "study/figureoptions.h"

namespace study {

std::vector<FigureRequest> figureRequests(const numtext::CommandLine& line) {
  std::vector<FigureRequest> requests;
  for (const auto& [name, value] : line.options) {
    const std::optional<FigureFormat> format = figureFormatOf(name);
    // Options that name no format or carry no value are passed over.
    if (format && value) requests.push_back(FigureRequest{*format, name, *value});
  }
  return requests;
}

void writeFigures(std::string_view program, const Figure& figure,
                  std::span<const FigureRequest> requests) {
  // A fault in one file ends the run, so later requests are not begun.
  for (const FigureRequest& request : requests) {
    writeFigure(program, figure, request.format, request.file);
  }
}

}  // namespace study
