#include "study/csvfile.h"

#include <cstdint>
#include <utility>

#include "numtext/runstop.h"
#include "platform/console.h"

namespace study {

namespace {
constexpr std::size_t kChunk = 64 * 1024;  // bytes passed on at a time
}

CsvFile::CsvFile(std::string_view program, std::string name)
    : program_(program), name_(std::move(name)) {
  const Fault fault = file_.begin(name_);
  if (fault != Fault::none) stop(fault);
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

void CsvFile::line(std::string_view text) { line({text}); }

void CsvFile::flush() {
  const Fault fault = platform::osWrite(
      file_.handle(), reinterpret_cast<const std::uint8_t*>(buffer_.data()), buffer_.size());
  if (fault != Fault::none) stop(fault);
  buffer_.clear();
}

void CsvFile::finish() {
  flush();
  const Fault fault = file_.commit();
  if (fault != Fault::none) stop(fault);
}

void CsvFile::stop(Fault fault) {
  file_.abandon();
  // @stop study.csvWrite
  numtext::refuseRun(program_, "cannot write " + name_ + ": " + numtext::faultCauseText(fault),
                     fault);
}

}  // namespace study
