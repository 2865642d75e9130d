// The one driver of a run: rows 1 to n+1 of the table, in the order of the programs. For
// i = 1 to n+1 (at least once): t[i+1] = t[i] + h, row i+1 by the rule, then row i is
// handed to onRow(i, row). A fault in row i+1 thus stops the run with rows 1 to i-1
// handed on; the last pass computes row n+2 too, which nobody sees. A fault in the steps
// is explained in the words of the motion (step i, t of row i). Inlined where it is
// called, so the rule's step and onRow cost what they cost written out.
#pragma once

#include <cstdint>
#include <type_traits>

#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "sim/model.h"
#include "sim/steppers.h"
#include "sim/stopwords.h"

namespace simulation {

// onRow(std::int32_t i, const SimState& row) for each row i = 1 to n+1; an onRow that
// returns a bool ends the run early by returning false (a comparison that has seen a run
// blow up), which costs the programs nothing: theirs returns nothing.
template <class OnRow>
[[gnu::always_inline]] inline void runSteps(const Stepper& rule, const SimConstants& model,
                                            const SimInput& input, OnRow&& onRow) {
  const std::int32_t n = input.n;
  std::int32_t i = 1;
  SimState row{Real6(), input.y10, input.y20, input.V10, input.V20};  // row i
  const numtext::Explaining stepping(
      [&](Fault code) { return motionWords(code, i, row.t, rule, model, input); });
  do {
    SimState next;             // row i+1
    next.t = row.t + model.h;  // @stop sim.stepTime
    const StepResult step = rule.step(row, model);
    next.y1 = step.y1;
    next.V1 = step.V1;
    next.y2 = step.y2;
    next.V2 = step.V2;
    if constexpr (std::is_same_v<std::invoke_result_t<OnRow&, std::int32_t, const SimState&>,
                                 bool>) {
      if (!onRow(i, static_cast<const SimState&>(row))) return;
    } else {
      onRow(i, static_cast<const SimState&>(row));
    }
    row = next;
    i = i + 1;
  } while (!(i > n + 1));
}

}  // namespace simulation
