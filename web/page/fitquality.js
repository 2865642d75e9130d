// Each fit's quality: fitview on the fit's data, with the count and degree of the
// dialogue, after every fit that ends well; its figures (from its summary file), its
// figure of the points, both fits and the residuals (drawn from its CSV files in the
// figures' worker), its report.
import { element } from './dom.js';
import { textOf } from './text.js';
import { parsed } from './parsing.js';
import { buildFigure, show, clear } from './figures.js';

const FIT_CSV = 'fit.csv';
const COEFFICIENTS_CSV = 'coefficients.csv';
const SUMMARY_CSV = 'summary.csv';
// The rows of the quality table: the fields of fitview's summary, as it writes them.
const FIGURES = [
  ['rms', 'rms residual'], ['max_abs', 'largest |residual|'], ['r2', 'R^2'], ['adj_r2', 'adjusted R^2'],
  ['sd', 'residual sd'], ['aic', 'AIC'], ['bic', 'BIC'], ['durbin_watson', 'Durbin-Watson'],
  ['cond_x', 'condition number of the matrix of powers'], ['cond_normal', 'condition number of the normal matrix'],
  ['digits_kept', 'significant digits kept'],
];

export function buildFitQuality(s, runner) {
  const id = s.program.name;
  s.fitRunner = runner;
  s.quality = element('table', { id: `${id}-quality`, class: 'numbers' });
  s.qualityNote = element('p', { class: 'note', id: `${id}-quality-note`, role: 'status' });
  s.qualityText = element('pre', { id: `${id}-quality-screen`, tabindex: '0', role: 'region',
    'aria-label': `fitview's report on the fit of ${id}` });
  s.fitFigure = buildFigure(`${id}-fit`, `The points, both fits and their residuals, for ${id}`);
  s.qualityBox = element('div', { class: 'study', hidden: true },
    element('h3', { id: `${id}-quality-title` }, `How good is the fit of ${id} (fitview, the same points, count and degree)`),
    s.qualityNote,
    element('div', { class: 'table-wrap', tabindex: '0', role: 'region', 'aria-labelledby': `${id}-quality-title` }, s.quality),
    s.fitFigure.box, element('details', {}, element('summary', {}, "fitview's report"), s.qualityText));
  s.section.append(s.qualityBox);
  s.before = () => { s.qualityBox.hidden = true; s.quality.textContent = ''; clear(s.fitFigure, ''); };
  s.after = (result) => { if (result.code === 0) return fitQuality(s, result); return null; };
}

// The count and degree of the fit from its report: the first matrix row begins with the
// sum of the zeroth powers (the count); the matrix has degree + 1 rows.
function fitAnswers(report) {
  const lines = textOf(report).split('\r\n');
  let rows = 0;
  while (2 + rows < lines.length && /^\s*-?\d/.test(lines[2 + rows])) ++rows;
  const count = rows ? Math.round(parseFloat(lines[2])) : NaN;
  return { count, degree: rows - 1 };
}

async function fitQuality(s, result) {
  const p = s.program;
  const dataFile = p.inputs[0];
  const report = result.files[p.outputs[0]];
  if (!s.fitRunner || !report || !result.files[dataFile]) return;
  const { count, degree } = fitAnswers(report);
  if (!(count >= 1) || degree < 0) return;
  s.qualityBox.hidden = false;
  s.qualityNote.textContent = `fitview --count ${count} --degree ${degree} ${dataFile}: running…`;
  let screen = '';
  const io = { screen: (b) => { screen += textOf(b); }, error: (b) => { screen += textOf(b); } };
  const args = ['--count', String(count), '--degree', String(degree), '--csv', FIT_CSV,
    '--coefficients', COEFFICIENTS_CSV, '--summary', SUMMARY_CSV, dataFile];
  const done = await s.fitRunner.run('fitview', { [dataFile]: result.files[dataFile] }, args, io);
  if (s.running) return;  // a new fit began meanwhile; its own quality follows it
  s.qualityText.textContent = screen.replace(/\r\n/g, '\n');
  if (done.code !== 0) {
    s.qualityNote.textContent = `fitview stopped with exit code ${done.code}: ${screen.trim().split('\n').pop()}`;
    return;
  }
  s.qualityNote.textContent = `fitview --count ${count} --degree ${degree} ${dataFile}`;
  showQuality(s, await parsed('csvRecords', done.files[SUMMARY_CSV]));
  const figure = await parsed('fitFigure', done.files[FIT_CSV], done.files[COEFFICIENTS_CSV]);
  if (figure) show(s.fitFigure, figure.panels, `${figure.points} points; dashed: the reference fit.`);
}

// The quality figures of fitview's summary file, as it writes them: a row a figure, a
// column a fit.
function showQuality(s, summary) {
  s.quality.textContent = '';
  const suite = summary.find((r) => r.fit === 'suite') || {};
  const reference = summary.find((r) => r.fit === 'reference') || {};
  s.quality.append(element('thead', {}, element('tr', {}, element('td', {}),
    element('th', { scope: 'col' }, "the suite's fit"), element('th', { scope: 'col' }, 'reference fit'))));
  const body = element('tbody');
  for (const [field, label] of FIGURES) {
    if (!(field in suite) && !(field in reference)) continue;
    body.append(element('tr', {}, element('th', { scope: 'row' }, label),
      element('td', {}, suite[field] || ''), element('td', {}, reference[field] || '')));
  }
  s.quality.append(body);
}
