const LIVE_VALUES = [
  { name: 'm1', min: 0.1, max: 10, step: 0.1, value: 1 },
  { name: 'm2', min: 0.1, max: 10, step: 0.1, value: 1 },
  { name: 'd1', min: 0.005, max: 1, step: 0.001, value: 0.098 },
  { name: 'd2', min: 0.005, max: 1, step: 0.001, value: 0.196 },
  { name: 'y10', min: -1, max: 1, step: 0.01, value: 0 },
  { name: 'y20', min: -1, max: 1, step: 0.01, value: 0 },
  { name: 'V10', min: -3, max: 3, step: 0.01, value: 0 },
  { name: 'V20', min: -3, max: 3, step: 0.01, value: 0 },
  { name: 'n', min: 1, max: 2000, step: 1, value: 100 },
];

const live = { inputs: [], busy: false, again: false };

function buildLive() {
  const select = document.getElementById('live-program');
  for (const sim of SIMULATIONS) select.append(element('option', { value: sim.name }, sim.name));
  select.addEventListener('change', liveChanged);
  const box = document.getElementById('live-sliders');
  for (const v of LIVE_VALUES) {
    const range = element('input', { type: 'range', id: `live-${v.name}`, min: v.min, max: v.max,
      step: v.step, value: v.value, 'aria-label': v.name });
    const number = element('input', { type: 'number', id: `live-${v.name}-value`, step: 'any',
      value: v.value, 'aria-label': `${v.name}, typed` });
    range.addEventListener('input', () => { number.value = range.value; liveChanged(); });
    number.addEventListener('input', () => { range.value = number.value; liveChanged(); });
    box.append(element('label', { for: number.id }, v.name), range, number);
    live.inputs.push(number);
  }
}

function liveChanged() {
  if (live.busy) { live.again = true; return; }
  liveRun();
}

async function liveRun() {
  live.busy = true;
  const program = document.getElementById('live-program').value;
  const sim = SIMULATIONS.find((x) => x.name === program);
  const dan = live.inputs.map((i) => i.value.trim() || '0').join(' ') + '\r\n';
  const started = performance.now();
  let message = '';
  const result = await runProgram(program, { 'dan.txt': textToBytes(dan) }, [], {
    ...quietIo(), screen: (bytes) => { message += bytesToText(bytes); },
  });
  const bytes = result.files[sim.result];
  drawLive(bytes ? bytesToText(bytes) : '', result.code, message.trim());
  const elapsed = performance.now() - started;
  document.getElementById('live-time').textContent = `run and drawing: ${elapsed.toFixed(0)} ms`;
  document.body.dataset.liveMs = elapsed.toFixed(1);
  live.busy = false;
  if (live.again) { live.again = false; liveRun(); }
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

function drawLive(text, code, message) {
  const canvas = document.getElementById('live-canvas');
  const context = canvas.getContext('2d');
  const w = canvas.width, h = canvas.height;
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
  const x = (t) => 40 + (t / tMax) * (w - 60);
  const y = (v) => h / 2 - (v / yMax) * (h / 2 - 20);
  context.strokeStyle = '#aa5500';
  context.beginPath();
  context.moveTo(40, h / 2); context.lineTo(w - 10, h / 2);
  context.moveTo(40, 10); context.lineTo(40, h - 10);
  context.stroke();
  context.fillStyle = '#444';
  context.font = '12px sans-serif';
  context.fillText(`+${yMax.toFixed(3)} m`, 44, 16);
  context.fillText(`t = ${tMax.toFixed(3)} s`, w - 90, h / 2 - 6);
  for (const [column, colour] of [[1, '#0000aa'], [2, '#00aa00']]) {
    context.strokeStyle = colour;
    context.beginPath();
    rows.forEach((r, i) => (i ? context.lineTo(x(r[0]), y(r[column])) : context.moveTo(x(r[0]), y(r[column]))));
    context.stroke();
  }
  caption.textContent = `${rows.length} rows; y1 blue, y2 green; largest |y| ${yMax.toFixed(3)} m` +
    (code === 0 ? '' : `; exit code ${code}: ${message}`);
}
