#include "study/csvfile.h"

#include <utility>

#include "numtext/place.h"
#include "platform/console.h"

namespace study {

namespace {

constexpr std::size_t kChunk = 64 * 1024;  // bytes passed on at a time

// Where a fault of a CSV file stops the run: the place its stop line names.
// @stop study.csvWrite
constexpr numtext::SourcePlace kCsvStop = numtext::SourcePlace::current();

}  // namespace

CsvFile::CsvFile(std::string_view program, std::string name)
    : file_(program, std::move(name), kCsvStop) {
  buffer_.reserve(kChunk + 256);
}

void CsvFile::line(std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) buffer_ += ',';
    buffer_ += field;
    first = false;
  }
  buffer_ += "\r\n";
  if (buffer_.size() >= kChunk) flush();
  platform::pollBreak();  // the page's Stop reaches a long file here
}

// The braces select the list overload; without them this would call itself forever.
void CsvFile::line(std::string_view text) { line({text}); }

void CsvFile::flush() {
  file_.write(buffer_);
  buffer_.clear();
}

void CsvFile::finish() {
  flush();
  file_.finish();
}

}  // namespace study
