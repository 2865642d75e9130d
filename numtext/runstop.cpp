#include "numtext/runstop.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "numtext/stopplaces.h"
#include "platform/console.h"
#include "platform/messages.h"

namespace numtext {

namespace {

// The number of a source file: the CRC-16 (CCITT) of its base name.
std::uint16_t sourceFileNumber(std::string_view path) {
  // Only the base name counts, so the number stays the same when the sources are built from
  // another folder.
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint16_t crc = 0xFFFF;
  for (char ch : path) {
    crc ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(ch) << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021)
                           : static_cast<std::uint16_t>(crc << 1);
    }
  }
  return crc;
}

// Null outside all scopes. Each scope keeps the previous value and restores it, so scopes must end
// in the reverse order of their start.
ExplainingScope* innermost = nullptr;

// The runCatching under way, innermost first.
struct Catcher {
  std::jmp_buf jump;
  Fault code;
  SourcePlace where;
  ExplainingScope* innermost;
  Catcher* outer;
};
Catcher* catcher = nullptr;

// A fault that a runCatching takes back: the jump to it.
void catchIfAsked(Fault code, SourcePlace where) {
  if (catcher == nullptr || catcher->code != code) return;
  catcher->where = where;
  std::longjmp(catcher->jump, 1);
}

void errorLine(std::string_view text) { platform::errorLine(text); }

// The two numbers of the place: the program's and the marked statement's (0000 for a
// program the table does not list); for a statement without a marker, the number of its
// source file and its line.
struct PlaceNumbers {
  unsigned first, second;
};

PlaceNumbers placeNumbers(SourcePlace where) {
  if (const StatementPlace* statement = statementAt(where)) {
    return {programNumber(programName()).value_or(0), statement->number};
  }
  return {sourceFileNumber(where.file), where.line & 0xFFFF};
}

// The message line and the end of the run.
[[noreturn]] void stop(Fault code, SourcePlace where) {
  const PlaceNumbers place = placeNumbers(where);
  char text[64];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", exitCode(code) & 0xFF,
                place.first, place.second);
  platform::exitProcess(code, text);
}

}  // namespace

ExplainingScope::ExplainingScope(const Explain& why) : why_(why), outer_(innermost) {
  innermost = this;
}

ExplainingScope::~ExplainingScope() { innermost = outer_; }

void setProgramName(std::string_view name) { platform::setProgramName(name); }

std::string_view programName() { return platform::messageName(); }

void faultStop(Fault code, SourcePlace where) {
  catchIfAsked(code, where);
  // A place without words of its own: the group's, else the cause as the code names it.
  errorLine(innermost != nullptr ? innermost->why()(code) : faultCauseText(code));
  stop(code, where);
}

void faultStop(Fault code, const Explain& why, SourcePlace where) {
  catchIfAsked(code, where);
  errorLine(why(code));
  stop(code, where);
}

void refuse(Fault code, std::string_view why, SourcePlace where) {
  errorLine(why);
  stop(code, where);
}

// Takes the program name as an argument, so it does not depend on setProgramName having run.
void refuseRun(std::string_view program, std::string_view why, Fault code, SourcePlace where) {
  platform::errorWrite(std::string(program) + ": " + std::string(why) + "\n");
  stop(code, where);
}

bool runCatching(Fault code, void (*body)(const void*), const void* context, SourcePlace& where) {
  Catcher self{{}, code, {}, innermost, catcher};
  catcher = &self;
  // However the body ends (it returns, a fault jumps back here, or a harness's exit trap
  // unwinds it with an exception), the catcher in force is again the one before.
  struct Restore {
    const Catcher& self;
    ~Restore() { catcher = self.outer; }
  } restore{self};
  if (setjmp(self.jump) != 0) {
    // Caught: the scopes that the jump passed over are gone.
    innermost = self.innermost;
    where = self.where;
    return false;
  }
  body(context);
  return true;
}

// Writes the scope's explanation and returns without ending the run; outside a scope it writes
// nothing.
void explainEnd(Fault code) {
  if (innermost != nullptr) errorLine(innermost->why()(code));
}

void warn(std::string_view what) { errorLine(what); }

std::string faultCauseText(Fault code) {
  return std::string(platform::faultCause(code)) + " (" + std::to_string(exitCode(code)) + ")";
}

void finishRun() { platform::exitProcess(Fault::none); }

namespace {

const char* activityNow = "running";
void* memoryReserve = nullptr;  // given back for the words of the stop

[[noreturn]] void stopOutOfMemory() {
  std::free(memoryReserve);
  memoryReserve = nullptr;
  std::set_new_handler(nullptr);  // a second failure while the words are made: no loop
  refuse(Fault::notEnoughMemory, std::string("out of memory while ") + activityNow);
}

void onMemoryRequestRefused() { stopOutOfMemory(); }

// An exception that nothing caught: an allocation's is the memory stop, any other ends the
// process as a fault of the program (SIGABRT).
[[noreturn]] void onUncaughtException() {
  if (const std::exception_ptr thrown = std::current_exception()) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::bad_alloc&) {
      stopOutOfMemory();
    } catch (...) {
    }
  }
  std::abort();
}

}  // namespace

void stopWhenMemoryRunsOut() {
  if (memoryReserve == nullptr) memoryReserve = std::malloc(64 * 1024);
  std::set_new_handler(onMemoryRequestRefused);
  std::set_terminate(onUncaughtException);
}

void noteActivity(const char* activity) { activityNow = activity; }

}  // namespace numtext
