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
  Fault fault = file_.begin(name_);
  if (fault == Fault::none) fault = platform::osCreate(file_.path(), handle_);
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
      handle_, reinterpret_cast<const std::uint8_t*>(buffer_.data()), buffer_.size());
  if (fault != Fault::none) stop(fault);
  buffer_.clear();
}

void CsvFile::finish() {
  flush();
  Fault fault = platform::osClose(handle_);
  handle_ = platform::kNoHandle;
  if (fault == Fault::none) fault = file_.commit();
  if (fault != Fault::none) stop(fault);
}

void CsvFile::stop(Fault fault) {
  if (handle_ != platform::kNoHandle) platform::osClose(handle_);
  handle_ = platform::kNoHandle;
  file_.abandon();
  numtext::refuseRun(program_, "cannot write " + name_ + ": " + numtext::faultCauseText(fault),
                     fault);
}

}  // namespace study
