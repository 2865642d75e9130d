// The studies: the comparison of the step rules (vibcompare's runs, its table of largest
// errors and its figure drawn from the CSV it writes, and, when asked, its runs again on
// the live study's numbers) and each fit's quality (fitview on the fit's data, with the
// count and degree of the dialogue, after every fit that ends well).
const study = { fitRunner: null, followTimer: null };
// The live study's numbers reach the comparison this long after they stop changing.
const kFollowMs = 300;
const FIT_CSV = 'fit.csv';
const COEFFICIENTS_CSV = 'coefficients.csv';
const CURVE_COLOURS = ['#1f4e9c', '#c0392b', '#2e8b57', '#8e44ad', '#d35400', '#16a085', '#7f6a00',
  '#5d6d7e'];

function buildStudy() {
  if (sections.vibcompare) buildCompare(sections.vibcompare);
  for (const s of Object.values(sections)) if (s.program.dialogue) buildFitQuality(s);
}

// --- CSV and number text -----------------------------------------------------------------

// The records of a CSV file (CR LF lines, a header, no quoted fields), each field as text.
function csvRecords(bytes) {
  const lines = bytesToText(bytes || new Uint8Array()).split('\r\n').filter((line) => line !== '');
  const header = lines.length ? lines[0].split(',') : [];
  return lines.slice(1).map((line) => {
    const fields = line.split(',');
    return Object.fromEntries(header.map((name, i) => [name, fields[i]]));
  });
}

function ruleName(rule) { return rule === 'euler' ? 'Euler' : rule === 'heun' ? 'Heun' : rule; }

// --- The comparison --------------------------------------------------------------------

function buildCompare(s) {
  const id = s.program.name;
  const inputBox = s.section.querySelector('.inputs');
  const buttons = inputBox.querySelector('.buttons');
  s.runs = element('input', { type: 'text', id: `${id}-runs`, value: DEFAULT_RUNS, spellcheck: 'false',
    'aria-label': `Runs of ${id} (rule:factor, each given as --run)` });
  s.steps = element('input', { type: 'text', id: `${id}-steps`, value: '', spellcheck: 'false',
    placeholder: 'the n of dan.txt', 'aria-label': `Step counts of ${id} (--steps)` });
  s.live = element('input', { type: 'checkbox', id: `${id}-live` });
  s.live.addEventListener('change', () => s.live.checked && compareFollowLive());
  inputBox.insertBefore(element('label', { for: s.runs.id, class: 'file' }, 'Runs (rule:factor …)'), buttons);
  inputBox.insertBefore(s.runs, buttons);
  inputBox.insertBefore(element('label', { for: s.steps.id, class: 'file' }, 'Step counts (n,n,…)'), buttons);
  inputBox.insertBefore(s.steps, buttons);
  inputBox.insertBefore(element('label', { for: s.live.id, class: 'check' }, s.live,
    ' Run again on the live study\'s numbers'), buttons);
  s.argsOf = () => {
    const args = [];
    for (const run of s.runs.value.split(/[\s,]+/).filter((r) => r)) args.push('--run', run);
    const steps = s.steps.value.trim().split(/[\s,]+/).filter((n) => n).join(',');
    if (steps) args.push('--steps', steps);
    return [...args, '--csv', COMPARE_CSV, '--errors', ERRORS_CSV, 'dan.txt'];
  };
  s.errorTable = element('table', { id: `${id}-errors`, class: 'numbers' });
  s.figure = element('canvas', { id: `${id}-canvas`, class: 'figure', width: '640', height: '480',
    'aria-label': 'y1 of every run and of the exact motion; the error of y1 against t; the largest error against n' });
  s.figureCaption = element('figcaption', { id: `${id}-caption` });
  s.section.append(element('div', { class: 'study' },
    element('h3', {}, 'Largest |error| over rows 1 to n+1 (y1, y2 in m; V1, V2 in m/s)'),
    element('div', { class: 'table-wrap' }, s.errorTable),
    element('figure', {}, s.figure, s.figureCaption)));
  s.before = () => {
    s.errorTable.textContent = '';
    s.figureCaption.textContent = '';
  };
  s.after = (result) => {
    showCompare(s, result);
    if (s.followAgain) { s.followAgain = false; setTimeout(compareFollowLive, 0); }
  };
}

