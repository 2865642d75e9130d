// The one reader of the programs' result files, and what the figures draw from them. It
// runs in a worker of its own (the page's figures never parse on the page's thread), so
// it uses nothing else of the page but the step rules' titles (STEP_TITLES, which the
// build puts before it): the build joins this file with parse_worker.js.
//
//   csvColumns(bytes)   a CSV file (CR LF lines, a header, no quoted fields) as columns:
//                       a column of numbers as a Float64Array, any other as its distinct
//                       texts (levels) and a Uint32Array of their numbers (codes)
//   csvRecords(bytes)   the same file as records of texts (for the small files)
//   resultColumns(bytes) a simulation's result table (t y1 y2 V1 V2, 3 decimals a field;
//                       a wide field runs into the next, so fields are found by that rule)

// The lines of a file, without their line ends (CR LF or LF); no last empty line.
function linesOf(bytes) {
  const text = new TextDecoder('utf-8').decode(bytes);
  const lines = text.split(/\r?\n/);
  if (lines.length && lines[lines.length - 1] === '') lines.pop();
  return lines;
}

export function csvRecords(bytes) {
  const lines = linesOf(bytes || new Uint8Array());
  const header = lines.length ? lines[0].split(',') : [];
  const records = [];
  for (let i = 1; i < lines.length; ++i) {
    if (lines[i] === '') continue;
    const fields = lines[i].split(',');
    const record = {};
    header.forEach((name, k) => { record[name] = fields[k]; });
    records.push(record);
  }
  return records;
}

export function csvColumns(bytes) {
  const lines = linesOf(bytes || new Uint8Array());
  const header = lines.length ? lines[0].split(',') : [];
  const count = Math.max(0, lines.length - 1);
  const numbers = header.map(() => new Float64Array(count));
  const texts = header.map(() => null);  // the fields as texts, once a column has a non-number
  for (let i = 0; i < count; ++i) {
    const fields = lines[i + 1].split(',');
    for (let k = 0; k < header.length; ++k) {
      const field = fields[k] === undefined ? '' : fields[k];
      const value = field === '' ? NaN : Number(field);
      numbers[k][i] = value;
      if (texts[k] === null && Number.isNaN(value) && field !== 'nan' && field !== '-nan') {
        texts[k] = [];
        for (let j = 0; j < i; ++j) texts[k].push(lines[j + 1].split(',')[k]);
      }
      if (texts[k] !== null) texts[k].push(field);
    }
  }
  const columns = {};
  header.forEach((name, k) => {
    if (texts[k] === null) { columns[name] = numbers[k]; return; }
    const levels = [], index = new Map(), codes = new Uint32Array(count);
    for (let i = 0; i < count; ++i) {
      let code = index.get(texts[k][i]);
      if (code === undefined) { code = levels.length; index.set(texts[k][i], code); levels.push(texts[k][i]); }
      codes[i] = code;
    }
    columns[name] = { levels, codes };
  });
  return { header, count, columns };
}

export function resultColumns(bytes) {
  const lines = linesOf(bytes || new Uint8Array());
  const names = ['t', 'y1', 'y2', 'V1', 'V2'];
  const values = names.map(() => new Float64Array(Math.max(0, lines.length - 1)));
  let rows = 0;
  for (let i = 1; i < lines.length && lines[i] !== ''; ++i) {
    const fields = lines[i].match(/-?\d+\.\d{3}/g);
    if (!fields || fields.length !== 5) continue;
    for (let k = 0; k < 5; ++k) values[k][rows] = Number(fields[k]);
    ++rows;
  }
  const columns = {};
  names.forEach((name, k) => { columns[name] = values[k].slice(0, rows); });
  return { rows, columns };
}

// --- What the figures draw -----------------------------------------------------------------

export const CURVE_COLOURS = ['#1f4e9c', '#c0392b', '#2e7d4f', '#8e44ad', '#b34700', '#117a65',
  '#7f6a00', '#5d6d7e'];

