// The page's programs, from the build's list of them (a record a program with its build
// settings), each shown in the section of its role: the simulations, vibextract, curveplot,
// the fits and the comparison of the step rules, in this order. fitview has no section: it
// tells each fit's quality in the fit's section. What the programs' code defines (the step
// rules, the study programs' defaults) comes from the build too (CODE_FACTS).
import { BUILT_PROGRAMS, CODE_FACTS } from './build.js';

// The simulations' input (the study programs are given the same name).
export const DAN_FILE = CODE_FACTS.simulations.input;
// The step rules of the table of steppers, by name: { name, title }.
export const STEP_RULES = CODE_FACTS.stepRules;
const stepTitle = (name) => STEP_RULES.find((rule) => rule.name === name).title;
// The plot files curveplot reads, and what vibextract writes: those and the fits' data.
export const PLOT_FILES = CODE_FACTS.curveplot.inputs;
const EXTRACTED_FILES = CODE_FACTS.vibextract.outputs;
// vibextract's input to begin with: the result of the first simulation, vibheun2's.
const setting = (program, name) => BUILT_PROGRAMS.find((r) => r.name === program).settings[name];
export const FIRST_RESULT = setting('vibheun2', 'RESULT_FILE');
// The files the comparison writes (--csv, --errors) and the runs it makes unless told.
export const COMPARE_CSV = 'compare.csv';
export const ERRORS_CSV = 'errors.csv';
export const ENERGY_CSV = 'energy.csv';
export const DEFAULT_RUNS = CODE_FACTS.vibcompare.defaultRuns.join(' ');
// The frequency response vibmodes writes (--frf), and its damping factors unless told.
export const MODES_CSV = 'frf.csv';
export const MODES_DAMPINGS = CODE_FACTS.vibmodes.defaultDampings;

// The roles, in the page's order. A console program's screen is a terminal of 80 columns;
// a study program writes a stream, its lines shown whole.
function pageProgram(record) {
  const { name, kind, settings } = record;
  if (settings.RESULT_FILE && settings.STEP_RULE && settings.DAMPING) {
    return { name, role: 0, inputs: [DAN_FILE], outputs: [settings.RESULT_FILE], columns: 80,
      useResult: settings.RESULT_FILE,
      what: `simulation, ${stepTitle(settings.STEP_RULE)} step, damping factor ${settings.DAMPING}` };
  }
  if (name === 'vibextract') {
    return { name, role: 1, inputs: [FIRST_RESULT], arguments: FIRST_RESULT, outputs: EXTRACTED_FILES,
      columns: 80, useExtract: true, what: "a simulation's result to the plot files and the fits' data" };
  }
  if (name === 'curveplot' && kind === 'graphics') {
    return { name, role: 2, inputs: PLOT_FILES, outputs: [], screen: true, columns: 80,
      what: 'the displacement curves on the graphics screen' };
  }
  if (settings.DATA_FILE && settings.REPORT_FILE && kind === 'console') {
    return { name, role: 3, inputs: [settings.DATA_FILE], outputs: [settings.REPORT_FILE], columns: 80,
      dialogue: true, what: 'least-squares polynomial fit, console dialogue' };
  }
  if (name === 'vibcompare') {
    return { name, role: 4, inputs: [DAN_FILE], outputs: [COMPARE_CSV, ERRORS_CSV], compare: true,
      columns: Infinity, what: 'the step rules and damping factors beside the exact motion' };
  }
  if (name === 'vibmodes') {
    return { name, role: 5, inputs: [DAN_FILE], outputs: [MODES_CSV], modes: true, columns: Infinity,
      what: 'the modes, their damping, each rule\'s stability limit and the frequency response' };
  }
  return null;  // a program the page has no section for
}

export const PROGRAMS = BUILT_PROGRAMS.map(pageProgram).filter((p) => p)
  .map((p, order) => ({ ...p, order })).sort((a, b) => a.role - b.role || a.order - b.order);
export const SIMULATIONS = PROGRAMS.filter((p) => p.useResult)
  .map((p) => ({ name: p.name, result: p.useResult }));
// Programs that serve other sections: fitview, for the fits' quality.
export const HELPERS = BUILT_PROGRAMS.map((r) => r.name).filter((name) => name === 'fitview');