// The live study's numbers changed, or were put into the comparison's dan.txt: it runs
// again on them once they rest, if asked to; a run under way finishes first.
function compareFollowLive() {
  const s = sections.vibcompare;
  if (!s || !s.live || !s.live.checked) return;
  clearTimeout(study.followTimer);
  study.followTimer = setTimeout(() => {
    if (s.running || !s.runner) { s.followAgain = true; return; }
    replaceInput(s, 'dan.txt', textToBytes(liveLine() + '\r\n'), 'the live study\'s numbers');
    runSection(s.program.name, { noFocus: true });
  }, kFollowMs);
}

function showCompare(s, result) {
  const errors = csvRecords(result.files[ERRORS_CSV]);
  const rows = csvRecords(result.files[COMPARE_CSV]);
  const columns = ['run', 'n', 'err_y1', 'err_y2', 'err_V1', 'err_V2'];
  if (result.code !== 0 || !errors.length) {
    s.figure.getContext('2d').clearRect(0, 0, s.figure.width, s.figure.height);
    s.figureCaption.textContent = 'No figure: the run did not end well (its screen says why).';
    return;
  }
  s.errorTable.append(element('thead', {}, element('tr', {},
    ...['run', 'n', 'y1, m', 'y2, m', 'V1, m/s', 'V2, m/s'].map((h) => element('th', { scope: 'col' }, h)))));
  const body = element('tbody');
  for (const e of errors) body.append(element('tr', {}, ...columns.map((c) => element('td', {}, e[c]))));
  s.errorTable.append(body);
  drawCompare(s, rows, errors);
}

function drawCompare(s, rows, errors) {
  // The runs at the file's n (the first count of the CSV) in the first two panels.
  const n0 = rows[0].n;
  const runs = [...new Set(errors.map((e) => e.run))];
  const colourOf = (run) => CURVE_COLOURS[runs.indexOf(run) % CURVE_COLOURS.length];
  const exact = new Map();
  for (const r of rows) if (r.rule === 'exact') exact.set(`${r.damping}|${r.n}|${r.row}`, r);
  const y1Curves = [], errorCurves = [], dampingsDrawn = new Set();
  for (const run of runs) {
    const own = rows.filter((r) => r.run === run && r.n === n0);
    if (!own.length) continue;
    const { rule, damping } = own[0];
    y1Curves.push({ label: `${ruleName(rule)}, damping x${damping}`, colour: colourOf(run),
      points: own.map((r) => [Number(r.t), Number(r.y1)]) });
    errorCurves.push({ label: run, colour: colourOf(run), points: own.map((r) => {
      const e = exact.get(`${damping}|${r.n}|${r.row}`);
      return [Number(r.t), e ? Math.abs(Number(r.y1) - Number(e.y1)) : NaN];
    }) });
    if (!dampingsDrawn.has(damping)) {
      dampingsDrawn.add(damping);
      const motion = rows.filter((r) => r.rule === 'exact' && r.damping === damping && r.n === n0);
      y1Curves.push({ label: `exact, damping x${damping}`, colour: colourOf(run), dash: [6, 4],
        points: motion.map((r) => [Number(r.t), Number(r.y1)]) });
    }
  }
  const panels = [
    { title: `y1 of every run and of the exact motion, n = ${n0}`, x: { label: 't, s' },
      y: { label: 'y1, m' }, curves: y1Curves, legend: true },
    { title: `|error of y1| against t, n = ${n0}`, x: { label: 't, s' },
      y: { label: '|error of y1|, m', log: true }, curves: errorCurves },
  ];
  const counts = [...new Set(errors.map((e) => Number(e.n)))].sort((a, b) => a - b);
  if (counts.length >= 2) {
    const curves = runs.map((run) => ({ label: run, colour: colourOf(run), marks: true, line: true,
      points: errors.filter((e) => e.run === run).map((e) => [Number(e.n), Number(e.err_y1)]) }));
    // Slopes 1 and 2 through the largest error at the smallest n.
    const first = errors.filter((e) => Number(e.n) === counts[0]).map((e) => Number(e.err_y1));
    const e0 = Math.max(...first), nLast = counts[counts.length - 1];
    for (const [slope, dash] of [[1, [2, 3]], [2, [8, 4]]]) {
      curves.push({ label: `slope ${slope}`, colour: '#555', dash,
        points: [[counts[0], e0], [nLast, e0 * (counts[0] / nLast) ** slope]] });
    }
    panels.push({ title: 'largest |error of y1| against n', x: { label: 'n', log: true },
      y: { label: 'largest |error of y1|, m', log: true }, curves, legend: true });
  }
  drawPanels(s.figure, panels);
  s.figureCaption.textContent = `${runs.length} runs at n = ${counts.join(', ')}; ` +
    'dashed: the exact motion' + (counts.length >= 2 ? '; the last panel on log-log axes.' : '.');
}

