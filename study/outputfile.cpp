/*
 * Hands bytes straight to a whole-file writer and turns a fault from opening, writing or
 * completing into one stop.
 */
#include "study/outputfile.h"

#include <cstdint>
#include <utility>

#include "numtext/runstop.h"
#include "platform/osfile.h"

namespace study {

using platform::Fault;

OutputFile::OutputFile(std::string_view program, std::string name, numtext::SourcePlace stopPlace)
    : program_(program), name_(std::move(name)), stopPlace_(stopPlace) {
  // Uses name_, since the parameter `name` has been moved from.
  const Fault fault = file_.begin(name_);
  if (fault != Fault::none) stop(fault);
}

// Leaves the file held after a fault, so the caller still has to end it.
Fault OutputFile::tryWrite(std::string_view bytes) {
  return platform::osWrite(file_.handle(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           bytes.size());
}

void OutputFile::write(std::string_view bytes) {
  const Fault fault = tryWrite(bytes);
  if (fault != Fault::none) stop(fault);
}

void OutputFile::finish() {
  const Fault fault = file_.commit();
  if (fault != Fault::none) stop(fault);
}

void OutputFile::stop(Fault fault) {
  // Must come first: refuseRun does not return here, so no later line could remove the temporary.
  file_.abandon();
  numtext::refuseRun(program_, "cannot write " + name_ + ": " + numtext::faultCauseText(fault),
                     fault, stopPlace_);
}

}  // namespace study
