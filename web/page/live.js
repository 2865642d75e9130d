// The live study: the nine numbers of dan.txt, each a box and a slider; every change
// runs the chosen simulation again and draws y1 and y2 against t, with units and the
// values of the ticks. "Use these numbers" puts them into dan.txt of the simulations.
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

const live = { values: [], busy: false, again: false, runner: null };

function buildLive() {
  const select = document.getElementById('live-program');
  for (const sim of SIMULATIONS) select.append(element('option', { value: sim.name }, sim.name));
  select.addEventListener('change', liveChanged);
  const box = document.getElementById('live-sliders');
  for (const v of LIVE_VALUES) {
    const range = element('input', { type: 'range', id: `live-${v.name}`, min: v.min, max: v.max,
      step: v.step, value: v.value, 'aria-label': `${v.name} (${v.unit}), slider` });
    const number = element('input', { type: 'number', id: `live-${v.name}-value`, step: 'any',
      value: v.value, 'aria-label': `${v.name} (${v.unit})` });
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
function liveLine() {
  return live.values.map(({ range, number }) => (number.value.trim() !== '' ? number.value.trim() : range.value))
    .join(' ');
}

function liveChanged() {
  if (!live.runner) return;
  if (live.busy) { live.again = true; return; }
  liveRun();
}

async function liveRun() {
  live.busy = true;
  const program = document.getElementById('live-program').value;
  const sim = SIMULATIONS.find((x) => x.name === program);
  const dan = liveLine() + '\r\n';
  performance.mark('live-run-start');
  let message = '';
  const result = await live.runner.run(program, { 'dan.txt': textToBytes(dan) }, [], {
    ...quietIo(), screen: (bytes) => { message += bytesToText(bytes); },
  });
  const bytes = result.files[sim.result];
  drawLive(bytes ? bytesToText(bytes) : '', result.code, message.trim());
  const elapsed = performance.measure('live-run', 'live-run-start').duration;
  document.getElementById('live-time').textContent = `run and drawing: ${elapsed.toFixed(0)} ms`;
  live.busy = false;
  if (live.again) { live.again = false; liveRun(); }
}

// The nine numbers into dan.txt of each simulation's section, said beside each.
function useLiveNumbers() {
  const line = liveLine();
  for (const sim of SIMULATIONS) {
    replaceInput(sections[sim.name], 'dan.txt', textToBytes(line + '\r\n'), 'the live study\'s numbers');
  }
  document.getElementById('live-used').textContent =
    `dan.txt of ${SIMULATIONS.map((sim) => sim.name).join(', ')} replaced by: ${line}`;
}

// The rows of a result table: t y1 y2 V1 V2, each field with 3 decimals (a wide field
// runs into the next one, so the fields are found by that rule, not by blanks).
function resultRows(text) {
  const lines = text.split('\r\n');
  const rows = [];
  for (let i = 1; i < lines.length && lines[i] !== ''; ++i) {
    const fields = lines[i].match(/-?\d+\.\d{3}/g);
    if (fields && fields.length === 5) rows.push(fields.map(Number));
  }
  return rows;
}

// Tick values for an axis from `low` to `high`: steps of 1, 2 or 5 times a power of ten.
function ticks(low, high, most) {
  const span = high - low || 1;
  const raw = span / most;
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((f) => f * power).find((x) => x >= raw);
  const out = [];
  for (let v = Math.ceil(low / step) * step; v <= high + step * 1e-9; v += step) out.push(Math.abs(v) < step * 1e-9 ? 0 : v);
  return { values: out, decimals: Math.max(0, -Math.floor(Math.log10(step))) };
}

function drawLive(text, code, message) {
  // Drawn at the size it is shown, so that its text stays readable on a small screen.
  const canvas = document.getElementById('live-canvas');
  const ratio = window.devicePixelRatio || 1;
  const w = Math.max(320, canvas.clientWidth || 640), h = Math.round((w * 9) / 16);
  canvas.width = Math.round(w * ratio);
  canvas.height = Math.round(h * ratio);
  const context = canvas.getContext('2d');
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.fillStyle = '#fff';
  context.fillRect(0, 0, w, h);
  const rows = resultRows(text);
  const caption = document.getElementById('live-caption');
  if (!rows.length) {
    caption.textContent = code === 0 ? 'no rows' : `exit code ${code}: ${message}`;
    return;
  }
  const tMax = Math.max(rows[rows.length - 1][0], 1e-9);
  let yMax = 1e-9;
  for (const r of rows) yMax = Math.max(yMax, Math.abs(r[1]), Math.abs(r[2]));
  const left = 64, right = w - 14, top = 16, bottom = h - 40;
  const x = (t) => left + (t / tMax) * (right - left);
  const y = (v) => (top + bottom) / 2 - (v / yMax) * ((bottom - top) / 2);
  context.font = '12px sans-serif';
  context.lineWidth = 1;
  context.fillStyle = '#444';
  // The axes with their ticks, values and units.
  const tTicks = ticks(0, tMax, 8);
  const yTicks = ticks(-yMax, yMax, 6);
  context.strokeStyle = '#e3e6ea';
  context.beginPath();
  for (const v of yTicks.values) { context.moveTo(left, y(v)); context.lineTo(right, y(v)); }
  context.stroke();
  context.strokeStyle = '#aa5500';
  context.beginPath();
  context.moveTo(left, y(0)); context.lineTo(right, y(0));
  context.moveTo(left, top); context.lineTo(left, bottom);
  context.moveTo(left, bottom); context.lineTo(right, bottom);
  for (const v of tTicks.values) { context.moveTo(x(v), bottom); context.lineTo(x(v), bottom + 5); }
  for (const v of yTicks.values) { context.moveTo(left - 5, y(v)); context.lineTo(left, y(v)); }
  context.stroke();
  context.textAlign = 'center';
  context.textBaseline = 'top';
  for (const v of tTicks.values) context.fillText(v.toFixed(tTicks.decimals), x(v), bottom + 7);
  context.fillText('t, s', (left + right) / 2, bottom + 22);
  context.textAlign = 'right';
  context.textBaseline = 'middle';
  for (const v of yTicks.values) context.fillText(v.toFixed(yTicks.decimals), left - 7, y(v));
  context.save();
  context.translate(14, (top + bottom) / 2);
  context.rotate(-Math.PI / 2);
  context.textAlign = 'center';
  context.fillText('y1, y2, m', 0, 0);
  context.restore();
  for (const [column, colour] of [[1, '#0000aa'], [2, '#00aa00']]) {
    context.strokeStyle = colour;
    context.beginPath();
    rows.forEach((r, i) => (i ? context.lineTo(x(r[0]), y(r[column])) : context.moveTo(x(r[0]), y(r[column]))));
    context.stroke();
  }
  caption.textContent = `${rows.length} rows; y1 blue, y2 green; largest |y| ${yMax.toFixed(3)} m; ` +
    `t up to ${tMax.toFixed(3)} s` + (code === 0 ? '' : `; exit code ${code}: ${message}`);
}