// --- The fits' quality -------------------------------------------------------------------

function buildFitQuality(s) {
  const id = s.program.name;
  s.quality = element('table', { id: `${id}-quality`, class: 'numbers' });
  s.qualityNote = element('p', { class: 'note', id: `${id}-quality-note`, role: 'status' });
  s.qualityText = element('pre', { id: `${id}-quality-screen`,
    'aria-label': `fitview's report on the fit of ${id}` });
  s.fitFigure = element('canvas', { id: `${id}-fit-canvas`, class: 'figure', width: '640', height: '480',
    'aria-label': `The points, both fits and their residuals, for ${id}` });
  s.qualityBox = element('div', { class: 'study', hidden: '' },
    element('h3', {}, 'How good is the fit (fitview, the same points, count and degree)'),
    s.qualityNote, element('div', { class: 'table-wrap' }, s.quality),
    element('figure', {}, s.fitFigure), element('details', {}, element('summary', {}, "fitview's report"),
      s.qualityText));
  s.section.append(s.qualityBox);
  s.before = () => { s.qualityBox.hidden = true; s.quality.textContent = ''; };
  s.after = (result) => { if (result.code === 0) fitQuality(s, result); };
}

// The count and degree of the fit from its report: the first matrix row begins with the
// sum of the zeroth powers (the count); the matrix has degree + 1 rows.
function fitAnswers(report) {
  const lines = bytesToText(report).split('\r\n');
  let rows = 0;
  while (2 + rows < lines.length && /^\s*-?\d/.test(lines[2 + rows])) ++rows;
  const count = rows ? Math.round(parseFloat(lines[2])) : NaN;
  return { count, degree: rows - 1 };
}

async function fitQuality(s, result) {
  const p = s.program;
  const dataFile = p.inputs[0];
  const report = result.files[p.outputs[0]];
  if (!study.fitRunner || !report || !result.files[dataFile]) return;
  const { count, degree } = fitAnswers(report);
  if (!(count >= 1) || degree < 0) return;
  s.qualityBox.hidden = false;
  s.qualityNote.textContent = `fitview --count ${count} --degree ${degree} ${dataFile}: running…`;
  let screen = '';
  const io = { ...quietIo(), screen: (b) => { screen += bytesToText(b); }, error: (b) => { screen += bytesToText(b); } };
  const args = ['--count', String(count), '--degree', String(degree), '--csv', FIT_CSV,
    '--coefficients', COEFFICIENTS_CSV, dataFile];
  const done = await study.fitRunner.run('fitview', { [dataFile]: result.files[dataFile] }, args, io);
  if (s.running) return;  // a new fit began meanwhile; its own quality follows it
  s.qualityText.textContent = screen.replace(/\r\n/g, '\n');
  if (done.code !== 0) {
    s.qualityNote.textContent = `fitview stopped with exit code ${done.code}: ${screen.trim().split('\n').pop()}`;
    return;
  }
  s.qualityNote.textContent = `fitview --count ${count} --degree ${degree} ${dataFile}`;
  showQuality(s, screen);
  drawFit(s, csvRecords(done.files[FIT_CSV]), csvRecords(done.files[COEFFICIENTS_CSV]));
}

