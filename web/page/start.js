// The page: the sections at once; the programs, each in a worker of its section (the
// live study has one of its own), as soon as their scripts are in; the inputs kept from
// the last visit, then those of a link; the page is ready when vibextract's input is
// filled too. The page's marks "programs loaded", "first result" (the live study's first
// curves) and "ready" tell how long that took.
import { PROGRAMS, SIMULATIONS, HELPERS, FIRST_RESULT, DAN_FILE } from './programs.js';
import { loadPrograms, ProgramRunner, quietIo } from './runner.js';
import { sections, buildSection, resetSection, applyFields } from './sections.js';
import { buildLive, liveRun } from './live.js';
import { buildCompare } from './compare.js';
import { buildFitQuality } from './fitquality.js';
import { buildModes } from './modes.js';
import { savedInputs, forgetInputs, linkRequest } from './store.js';
import { fileToEditable, bytesOf, putBytes } from './text.js';

// vibextract's input to begin with: vibheun2's result of its dan.txt, unless it has one.
async function fillExtractInput() {
  const [name] = Object.keys(sections.vibextract.inputs);
  const area = sections.vibextract.inputs[name];
  if (area.value !== '') return;
  const dan = bytesOf(sections.vibheun2.inputs[DAN_FILE]);
  const result = await sections.vibheun2.runner.run('vibheun2', { [DAN_FILE]: dan }, [], quietIo());
  if (result.files[FIRST_RESULT] && area.value === '') putBytes(area, result.files[FIRST_RESULT]);
}

function restoreKept() {
  for (const s of Object.values(sections)) {
    const saved = savedInputs(s.program.name);
    if (saved) applyFields(s, Object.entries(saved));
  }
}

// A link's inputs (the part of the address after #) put into their section; what it
// names that the page cannot take is said at the top and in the section.
function followLink() {
  const status = document.getElementById('link-status');
  const asked = linkRequest(location.hash);
  if (!asked) return;
  const s = sections[asked.section];
  const problems = [...asked.problems];
  if (!s) problems.push(`the page has no program "${asked.section}"`);
  else problems.push(...applyFields(s, asked.fields));
  status.textContent = problems.length
    ? `The link could not be followed in full: ${problems.join('; ')}.`
    : `The inputs of ${asked.section} are those of the link.`;
  status.className = problems.length ? 'note fault' : 'note';
  if (s) {
    s.linkNote.textContent = status.textContent;
    s.section.scrollIntoView();
  }
}

function resetAll() {
  forgetInputs();
  for (const s of Object.values(sections)) resetSection(s);
  document.getElementById('link-status').textContent = 'Every input is the example again.';
  history.replaceState(null, '', location.href.split('#')[0]);
}

async function start() {
  const status = document.getElementById('status');
  try {
    for (const p of PROGRAMS) buildSection(p);
    document.getElementById('reset-all').addEventListener('click', resetAll);
    await loadPrograms([...PROGRAMS.map((p) => p.name), ...HELPERS]);
    for (const p of PROGRAMS) sections[p.name].runner = new ProgramRunner([p.name]);
    const fitRunner = HELPERS.includes('fitview') ? new ProgramRunner(['fitview']) : null;
    for (const s of Object.values(sections)) {
      if (s.program.compare) buildCompare(s);
      if (s.program.modes) buildModes(s);
      if (s.program.dialogue && fitRunner) buildFitQuality(s, fitRunner);
      if (s.program.useResult) s.expectedRows = () => rowsOfDan(bytesOf(s.inputs[DAN_FILE]));
    }
    buildLive(new ProgramRunner(SIMULATIONS.map((sim) => sim.name)));
    restoreKept();
    followLink();
    window.addEventListener('hashchange', followLink);
    performance.mark('programs-loaded');
    const filled = fillExtractInput();
    await liveRun();
    performance.mark('first-result');
    await filled;
    status.textContent = 'Ready: the programs run in this page.';
    document.body.dataset.ready = 'yes';
    performance.mark('ready');
  } catch (e) {
    status.textContent = 'The programs could not be loaded: ' + e.message;
    throw e;
  }
}

// The rows a simulation writes for dan.txt: n + 1 (the ninth number), when it is a count.
function rowsOfDan(bytes) {
  const numbers = fileToEditable(bytes).trim().split(/\s+/);
  const n = Number(numbers[8]);
  return Number.isInteger(n) && n >= 1 ? n + 1 : null;
}

start();