// A step rule's title, as vibcompare's own figures write it (STEP_TITLES: web/assemble.py
// puts the table of steppers' titles before this in the worker).
function ruleName(rule) { return STEP_TITLES[rule] || rule; }

// The text of a level column at row i.
function textAt(column, i) { return column.levels ? column.levels[column.codes[i]] : String(column[i]); }

// The live study's figure: y1 and y2 of a result table against t.
export function liveFigure(result) {
  const { rows, columns } = resultColumns(result);
  return { rows, panels: [{ title: 'y1 and y2 against t', x: { label: 't, s' }, y: { label: 'y1, y2, m' },
    legend: true, curves: [
      { label: 'y1', colour: '#0000aa', xs: columns.t, ys: columns.y1 },
      { label: 'y2', colour: '#007a00', xs: columns.t, ys: columns.y2 },
    ] }] };
}

// vibcompare's figure from its two CSV files: y1 of every run at the file's first n beside
// the exact motion, the error of y1 against t, and the largest error against n.
export function compareFigure(compareCsv, errorsCsv) {
  const errors = csvRecords(errorsCsv);
  const { count, columns: c } = csvColumns(compareCsv);
  if (!count || !errors.length) return null;
  const n0 = c.n[0];
  const runs = [];
  for (const e of errors) if (!runs.includes(e.run)) runs.push(e.run);
  const colourOf = (run) => CURVE_COLOURS[runs.indexOf(run) % CURVE_COLOURS.length];
  // The rows of each run (and of each damping's exact motion) at n0, in the file's order.
  const rowsOf = new Map();
  for (let i = 0; i < count; ++i) {
    if (c.n[i] !== n0) continue;
    const key = textAt(c.run, i);
    if (!rowsOf.has(key)) rowsOf.set(key, []);
    rowsOf.get(key).push(i);
  }
  const series = (rows, column) => Float64Array.from(rows, (i) => column[i]);
  const y1Curves = [], errorCurves = [], dampingsDrawn = new Set();
  for (const run of runs) {
    const own = rowsOf.get(run);
    if (!own) continue;
    const rule = textAt(c.rule, own[0]), damping = textAt(c.damping, own[0]);
    const exactRows = [...rowsOf.entries()].find(([, rows]) =>
      textAt(c.rule, rows[0]) === 'exact' && textAt(c.damping, rows[0]) === damping);
    y1Curves.push({ label: `${ruleName(rule)}, damping x${damping}`, colour: colourOf(run),
      xs: series(own, c.t), ys: series(own, c.y1) });
    const exactByRow = new Map();
    if (exactRows) for (const i of exactRows[1]) exactByRow.set(c.row[i], c.y1[i]);
    errorCurves.push({ label: run, colour: colourOf(run), xs: series(own, c.t),
      ys: Float64Array.from(own, (i) => {
        const e = exactByRow.get(c.row[i]);
        return e === undefined ? NaN : Math.abs(c.y1[i] - e);
      }) });
    if (exactRows && !dampingsDrawn.has(damping)) {
      dampingsDrawn.add(damping);
      y1Curves.push({ label: `exact, damping x${damping}`, colour: colourOf(run), dash: [6, 4],
        xs: series(exactRows[1], c.t), ys: series(exactRows[1], c.y1) });
    }
  }
  const panels = [
    { title: `y1 of every run and of the exact motion, n = ${n0}`, x: { label: 't, s' },
      y: { label: 'y1, m' }, curves: y1Curves, legend: true },
    { title: `|error of y1| against t, n = ${n0}`, x: { label: 't, s' },
      y: { label: '|error of y1|, m', log: true }, curves: errorCurves, legend: true },
  ];
  const counts = [...new Set(errors.map((e) => Number(e.n)))].sort((a, b) => a - b);
  if (counts.length >= 2) {
    const curves = runs.map((run) => {
      const own = errors.filter((e) => e.run === run);
      return { label: run, colour: colourOf(run), marks: true, line: true,
        xs: Float64Array.from(own, (e) => Number(e.n)), ys: Float64Array.from(own, (e) => Number(e.err_y1)) };
    });
    // Slopes 1 and 2 through the largest error at the smallest n.
    let e0 = 0;
    for (const e of errors) if (Number(e.n) === counts[0]) e0 = Math.max(e0, Number(e.err_y1));
    const nLast = counts[counts.length - 1];
    for (const [slope, dash] of [[1, [2, 3]], [2, [8, 4]]]) {
      curves.push({ label: `slope ${slope}`, colour: '#555555', dash, xs: Float64Array.of(counts[0], nLast),
        ys: Float64Array.of(e0, e0 * (counts[0] / nLast) ** slope) });
    }
    panels.push({ title: 'largest |error of y1| against n', x: { label: 'n', log: true },
      y: { label: 'largest |error of y1|, m', log: true }, curves, legend: true });
  }
  return { runs: runs.length, counts, panels };
}

