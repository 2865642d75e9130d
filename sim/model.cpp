// The model of the two masses: the damping coefficient and the derived constants
// (docs/model.md).
#include "sim/model.h"

#include "numtext/functions.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "numtext/tokens.h"
#include "sim/stopwords.h"

namespace simulation {

using numtext::explained;
using numtext::Explaining;
using numtext::Fault;
using numtext::sqrt;
using numtext::operator""_r;

// --- Constants -------------------------------------------------------------------------

// c = dampingFactor * (m1 + m2) * g / ((d1 + d2) * omega): for the factors 2, 0.5 and 1 in
// the form of the program with that factor (so c is that program's, to the bit), for any
// other in the form of the factor 2 with the factor in place of 2.
Real6 dampingCoefficient(Real6 m1, Real6 m2, Real6 d1, Real6 d2, Real6 g, Real6 omega, Real6 factor,
                         const InputSource& source) {
  const auto words = [&](Fault code) {
    return constantStopWords(code, {Fault::divisionByZero, dampingZeroWords}, source);
  };
  if (factor == 2_r) {
    return (((m1 + m2) * 2_r) * g) / explained((d1 + d2) * omega, words);  // @stop sim.damping.two
  } else if (factor == 0.5_r) {
    return ((m1 + m2) * g) / explained(((d1 + d2) * 2_r) * omega, words);  // @stop sim.damping.half
  } else if (factor == 1_r) {
    return ((m1 + m2) * g) / explained((d1 + d2) * omega, words);  // @stop sim.damping.one
  }
  // @stop sim.damping.other
  return (((m1 + m2) * factor) * g) / explained((d1 + d2) * omega, words);
}

// Gravity, the spring stiffnesses, the frequency of the force, the damping coefficient,
// the span (three times the longer of the two periods) and the step.
SimConstants deriveConstants(const SimInput& in, Real6 dampingFactor) {
  // The words of each place, naming the input as its reading saw it.
  const InputSource& source = in.source;
  const auto overflowWords = [&source](Fault code) { return constantsWords(code, source); };
  const auto with = [&source](ConstantStop stop) {
    return [&source, stop](Fault code) { return constantStopWords(code, stop, source); };
  };
  const auto d1Zero = with({Fault::divisionByZero, d1ZeroWords});
  const auto d2Zero = with({Fault::divisionByZero, d2ZeroWords});
  const auto massSum = with({Fault::divisionByZero, massSumZeroWords});
  const auto omegaRoot = with({Fault::invalidOperation, omegaRootWords});
  const auto m1Zero = with({Fault::divisionByZero, m1ZeroWords});
  const auto t1Root = with({Fault::invalidOperation, t1RootWords});
  const auto k2Zero = with({Fault::divisionByZero, k2ZeroWords});
  const auto t2Root = with({Fault::invalidOperation, t2RootWords});
  const auto nZero = with({Fault::divisionByZero, nZeroWords});

  SimConstants sim;
  const Explaining overflow(overflowWords);
  const Real6 g = 9.8_r;  // 4. Gravity.
  sim.m1 = in.m1;
  sim.m2 = in.m2;
  sim.g = g;

  // 5-12. Derived constants.
  sim.k1 = (in.m1 * g) / explained(in.d1, d1Zero);            // @stop sim.k1
  sim.k2 = ((in.m1 + in.m2) * g) / explained(in.d2, d2Zero);  // @stop sim.k2
  // @stop sim.omega
  sim.omega = sqrt((sim.k1 + sim.k2) / explained(in.m1 + in.m2, massSum), omegaRoot);
  sim.c = dampingCoefficient(in.m1, in.m2, in.d1, in.d2, g, sim.omega, dampingFactor, source);
  sim.T1 = sqrt(in.m1 / explained(sim.k1, m1Zero), t1Root) * 6.28_r;  // @stop sim.T1
  sim.T2 = sqrt(in.m2 / explained(sim.k2, k2Zero), t2Root) * 6.28_r;  // @stop sim.T2
  // @stop sim.Tmax
  sim.Tmax = sim.T1 > sim.T2 ? 3_r * sim.T1 : 3_r * sim.T2;  // three times the longer
  // Tmax / 2 and m1 * g for the acceleration of mass 1. Neither can fault: a half is
  // exact, and m1 * g has been formed for k1 already.
  sim.halfTmax = sim.Tmax / 2_r;
  sim.m1g = in.m1 * g;
  sim.h = sim.Tmax / explained(Real6::fromInteger(in.n), nZero);  // @stop sim.h
  return sim;
}

}  // namespace simulation
