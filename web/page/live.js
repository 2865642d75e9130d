// The live study: the nine numbers of dan.txt, each a box and a slider; every change
// runs the chosen simulation again and draws y1 and y2 against t, with units and the
// values of the ticks; a run that stops says why, in the stop's own words. "Use these
// numbers" puts them into dan.txt of the simulations (and of the comparison).
import { element } from './dom.js';
import { SIMULATIONS, DAN_FILE } from './programs.js';
import { sections, replaceInput } from './sections.js';
import { editableToFile, textOf } from './text.js';
import { parsed } from './parsing.js';
import { drawFigure, clearFigure } from './plotter.js';

const LIVE_VALUES = [
  { name: 'm1', unit: 'kg', min: 0.1, max: 10, step: 0.1, value: 1 },
  { name: 'm2', unit: 'kg', min: 0.1, max: 10, step: 0.1, value: 1 },
  { name: 'd1', unit: 'm', min: 0.005, max: 1, step: 0.001, value: 0.098 },
  { name: 'd2', unit: 'm', min: 0.005, max: 1, step: 0.001, value: 0.196 },
  { name: 'y10', unit: 'm', min: -1, max: 1, step: 0.01, value: 0 },
  { name: 'y20', unit: 'm', min: -1, max: 1, step: 0.01, value: 0 },
  { name: 'V10', unit: 'm/s', min: -3, max: 3, step: 0.01, value: 0 },
  { name: 'V20', unit: 'm/s', min: -3, max: 3, step: 0.01, value: 0 },
  { name: 'n', unit: 'steps', min: 1, max: 2000, step: 1, value: 100 },
];

const live = { values: [], busy: false, again: false, runner: null, listeners: [] };

// `listener` is told each change of the numbers (once they are the numbers to use).
export function onLiveChange(listener) { live.listeners.push(listener); }

export function buildLive(runner) {
  live.runner = runner;
  const select = document.getElementById('live-program');
  for (const sim of SIMULATIONS) select.append(element('option', { value: sim.name }, sim.name));
  select.addEventListener('change', liveChanged);
  const box = document.getElementById('live-sliders');
  for (const v of LIVE_VALUES) {
    const range = element('input', { type: 'range', id: `live-${v.name}`, min: v.min, max: v.max,
      step: v.step, value: v.value, 'aria-label': `${v.name} (${v.unit}), slider` });
    const number = element('input', { type: 'number', id: `live-${v.name}-value`, step: 'any', value: v.value,
      'aria-label': `${v.name} (${v.unit})` });
    range.addEventListener('input', () => { number.value = range.value; liveChanged(); });
    // An empty or unfinished box leaves its slider where it is; the run takes the slider.
    number.addEventListener('input', () => {
      if (number.value !== '' && Number.isFinite(Number(number.value))) range.value = number.value;
      liveChanged();
    });
    box.append(element('label', { for: number.id }, v.name, element('span', { class: 'unit' }, v.unit)),
      range, number);
    live.values.push({ range, number });
  }
  document.getElementById('live-use').addEventListener('click', useLiveNumbers);
}

// The line of dan.txt: each box as typed, or its slider's value where the box is empty.
export function liveLine() {
  return live.values.map(({ range, number }) => (number.value.trim() !== '' ? number.value.trim() : range.value))
    .join(' ');
}

function liveChanged() {
  if (!live.runner) return;
  for (const listener of live.listeners) listener();
  if (live.busy) { live.again = true; return; }
  liveRun();
}

function setBusy(on) {
  live.busy = on;
  document.getElementById('live').dataset.busy = on ? 'yes' : 'no';
}

export async function liveRun() {
  setBusy(true);
  const program = document.getElementById('live-program').value;
  const sim = SIMULATIONS.find((x) => x.name === program);
  performance.mark('live-run-start');
  let screen = '', words = '';
  const result = await live.runner.run(program, { [DAN_FILE]: editableToFile(liveLine() + '\n') }, [], {
    screen: (bytes) => { screen += textOf(bytes); },
    error: (bytes) => { words += textOf(bytes); },
  });
  const figure = await parsed('liveFigure', result.files[sim.result]);
  drawLive(figure, result.code, screen, words);
  const elapsed = performance.measure('live-run', 'live-run-start').duration;
  document.getElementById('live-time').textContent = `run and drawing: ${elapsed.toFixed(0)} ms`;
  setBusy(false);
  if (live.again) { live.again = false; liveRun(); }
}

// The nine numbers into dan.txt of each simulation's section and the comparison's, said
// beside each.
function useLiveNumbers() {
  const line = liveLine();
  const targets = [...SIMULATIONS.map((sim) => sim.name), ...(sections.vibcompare ? ['vibcompare'] : [])];
  for (const name of targets) {
    replaceInput(sections[name], DAN_FILE, editableToFile(line + '\n'), 'the live study\'s numbers');
  }
  document.getElementById('live-used').textContent = `${DAN_FILE} of ${targets.join(', ')} replaced by: ${line}`;
  for (const listener of live.listeners) listener();
}

function largestAbs(values) {
  let most = 0;
  for (let i = 0; i < values.length; ++i) most = Math.max(most, Math.abs(values[i]));
  return most;
}

function drawLive(figure, code, screen, words) {
  const canvas = document.getElementById('live-canvas');
  const caption = document.getElementById('live-caption');
  const { rows, panels } = figure;
  // The stop's words: its explanation on standard error, then the fault line it wrote.
  const why = [words.trim(), screen.trim().split(/\r?\n/).filter((l) => /error|fault|stop/i.test(l)).pop() || '']
    .filter((t) => t).join(' ').replace(/\s+/g, ' ');
  const stopped = code === 0 ? '' : `exit code ${code}` + (why ? `: ${why}` : '');
  if (!rows) {
    clearFigure(canvas);
    caption.textContent = `No rows to draw; ${stopped || 'the result has no table'}`;
    return;
  }
  drawFigure(canvas, panels);
  const [t, y1, y2] = [panels[0].curves[0].xs, panels[0].curves[0].ys, panels[0].curves[1].ys];
  caption.textContent = `${rows} rows; y1 blue, y2 green; largest |y| ${Math.max(largestAbs(y1), largestAbs(y2)).toFixed(3)} m; ` +
    `t up to ${t[t.length - 1].toFixed(3)} s` + (stopped ? `; ${stopped}` : '');
}