// fitview's figure from its CSV files: the points and both fits, and the residuals.
export function fitFigure(fitCsv, coefficientsCsv) {
  const { count, columns: c } = csvColumns(fitCsv);
  if (!count) return null;
  const coefficients = csvRecords(coefficientsCsv);
  const order = Array.from({ length: count }, (_, i) => i).sort((a, b) => c.t[a] - c.t[b]);
  const ts = Float64Array.from(order, (i) => c.t[i]);
  const column = (name) => Float64Array.from(order, (i) => c[name][i]);
  const low = ts[0], high = ts[count - 1];
  const polynomial = (name) => (t) => coefficients.reduceRight((sum, k) => sum * t + Number(k[name]), 0);
  const grid = (f) => {
    const xs = new Float64Array(401), ys = new Float64Array(401);
    for (let i = 0; i <= 400; ++i) { xs[i] = low + ((high - low) * i) / 400; ys[i] = f(xs[i]); }
    return { xs, ys };
  };
  const many = count > 2000;  // joined by a line rather than a mark each
  return { points: count, panels: [
    { title: 'the points and both fits', x: { label: 't, s' }, y: { label: 'V, m/s' }, legend: true,
      curves: [
        { label: 'points', colour: '#222222', marks: !many, line: many, xs: ts, ys: column('value') },
        { label: "the suite's fit", colour: CURVE_COLOURS[0], ...grid(polynomial('suite')) },
        { label: 'reference fit', colour: CURVE_COLOURS[1], dash: [6, 4], ...grid(polynomial('reference')) },
      ] },
    { title: 'residuals at the points', x: { label: 't, s' }, y: { label: 'residual, m/s' }, legend: true,
      curves: [
        { label: 'zero', colour: '#767676', dash: [1, 3], xs: Float64Array.of(low, high), ys: Float64Array.of(0, 0) },
        { label: "the suite's fit", colour: CURVE_COLOURS[0], marks: !many, line: many, xs: ts,
          ys: column('suite_residual') },
        { label: 'reference fit', colour: CURVE_COLOURS[1], marks: !many, line: many, xs: ts,
          ys: column('reference_residual') },
      ] },
  ] };
}

// vibmodes' frequency response (frf.csv): the amplitude of y1 and of y2 against omega, a
// curve for each damping factor.
export function modesFigure(frfCsv) {
  const { count, columns: c } = csvColumns(frfCsv);
  if (!count) return null;
  const factors = c.damping.levels || [...new Set(c.damping)].map(String);
  const panels = ['y1', 'y2'].map((q) => ({ title: `amplitude of ${q} against omega`,
    x: { label: 'omega, rad/s' }, y: { label: `amplitude of ${q}, m`, log: true }, legend: true,
    curves: factors.map((factor, k) => {
      const rows = [];
      for (let i = 0; i < count; ++i) if (textAt(c.damping, i) === factor) rows.push(i);
      return { label: `damping x${factor}`, colour: CURVE_COLOURS[k % CURVE_COLOURS.length],
        xs: Float64Array.from(rows, (i) => c.omega[i]), ys: Float64Array.from(rows, (i) => c[`amp_${q}`][i]) };
    }) }));
  return { factors, points: count, panels };
}
