// Each fit's quality: fitview on the fit's data, with the count and degree of the
// dialogue, after every fit that ends well; its figures, its figure of the points, both
// fits and the residuals (drawn from its CSV files in the figures' worker), its report.
import { element } from './dom.js';
import { textOf } from './text.js';
import { parsed } from './parsing.js';
import { buildFigure, show, clear } from './figures.js';

const FIT_CSV = 'fit.csv';
const COEFFICIENTS_CSV = 'coefficients.csv';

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
    '--coefficients', COEFFICIENTS_CSV, dataFile];
  const done = await s.fitRunner.run('fitview', { [dataFile]: result.files[dataFile] }, args, io);
  if (s.running) return;  // a new fit began meanwhile; its own quality follows it
  s.qualityText.textContent = screen.replace(/\r\n/g, '\n');
  if (done.code !== 0) {
    s.qualityNote.textContent = `fitview stopped with exit code ${done.code}: ${screen.trim().split('\n').pop()}`;
    return;
  }
  s.qualityNote.textContent = `fitview --count ${count} --degree ${degree} ${dataFile}`;
  showQuality(s, screen);
  const figure = await parsed('fitFigure', done.files[FIT_CSV], done.files[COEFFICIENTS_CSV]);
  if (figure) show(s.fitFigure, figure.panels, `${figure.points} points; dashed: the reference fit.`);
}

// The quality figures of fitview's standard output, as it writes them.
function showQuality(s, screen) {
  s.quality.textContent = '';
  s.quality.append(element('thead', {}, element('tr', {}, element('td', {}),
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
      body.append(element('tr', {}, element('th', { scope: 'row' }, 'condition number'),
        element('td', { colspan: '2' }, condition[1])));
    }
  }
  s.quality.append(body);
}
