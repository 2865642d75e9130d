// The comparison of the step rules: vibcompare's runs, its table of largest errors and its
// figure, both read from the CSV files it writes (in the figures' worker), and, when
// asked, its runs again on the live study's numbers.
import { element } from './dom.js';
import { COMPARE_CSV, ERRORS_CSV, ENERGY_CSV, DEFAULT_RUNS, STEP_RULES, DAN_FILE } from './programs.js';
import { runSection, replaceInput, fieldChanged } from './sections.js';
import { liveLine, onLiveChange } from './live.js';
import { editableToFile } from './text.js';
import { parsed } from './parsing.js';
import { buildFigure, show, clear } from './figures.js';

// A check box as a field of the section's link: on or off.
function checkField(box) {
  return { get: () => (box.checked ? 'on' : 'off'), set: (v) => {
    if (v !== 'on' && v !== 'off') throw new Error(`"${v}" is neither on nor off`);
    box.checked = v === 'on';
  } };
}

// The live study's numbers reach the comparison this long after they stop changing.
const kFollowMs = 300;
let followTimer = null;

export function buildCompare(s) {
  const id = s.program.name;
  s.runs = element('input', { type: 'text', id: `${id}-runs`, value: DEFAULT_RUNS, spellcheck: 'false',
    autocapitalize: 'off', 'aria-label': `Runs of ${id} (rule:factor, each given as --run)` });
  s.steps = element('input', { type: 'text', id: `${id}-steps`, value: '', spellcheck: 'false',
    autocapitalize: 'off', placeholder: `the n of ${DAN_FILE}`, 'aria-label': `Step counts of ${id} (--steps)` });
  s.target = element('input', { type: 'text', id: `${id}-target`, value: '', spellcheck: 'false',
    autocapitalize: 'off', inputmode: 'decimal', placeholder: 'none',
    'aria-label': `Target error of ${id} in percent (--target)` });
  s.pulse = element('input', { type: 'checkbox', id: `${id}-pulse` });
  s.energy = element('input', { type: 'checkbox', id: `${id}-energy` });
  s.live = element('input', { type: 'checkbox', id: `${id}-live` });
  s.live.addEventListener('change', () => { fieldChanged(s); followLive(s); });
  const place = (...nodes) => { for (const n of nodes) s.inputBox.insertBefore(n, s.buttons); };
  place(element('label', { for: s.runs.id, class: 'file' },
    `Runs (rule:factor …, each given as --run; rules ${STEP_RULES.map((r) => r.name).join(' ')})`), s.runs,
    element('label', { for: s.steps.id, class: 'file' }, 'Step counts (n,n,…, given as --steps)'), s.steps,
    element('label', { for: s.target.id, class: 'file' },
      'Target: the smallest n whose largest errors are at most this % of the exact motion\'s (--target)'), s.target,
    element('label', { for: s.pulse.id, class: 'check' }, s.pulse,
      ' Decide the force\'s switch once per step (--pulse steps)'),
    element('label', { for: s.energy.id, class: 'check' }, s.energy,
      ' The energies of every row as energy.csv (--energy)'),
    element('label', { for: s.live.id, class: 'check' }, s.live, ' Run again on the live study\'s numbers'));
  for (const [name, control] of [['runs', s.runs], ['steps', s.steps], ['target', s.target]]) {
    control.addEventListener('input', () => fieldChanged(s));
    s.fields.set(name, { get: () => control.value, set: (v) => { control.value = v; } });
  }
  for (const [name, box] of [['pulse', s.pulse], ['energy', s.energy]]) {
    box.addEventListener('change', () => fieldChanged(s));
    s.fields.set(name, checkField(box));
  }
  s.fields.set('live', checkField(s.live));
  s.reset = () => {
    s.runs.value = DEFAULT_RUNS; s.steps.value = ''; s.target.value = '';
    s.pulse.checked = false; s.energy.checked = false; s.live.checked = false;
  };
  s.argsOf = () => {
    const args = [];
    for (const run of s.runs.value.split(/[\s,]+/).filter((r) => r)) args.push('--run', run);
    const steps = s.steps.value.trim().split(/[\s,]+/).filter((n) => n).join(',');
    if (steps) args.push('--steps', steps);
    const target = s.target.value.trim();
    if (target) args.push('--target', target);
    if (s.pulse.checked) args.push('--pulse', 'steps');
    if (s.energy.checked) args.push('--energy', ENERGY_CSV);
    return [...args, '--csv', COMPARE_CSV, '--errors', ERRORS_CSV, DAN_FILE];
  };
  s.errorTable = element('table', { id: `${id}-errors`, class: 'numbers' });
  s.figure = buildFigure(id, 'y1 of every run and of the exact motion; the error of y1 against t; the largest error against n');
  s.section.append(element('div', { class: 'study' },
    element('h3', { id: `${id}-errors-title` }, 'Largest |error| over rows 1 to n+1 (y1, y2 in m; V1, V2 in m/s)'),
    element('div', { class: 'table-wrap', tabindex: '0', role: 'region', 'aria-labelledby': `${id}-errors-title` }, s.errorTable),
    s.figure.box));
  s.before = () => {
    s.errorTable.textContent = '';
    clear(s.figure, '');
  };
  s.after = async (result) => {
    await showCompare(s, result);
    if (s.followAgain) { s.followAgain = false; setTimeout(() => followLive(s), 0); }
  };
  onLiveChange(() => followLive(s));
}

// The live study's numbers changed, or were put into the comparison's dan.txt: it runs
// again on them once they rest, if asked to (and still asked then: a run waiting to start
// is dropped when the box is cleared); a run under way finishes first.
function followLive(s) {
  clearTimeout(followTimer);
  if (!s.live.checked) return;
  followTimer = setTimeout(() => {
    if (!s.live.checked) return;
    if (s.running || !s.runner) { s.followAgain = true; return; }
    replaceInput(s, DAN_FILE, editableToFile(liveLine() + '\n'), 'the live study\'s numbers');
    runSection(s.program.name, { noFocus: true });
  }, kFollowMs);
}

async function showCompare(s, result) {
  if (result.code !== 0 || !result.files[ERRORS_CSV]) {
    clear(s.figure, 'No figure: the run did not end well (its screen says why).');
    return;
  }
  s.section.dataset.figure = 'drawing';
  const [errors, figure] = await Promise.all([parsed('csvRecords', result.files[ERRORS_CSV]),
    parsed('compareFigure', result.files[COMPARE_CSV], result.files[ERRORS_CSV])]);
  const columns = ['run', 'n', 'err_y1', 'err_y2', 'err_V1', 'err_V2'];
  s.errorTable.textContent = '';
  s.errorTable.append(element('thead', {}, element('tr', {},
    ...['run', 'n', 'y1, m', 'y2, m', 'V1, m/s', 'V2, m/s'].map((h) => element('th', { scope: 'col' }, h)))));
  const body = element('tbody');
  for (const e of errors) body.append(element('tr', {}, ...columns.map((c) => element('td', {}, e[c]))));
  s.errorTable.append(body);
  if (figure) {
    show(s.figure, figure.panels, `${figure.runs} runs at n = ${figure.counts.join(', ')}; ` +
      'dashed: the exact motion' + (figure.counts.length >= 2 ? '; the last panel on log-log axes.' : '.'));
  }
  s.section.dataset.figure = 'drawn';
}