// The quality figures of fitview's standard output, as it writes them.
function showQuality(s, screen) {
  s.quality.textContent = '';
  s.quality.append(element('thead', {}, element('tr', {}, element('th', { scope: 'col' }, ''),
    element('th', { scope: 'col' }, "the suite's fit"), element('th', { scope: 'col' }, 'reference fit'))));
  const body = element('tbody');
  for (const line of screen.split('\r\n')) {
    const figure = line.match(/^(rms residual|largest \|residual\||R\^2)\s+(\S+)\s+(\S+)\s*$/);
    if (figure) {
      body.append(element('tr', {}, element('th', { scope: 'row' }, figure[1]),
        element('td', {}, figure[2]), element('td', {}, figure[3])));
    }
    const condition = line.match(/^condition number of the normal matrix: (.*?)(?: \(.*)?$/);
    if (condition) {
      const cell = element('td', { colspan: '2' }, condition[1]);
      body.append(element('tr', {}, element('th', { scope: 'row' }, 'condition number'), cell));
    }
  }
  s.quality.append(body);
}

function drawFit(s, points, coefficients) {
  if (!points.length) return;
  const ts = points.map((r) => Number(r.t));
  const low = Math.min(...ts), high = Math.max(...ts);
  const polynomial = (column) => (t) => coefficients.reduceRight((sum, c) => sum * t + Number(c[column]), 0);
  const grid = (f) => Array.from({ length: 401 }, (_, i) => {
    const t = low + ((high - low) * i) / 400;
    return [t, f(t)];
  });
  const byT = [...points].sort((a, b) => Number(a.t) - Number(b.t));
  const many = points.length > 2000;  // joined by a line rather than a mark each
  drawPanels(s.fitFigure, [
    { title: 'the points and both fits', x: { label: 't, s' }, y: { label: 'V, m/s' }, legend: true,
      curves: [
        { label: 'points', colour: '#222', marks: !many, line: many,
          points: byT.map((r) => [Number(r.t), Number(r.value)]) },
        { label: "the suite's fit", colour: CURVE_COLOURS[0], points: grid(polynomial('suite')) },
        { label: 'reference fit', colour: CURVE_COLOURS[1], dash: [6, 4], points: grid(polynomial('reference')) },
      ] },
    { title: 'residuals at the points', x: { label: 't, s' }, y: { label: 'residual, m/s' }, legend: true,
      curves: [
        { label: 'zero', colour: '#999', dash: [1, 3], points: [[low, 0], [high, 0]] },
        { label: "the suite's fit", colour: CURVE_COLOURS[0], marks: !many, line: many,
          points: byT.map((r) => [Number(r.t), Number(r.suite_residual)]) },
        { label: 'reference fit', colour: CURVE_COLOURS[1], marks: !many, line: many,
          points: byT.map((r) => [Number(r.t), Number(r.reference_residual)]) },
      ] },
  ]);
}

// --- Stacked panels on a canvas ----------------------------------------------------------

// Draws `panels` one above the other on `canvas`, at the size it is shown. Each panel:
// { title, x: {label, log}, y: {label, log}, legend, curves: [{label, colour, dash, marks,
// points: [[x, y], ...]}] }. On a log axis, values <= 0 are left out and the curve broken.
function drawPanels(canvas, panels) {
  const ratio = window.devicePixelRatio || 1;
  const w = Math.max(300, canvas.clientWidth || 640);
  const panelHeight = Math.round(Math.min(320, Math.max(210, w * 0.45)));
  const h = panelHeight * panels.length;
  canvas.width = Math.round(w * ratio);
  canvas.height = Math.round(h * ratio);
  canvas.style.height = h + 'px';
  const context = canvas.getContext('2d');
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.fillStyle = '#fff';
  context.fillRect(0, 0, w, h);
  panels.forEach((panel, i) => drawPanel(context, { left: 0, top: i * panelHeight, width: w, height: panelHeight }, panel));
  canvas.dataset.panels = String(panels.length);
}

function axisOf(values, log) {
  const usable = values.filter((v) => Number.isFinite(v) && (!log || v > 0));
  if (!usable.length) return null;
  let low = Math.min(...usable), high = Math.max(...usable);
  if (log) {
    low = Math.floor(Math.log10(low));
    high = Math.ceil(Math.log10(high));
    if (high === low) high = low + 1;
    const values = [];
    const every = Math.max(1, Math.ceil((high - low) / 8));
    for (let k = low; k <= high; k += every) values.push(k);
    return { low, high, log, values, text: (k) => `1e${k}`, at: (v) => Math.log10(v) };
  }
  if (high === low) { low -= 1; high += 1; }
  const margin = (high - low) * 0.04;  // the curves clear of the frame
  low -= margin;
  high += margin;
  const t = ticks(low, high, 6);
  return { low, high, log, values: t.values, text: (v) => v.toFixed(t.decimals), at: (v) => v };
}

function drawPanel(context, box, panel) {
  const all = panel.curves.flatMap((c) => c.points);
  const xAxis = axisOf(all.map((p) => p[0]), panel.x.log);
  const yAxis = axisOf(all.map((p) => p[1]), panel.y.log);
  const left = box.left + 68, right = box.left + box.width - 12;
  const top = box.top + 26, bottom = box.top + box.height - 40;
  context.font = '12px sans-serif';
  context.fillStyle = '#1d2733';
  context.textAlign = 'left';
  context.textBaseline = 'alphabetic';
  context.fillText(panel.title, left, box.top + 16);
  if (!xAxis || !yAxis) return;
  const x = (v) => left + ((xAxis.at(v) - xAxis.low) / (xAxis.high - xAxis.low)) * (right - left);
  const y = (v) => bottom - ((yAxis.at(v) - yAxis.low) / (yAxis.high - yAxis.low)) * (bottom - top);
  const xTick = (k) => (xAxis.log ? 10 ** k : k), yTick = (k) => (yAxis.log ? 10 ** k : k);
  // Grid, axes, tick values and the axes' names with their units.
  context.lineWidth = 1;
  context.strokeStyle = '#e3e6ea';
  context.setLineDash([]);
  context.beginPath();
  for (const k of yAxis.values) { context.moveTo(left, y(yTick(k))); context.lineTo(right, y(yTick(k))); }
  for (const k of xAxis.values) { context.moveTo(x(xTick(k)), top); context.lineTo(x(xTick(k)), bottom); }
  context.stroke();
  context.strokeStyle = '#56636f';
  context.strokeRect(left, top, right - left, bottom - top);
  context.fillStyle = '#444';
  context.textAlign = 'center';
  context.textBaseline = 'top';
  for (const k of xAxis.values) context.fillText(xAxis.text(k), x(xTick(k)), bottom + 4);
  context.fillText(panel.x.label, (left + right) / 2, bottom + 20);
  context.textAlign = 'right';
  context.textBaseline = 'middle';
  for (const k of yAxis.values) context.fillText(yAxis.text(k), left - 5, y(yTick(k)));
  context.save();
  context.translate(box.left + 11, (top + bottom) / 2);
  context.rotate(-Math.PI / 2);
  context.textAlign = 'center';
  context.fillText(panel.y.label, 0, 0);
  context.restore();
  // The curves, inside the frame.
  context.save();
  context.beginPath();
  context.rect(left, top, right - left, bottom - top);
  context.clip();
  const usable = ([px, py]) => Number.isFinite(px) && Number.isFinite(py) &&
    (!xAxis.log || px > 0) && (!yAxis.log || py > 0);
  for (const curve of panel.curves) {
    context.strokeStyle = curve.colour;
    context.fillStyle = curve.colour;
    context.lineWidth = 1.5;
    context.setLineDash(curve.dash || []);
    if (!curve.marks || curve.line) {
      context.beginPath();
      let open = false;
      for (const point of curve.points) {
        if (!usable(point)) { open = false; continue; }
        if (open) context.lineTo(x(point[0]), y(point[1])); else context.moveTo(x(point[0]), y(point[1]));
        open = true;
      }
      context.stroke();
    }
    if (curve.marks) {
      for (const point of curve.points.filter(usable)) {
        context.beginPath();
        context.arc(x(point[0]), y(point[1]), 2.5, 0, 2 * Math.PI);
        context.fill();
      }
    }
  }
  context.restore();
  context.setLineDash([]);
  if (panel.legend) drawLegend(context, panel.curves, right, top);
}

function drawLegend(context, curves, right, top) {
  context.font = '11px sans-serif';
  const width = 26 + Math.max(...curves.map((c) => context.measureText(c.label).width));
  const left = right - width - 8;
  context.fillStyle = 'rgba(255, 255, 255, 0.85)';
  context.fillRect(left, top + 4, width + 4, curves.length * 15 + 6);
  curves.forEach((curve, i) => {
    const yy = top + 14 + i * 15;
    context.strokeStyle = curve.colour;
    context.fillStyle = curve.colour;
    context.lineWidth = 1.5;
    context.setLineDash(curve.dash || []);
    context.beginPath();
    if (curve.marks && !curve.line) context.arc(left + 12, yy, 2.5, 0, 2 * Math.PI), context.fill();
    else { context.moveTo(left + 4, yy); context.lineTo(left + 20, yy); context.stroke(); }
    context.setLineDash([]);
    context.fillStyle = '#1d2733';
    context.textAlign = 'left';
    context.textBaseline = 'middle';
    context.fillText(curve.label, left + 24, yy);
  });
}
