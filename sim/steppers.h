// The table of step rules, by name: the programs choose theirs at build time, vibcompare
// at run time. A rule joins with its line here.
#pragma once

#include <string_view>

#include "sim/model.h"
#include "sim/morerules.h"
#include "sim/rules.h"

namespace simulation {

struct Stepper {
  std::string_view name;   // as options and files write it: "heun"
  std::string_view title;  // as reports and figures write it: "Heun"
  int stages;              // evaluations of the accelerations in a step
  StepResult (*step)(const SimState&, const SimConstants&);
};

inline constexpr Stepper kSteppers[] = {
    {"euler", "Euler", 1, eulerStep},
    {"heun", "Heun", 2, heunStep},
    {"rk4", "RK4", 4, rk4Step},
    {"symplectic", "symplectic Euler", 1, symplecticStep},
    {"newmark", "Newmark", 2, newmarkStep},
    {"newmark-linear", "Newmark linear", 2, newmarkLinearStep},
};

// The rule of that name, nullptr for none.
constexpr const Stepper* findStepper(std::string_view name) {
  for (const Stepper& stepper : kSteppers) {
    if (stepper.name == name) return &stepper;
  }
  return nullptr;
}

}  // namespace simulation
