// The two ends of a run: the fault stop with its message line, and the normal end. Both
// end through the console, whose exit hook (set by startRun, textfile.h) writes out the
// completed output of the files still open.
//
// Every stop is explained in plain words: one line "<program>: <cause>" on standard error
// beside the message line, which stays as it is. The explanation comes from the fault
// place itself: a statement passes its Explain to ioCheck, an operation may carry one in its
// operand (explained, real6.h), and a group of operations is explained by the Explaining
// that the program sets around it.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "numtext/place.h"
#include "platform/faultcode.h"

namespace numtext {

// The fault codes, as the whole runtime names them.
using platform::Fault;

// What a stop says after "<program>: ", as a function of the fault code: the cause in plain
// words, naming the file, the line, the value and the token where they exist, and what to
// do. An Explain refers to its text or its callable, which must outlive it: a temporary
// passed to a call lives to the end of the statement, and an Explaining holds a named one.
class Explain {
 public:
  Explain(const char* text) : text_(text) {}  // the same words for every code
  Explain(std::string (*words)(Fault)) : words_(words) {}
  template <class F>
  requires(!std::is_function_v<F> && std::is_invocable_r_v<std::string, const F&, Fault>)
      Explain(const F& words) {
    refer(words);
  }

  // Words that are a callable object or a function pointer held elsewhere, read only when
  // they are needed (an Explaining's own).
  template <class F>
  static Explain referringTo(const F& words) {
    Explain why("");
    why.refer(words);
    return why;
  }

  std::string operator()(Fault code) const {
    if (call_ != nullptr) return call_(callable_, code);
    if (words_ != nullptr) return words_(code);
    return text_;
  }

 private:
  template <class F>
  void refer(const F& words) {
    callable_ = &words;
    call_ = [](const void* f, Fault code) -> std::string {
      return (*static_cast<const F*>(f))(code);
    };
  }

  const char* text_ = "";
  std::string (*words_)(Fault) = nullptr;
  const void* callable_ = nullptr;
  std::string (*call_)(const void*, Fault) = nullptr;
};

// The Explaining in force: the stack of groups, innermost first.
class ExplainingScope {
 public:
  explicit ExplainingScope(const Explain& why);
  ~ExplainingScope();
  ExplainingScope(const ExplainingScope&) = delete;
  ExplainingScope& operator=(const ExplainingScope&) = delete;

  const Explain& why() const { return why_; }

 private:
  Explain why_;
  ExplainingScope* outer_;
};

// While it lives, a stop that its fault place does not explain itself is explained by it
// (the innermost one counts): for a group of operations whose values the program names.
// It holds its words, a function or a callable object of the fault code:
//   const Explaining stepping([&](Fault code) { return stepWords(code, i); });
template <class F>
class Explaining : ExplainingScope {
 public:
  explicit Explaining(F words)
      : ExplainingScope(Explain::referringTo(words_)), words_(std::move(words)) {}

 private:
  F words_;
};

// The name that begins every line of the run on standard error (options.h sets it from the
// program's identity). Empty until then: a stop then writes no explanation.
void setProgramName(std::string_view name);
std::string_view programName();

// Writes "Runtime error NNN at PPPP:SSSS." (CR LF) on standard output and ends the run
// with the code as exit code. PPPP is the program's number, SSSS the number of the marked
// statement that holds `where` (numtext/stopplaces.h); a place without a marker is written
// as its source file's number and its line. Before it, the explanation on standard error:
// `why`, else the innermost Explaining.
[[noreturn, gnu::cold, gnu::noinline]] void faultStop(Fault code,
                                                      SourcePlace where = SourcePlace::current());
[[noreturn, gnu::cold, gnu::noinline]] void faultStop(Fault code, const Explain& why,
                                                      SourcePlace where = SourcePlace::current());

// A stop that the program explains: the line "<program>: <why>" on standard error, then
// the fault stop of `code`.
[[noreturn, gnu::cold, gnu::noinline]] void refuse(Fault code, std::string_view why,
                                                   SourcePlace where = SourcePlace::current());
// The same in the name of `program`, for a part that several programs share.
[[noreturn, gnu::cold, gnu::noinline]] void refuseRun(std::string_view program,
                                                      std::string_view why, Fault code,
                                                      SourcePlace where = SourcePlace::current());

// The explanation of the innermost Explaining for `code` on standard error, if there is
// one: for an end of the run that has no message line (the end of standard input while a
// question waits).
void explainEnd(Fault code);

// A surprise that does not stop the run: "<program>: <what>" on standard error.
void warn(std::string_view what);

// The cause of a fault as the message line names it: "access denied (5)".
std::string faultCauseText(Fault code);

// Runs body(context); a fault stop of `code` in it (a fault of the real arithmetic, not a
// refusal) ends the body there instead of the run: nothing is written, the Explaining in
// force is put back, and the result is false with the fault's place in `where`. The jump
// passes over the body's frames, so they must hold nothing with a destructor (the step
// rules hold only reals); for a caller that goes on after a fault, such as a comparison
// that marks a run as blown up and runs the others.
bool runCatching(Fault code, void (*body)(const void*), const void* context, SourcePlace& where);

// The same for a callable: catchingFault(Fault::overflow, [&] { ... }, where).
template <class F>
bool catchingFault(Fault code, const F& body, SourcePlace& where) {
  return runCatching(
      code, [](const void* f) { (*static_cast<const F*>(f))(); }, &body, where);
}

// A memory request that cannot be met, anywhere in the run (operator new, or a library's
// std::bad_alloc that nothing catches): the stop with fault 203 and the words "out of
// memory while <activity>", the unfinished whole files removed. startRun sets it up, with
// the activity "running" until the program tells a closer one.
void stopWhenMemoryRunsOut();
void noteActivity(const char* activity);  // "reading the table", a text that stays

// The normal end: exit code 0, no message.
[[noreturn]] void finishRun();

}  // namespace numtext
