// One section per program: its input files (typed, pasted, opened or dropped; kept across
// a reload; put into a link), Run and Stop, its screen (and the graphics screen of
// curveplot), the progress of a long run, the exit code and the output files (each to
// download, or all of them as one zip).
import { EXAMPLES } from './build.js';
import { element, downloadLink, Links, counted } from './dom.js';
import { PROGRAMS } from './programs.js';
import { Terminal, listenForTyping, listenForScreenKeys } from './terminal.js';
import { keepFitted, drawFramebuffer, redrawFramebuffer } from './screen.js';
import { byteString, fileToEditable, putBytes, bytesOf, utf8Bytes } from './text.js';
import { parsed } from './parsing.js';
import { keepInputs, linkOf } from './store.js';

export const sections = {};

// What was typed in the last moment before the page goes is kept too.
window.addEventListener('pagehide', () => {
  for (const s of Object.values(sections)) if (s.keepTimer) keep(s);
});

// An output file shows at most this many lines; its download has them all.
const kShownLines = 400;
// A run shows its progress once it has gone on this long (milliseconds).
const kProgressAfterMs = 500;

// A field of a section that a link and the kept inputs hold: its text, and its text put
// back (a text that it cannot take gives the reason).
function addField(s, name, get, set) {
  s.fields.set(name, { get, set });
}

export function sectionFields(s) {
  const fields = {};
  for (const [name, field] of s.fields) fields[name] = field.get();
  return fields;
}

// Each change of a field kept for the next visit, a moment after the typing rests.
export function fieldChanged(s) {
  clearTimeout(s.keepTimer);
  s.keepTimer = setTimeout(() => keep(s), 300);
}

function keep(s) {
  clearTimeout(s.keepTimer);
  s.keepTimer = null;
  const problem = keepInputs(s.program.name, sectionFields(s));
  s.kept.textContent = problem ? `The inputs of ${s.program.name} are ${problem}.` : '';
}

export function buildSection(p) {
  const id = p.name;
  const s = { program: p, inputs: {}, labels: {}, notes: {}, fields: new Map(), running: false,
    waiting: false, links: new Links() };
  sections[id] = s;  // its runner comes when the programs are loaded
  const inputBox = element('div', { class: 'inputs' });
  s.inputBox = inputBox;
  for (const name of p.inputs) addInput(s, inputBox, name);
  if (p.arguments !== undefined) {
    s.args = element('input', { type: 'text', id: `${id}-args`, value: p.arguments, spellcheck: 'false',
      autocapitalize: 'off', 'aria-label': `Arguments of ${id}` });
    s.args.addEventListener('input', () => fieldChanged(s));
    addField(s, 'arguments', () => s.args.value, (v) => { s.args.value = v; });
    inputBox.append(element('label', { for: s.args.id, class: 'file' }, 'Arguments'), s.args);
  }
  s.run = element('button', { id: `${id}-run`, onclick: () => runSection(id) }, `Run ${id}`);
  s.stop = element('button', { id: `${id}-stop`, class: 'secondary', disabled: true,
    onclick: () => s.runner.stop() }, `Stop ${id}`);
  s.buttons = element('div', { class: 'buttons' }, s.run, s.stop);
  inputBox.append(s.buttons);
  if (p.useResult || p.useExtract) {
    const text = p.useResult ? 'Use this result' : 'Use these files for the plot and the fits';
    s.use = element('button', { id: `${id}-use`, class: 'secondary', disabled: true,
      'aria-label': p.useResult ? `${text} of ${id}` : `${text}, from vibextract`,
      onclick: () => (p.useResult ? useSimulationResult(id) : useExtraction()) }, text);
    s.used = element('p', { class: 'note', id: `${id}-used`, role: 'status' });
    inputBox.append(s.use, s.used);
  }
  s.linkButton = element('button', { id: `${id}-link`, class: 'secondary small', onclick: () => copyLink(s) },
    `Copy a link to ${id} with these inputs`);
  s.linkNote = element('p', { class: 'note', id: `${id}-link-note`, role: 'status' });
  s.kept = element('p', { class: 'note', id: `${id}-kept`, role: 'status' });
  inputBox.append(s.linkButton, s.linkNote, s.kept);

  // The screen: a console program's dialogue is a text box one types into; any other
  // screen is a region of its own that the keyboard can scroll.
  const screenAttrs = p.dialogue
    ? { role: 'textbox', 'aria-multiline': 'true', contenteditable: 'true', autocapitalize: 'off',
      autocorrect: 'off', enterkeyhint: 'enter', 'aria-label': `Screen of ${id}; type your answers here when it waits` }
    : { role: 'region', 'aria-label': `Screen of ${id}` };
  const termEl = element('pre', { class: 'term', id: `${id}-screen`, tabindex: '0', spellcheck: 'false', ...screenAttrs });
  const said = element('div', { class: 'said', id: `${id}-said`, 'aria-live': 'polite' });
  s.terminal = new Terminal(termEl, said, p.columns);
  listenForTyping(s.terminal, (bytes) => s.running && s.runner.keys(bytes));
  s.progress = element('div', { class: 'progress', id: `${id}-progress`, hidden: true },
    element('progress', { id: `${id}-progress-bar`, 'aria-label': `Progress of ${id}` }),
    element('span', { id: `${id}-progress-text`, role: 'status' }));
  s.exit = element('p', { class: 'exit', id: `${id}-exit`, 'aria-live': 'polite' });
  const screenBox = element('div', { class: 'run' },
    element('h3', {}, p.dialogue ? 'Screen (type your answers here)' : 'Screen'), termEl, said, s.progress, s.exit);
  s.outputBox = element('div', { class: 'output', id: `${id}-outputs` });
  screenBox.append(s.outputBox);

  const section = element('section', { id, 'aria-labelledby': `${id}-title`, 'data-state': 'idle' },
    element('h2', { id: `${id}-title` }, p.name + ' ', element('span', { class: 'what' }, '— ' + p.what)),
    element('div', { class: 'columns' }, inputBox, screenBox));
  s.section = section;
  if (p.screen) section.append(buildPlotScreen(s));
  section.append(element('p', { class: 'to-contents' }, element('a', { href: '#contents' }, `Contents (from ${id})`)));
  document.getElementById('programs').append(section);
  document.getElementById('contents-list').append(element('li', {}, element('a', { href: '#' + id }, p.name)));
  if (s.canvas) keepFitted(s.canvas);
  resetSection(s);
  return s;
}

// The section's inputs as the page first has them: the examples, the default arguments.
export function resetSection(s) {
  for (const name of s.program.inputs) {
    const bytes = EXAMPLES[name];
    if (bytes !== undefined) putBytes(s.inputs[name], byteString(bytes));
    s.notes[name].textContent = '';
  }
  if (s.args) s.args.value = s.program.arguments;
  if (s.reset) s.reset();
}

function addInput(s, box, name) {
  const id = s.program.name;
  const area = element('textarea', { id: `${id}-in-${name}`, spellcheck: 'false', autocapitalize: 'off',
    'aria-label': `${name} of ${id}`, rows: s.program.inputs.length > 2 ? '6' : '8' });
  s.inputs[name] = area;
  s.labels[name] = element('label', { for: area.id, class: 'file' }, name);
  s.notes[name] = element('p', { class: 'note', id: `${id}-note-${name}`, role: 'status' });
  const note = s.notes[name];
  area.addEventListener('input', () => { note.textContent = ''; fieldChanged(s); });  // the user's own text now
  // A file opened or dropped: its bytes as they are.
  const picker = element('input', { type: 'file', id: `${id}-open-${name}`, class: 'picker', tabindex: '-1',
    'aria-hidden': 'true' });
  const open = element('button', { class: 'secondary small', id: `${id}-open-button-${name}`,
    'aria-label': `Open a file as ${name} of ${id}`, onclick: () => picker.click() }, `Open a file as ${name}`);
  const take = async (file) => {
    const bytes = new Uint8Array(await file.arrayBuffer());
    putBytes(area, bytes);
    note.textContent = `Replaced by the file ${file.name} (${counted(bytes.length)} bytes).`;
    fieldChanged(s);
  };
  picker.addEventListener('change', () => { if (picker.files[0]) take(picker.files[0]); picker.value = ''; });
  area.addEventListener('dragover', (event) => {
    if ([...event.dataTransfer.types].includes('Files')) { event.preventDefault(); area.classList.add('drop'); }
  });
  area.addEventListener('dragleave', () => area.classList.remove('drop'));
  area.addEventListener('drop', (event) => {
    area.classList.remove('drop');
    if (!event.dataTransfer.files.length) return;  // dropped text the text area takes itself
    event.preventDefault();
    take(event.dataTransfer.files[0]);
  });
  addField(s, name, () => area.value, (v) => { area.value = v; area.vibBytes = null; });
  box.append(s.labels[name], area, element('div', { class: 'file-row' }, open, picker), note);
}

// curveplot's graphics screen, the whole width of its section, in the suite's colours or
// in colours of high contrast.
function buildPlotScreen(s) {
  const id = s.program.name;
  const send = (bytes) => s.running && s.runner.keys(bytes);
  s.canvas = element('canvas', { class: 'screen', id: `${id}-canvas`, width: '640',
    height: '480', tabindex: '0', role: 'img', 'aria-label': 'The graphics screen of curveplot' });
  s.canvas.addEventListener('click', () => send(Uint8Array.of(13)));
  listenForScreenKeys(s.canvas, send);
  s.close = element('button', { id: `${id}-close`, class: 'secondary', disabled: true,
    onclick: () => send(Uint8Array.of(13)) }, 'Close the plot');
  s.palette = element('select', { id: `${id}-palette` },
    element('option', { value: 'suite' }, "the suite's colours"),
    element('option', { value: 'contrast' }, 'high contrast'));
  s.palette.addEventListener('change', () => { redrawFramebuffer(s.canvas, s.palette.value); fieldChanged(s); });
  addField(s, 'colours', () => s.palette.value, (v) => {
    if (![...s.palette.options].some((o) => o.value === v)) throw new Error(`"${v}" is none of suite, contrast`);
    s.palette.value = v;
    redrawFramebuffer(s.canvas, v);
  });
  return element('div', { class: 'plot' },
    element('h3', {}, 'Graphics screen (Enter, a click or Close ends the wait)'),
    element('div', { class: 'plot-controls' }, element('label', { for: s.palette.id, class: 'inline' }, 'Colours '), s.palette),
    element('div', { class: 'plot-wrap' }, s.canvas), s.close);
}

// The section's state for the eye and for scripts: idle, starting (its run asked for),
// running, or waiting for keys.
function setState(s, running, waiting, started = true) {
  s.running = running;
  s.waiting = waiting;
  const name = s.program.name;
  s.section.dataset.state = waiting ? 'waiting' : !running ? 'idle' : started ? 'running' : 'starting';
  s.section.setAttribute('aria-busy', running && !waiting ? 'true' : 'false');
  document.body.dataset[name + 'Waiting'] = waiting ? 'yes' : 'no';
  s.terminal.setWaiting(waiting && !s.program.screen);  // the plot waits on its canvas
  // The focus stays on a control that can be used: Stop while it runs, Run after.
  const focused = document.activeElement;
  s.run.disabled = running;
  s.stop.disabled = !running;
  if (running && focused === s.run) s.stop.focus();
  if (!running && (focused === s.stop || focused === document.body) && s.lastFocused === s.stop) s.run.focus();
  if (s.close) s.close.disabled = !waiting;
  s.lastFocused = document.activeElement;
}

// The output files, each with its download; all of them as one zip. An empty file is
// offered as any other. The downloads of the run before are released.
function showOutputs(s, result) {
  s.links.releaseAll();
  s.outputBox.textContent = '';
  s.lastFiles = result.files;
  const id = s.program.name;
  const inputNames = new Set(s.program.inputs);
  const names = [...s.program.outputs.filter((n) => n in result.files),
    ...Object.keys(result.files).filter((n) => !inputNames.has(n) && !s.program.outputs.includes(n))];
  if (names.length > 1) {
    const all = element('button', { class: 'secondary small', id: `${id}-zip` }, `Download all files of ${id} (zip)`);
    const place = element('p', { class: 'all' }, all, ` (${names.length} files)`);
    all.addEventListener('click', async () => {
      const old = place.querySelector('a');
      if (old) { old.release(); old.remove(); }
      const zip = await parsed('zip', ...names.flatMap((n) => [utf8Bytes(n), result.files[n]]));
      const link = s.links.add(downloadLink(`${id}-files.zip`, zip, { id: `${id}-download-all` }));
      link.textContent = `${id}-files.zip`;
      place.append(' ', link);
      link.click();
    });
    s.outputBox.append(place);
  }
  for (const name of names) {
    const bytes = result.files[name];
    const link = s.links.add(downloadLink(name, bytes, { id: `${id}-download-${name}` }));
    link.textContent = `Download ${name}`;
    // Only the bytes shown are made into text: a long result costs the page nothing more.
    let lines = 0, shownEnd = bytes.length;
    for (let i = 0; i < bytes.length; ++i) {
      if (bytes[i] === 10 && ++lines === kShownLines) shownEnd = i + 1;
    }
    if (bytes.length && bytes[bytes.length - 1] !== 10) ++lines;
    const shown = fileToEditable(bytes.subarray(0, shownEnd)).replace(/\n$/, '');
    const meta = bytes.length === 0 ? 'empty (0 bytes)' : `${counted(bytes.length)} bytes, CR LF line ends kept in the download` +
      (lines > kShownLines ? `; the first ${kShownLines} of ${counted(lines)} lines shown` : '');
    s.outputBox.append(element('h3', {}, name, ' ', link), element('p', { class: 'meta' }, meta),
      element('pre', { id: `${id}-out-${name}`, tabindex: '0', role: 'region', 'aria-label': `${name} of ${id}` }, shown));
  }
}

// The progress of a long run: the time, and the lines its files have so far (against
// the rows it will write, where the section knows them).
function startProgress(s) {
  const started = performance.now();
  const bar = s.progress.querySelector('progress');
  const text = s.progress.querySelector('span');
  let files = {};
  const show = () => {
    if (!s.running || s.waiting) { s.progress.hidden = true; return; }
    const seconds = (performance.now() - started) / 1000;
    if (seconds * 1000 < kProgressAfterMs) return;
    s.progress.hidden = false;
    const outputs = Object.entries(files).filter(([name]) => !(name in s.inputs));
    const lines = outputs.reduce((sum, [, f]) => sum + f.lines, 0);
    const expected = s.expectedRows ? s.expectedRows() : null;
    if (expected) {
      const rows = Math.min(expected, Math.max(0, lines - 1));
      bar.max = expected;
      bar.value = rows;
      text.textContent = `${seconds.toFixed(1)} s: ${counted(rows)} of ${counted(expected)} rows written`;
    } else {
      bar.removeAttribute('value');
      text.textContent = `${seconds.toFixed(1)} s` + (lines ? `: ${counted(lines)} lines written` : ': computing');
    }
  };
  const timer = setInterval(show, 100);
  return {
    files: (f) => { files = f; show(); },
    end: () => { clearInterval(timer); s.progress.hidden = true; },
  };
}

export async function runSection(name, options = {}) {
  const s = sections[name];
  if (s.running || !s.runner) return null;
  keep(s);
  setState(s, true, false, false);
  if (s.use) s.use.disabled = true;
  s.terminal.clear();
  s.exit.textContent = 'running…';
  s.exit.className = 'exit';
  delete s.exit.dataset.code;
  s.links.releaseAll();
  s.outputBox.textContent = '';
  const files = {};
  for (const [file, area] of Object.entries(s.inputs)) files[file] = bytesOf(area);
  const args = s.argsOf ? s.argsOf() : s.args ? s.args.value.split(/\s+/).filter((a) => a) : [];
  if (s.before) s.before();
  const progress = startProgress(s);
  const io = {
    started: () => setState(s, true, false),
    screen: (bytes) => s.terminal.write(bytes),
    error: (bytes) => s.terminal.writeError(bytes),
    waiting: (on) => setState(s, true, on),
    progress: (f) => progress.files(f),
    showScreen: (pixels, width, height) => s.canvas && drawFramebuffer(s.canvas, pixels, width, height, s.palette.value),
  };
  if (s.program.dialogue && !options.noFocus) s.terminal.element.focus();
  if (s.canvas && !options.noFocus) s.canvas.focus();
  performance.mark(`${name}-run-start`);
  s.ending = s.runner.run(name, files, args, io);
  const result = await s.ending;
  progress.end();
  s.terminal.render();
  s.lastTime = performance.measure(`${name}-run`, `${name}-run-start`).duration;
  setState(s, false, false);
  s.exit.textContent = result.problem ? `stopped: ${result.problem}` : `exit code ${result.code}`;
  s.exit.className = result.code === 0 ? 'exit' : 'exit fault';
  s.exit.dataset.code = String(result.code);
  showOutputs(s, result);
  if (s.use) s.use.disabled = result.code !== 0;
  if (s.after) await s.after(result);
  return result;
}

// Ends a run of the section that waits (the plot: closed, as by Enter) or goes on (as by
// Stop), and waits for its end.
export async function endRun(s) {
  if (!s.running) return;
  if (s.program.screen && s.waiting) s.runner.keys(Uint8Array.of(13)); else s.runner.stop();
  await s.ending;
}

// Puts `bytes` into input `name` of section `s`, and says so beside it.
export function replaceInput(s, name, bytes, from) {
  putBytes(s.inputs[name], bytes);
  s.notes[name].textContent = `Replaced by ${from}` +
    (s.running ? '; the run under way keeps the earlier contents.' : '.');
  fieldChanged(s);
}

// The section's inputs in the page's address, and on the clipboard where the browser
// lets the page write there.
async function copyLink(s) {
  const link = linkOf(s.program.name, sectionFields(s));
  history.replaceState(null, '', link);
  let copied = false;
  try {
    await navigator.clipboard.writeText(link);
    copied = true;
  } catch (e) { /* the address bar has it */ }
  s.linkNote.textContent = (copied ? 'Link copied, and in the address bar' : 'The link is in the address bar') +
    ` (${counted(link.length)} characters).`;
}

// A link's fields put into the section; what cannot be taken is named.
export function applyFields(s, fields) {
  const problems = [];
  for (const [name, value] of fields) {
    const field = s.fields.get(name);
    if (!field) { problems.push(`${s.program.name} has no input "${name}"`); continue; }
    try {
      field.set(value);
    } catch (e) {
      problems.push(`${name} of ${s.program.name}: ${e.message}`);
    }
  }
  return problems;
}

// A simulation's result, through vibextract, into the plot's and the fits' inputs.
async function useSimulationResult(name) {
  const s = sections[name];
  const resultFile = s.program.useResult;
  const extract = sections.vibextract;
  await endRun(extract);
  const [oldName] = Object.keys(extract.inputs);
  if (oldName !== resultFile) {
    for (const table of ['inputs', 'labels', 'notes']) {
      extract[table] = { [resultFile]: extract[table][oldName] };
    }
    const field = extract.fields.get(oldName);
    extract.fields.delete(oldName);
    extract.fields.set(resultFile, field);
    const area = extract.inputs[resultFile];
    area.id = `vibextract-in-${resultFile}`;
    extract.notes[resultFile].id = `vibextract-note-${resultFile}`;
    extract.labels[resultFile].textContent = resultFile;
    extract.labels[resultFile].setAttribute('for', area.id);
    extract.program.inputs = [resultFile];
  }
  replaceInput(extract, resultFile, s.lastFiles[resultFile], `${resultFile} of ${name}` +
    (oldName !== resultFile ? ` (in place of ${oldName})` : ''));
  extract.args.value = resultFile;
  s.used.textContent = `${resultFile} put into vibextract's input, in place of its ${oldName}.`;
  document.getElementById('vibextract').scrollIntoView();
  const result = await runSection('vibextract', { noFocus: true });
  if (result && result.code === 0) {
    const replaced = await useExtraction();
    s.used.textContent = `${resultFile} put into vibextract's input (in place of its ${oldName}); ` +
      `vibextract's files replaced ${replaced}.`;
  } else {
    s.used.textContent += ' vibextract stopped on it: nothing else was replaced.';
  }
}

// vibextract's files into the inputs of curveplot and the fits; the plot is drawn again
// with them (a plot waiting on the screen is closed first). Tells which were replaced.
async function useExtraction() {
  const files = sections.vibextract.lastFiles;
  const replaced = [];
  const plot = PROGRAMS.find((p) => p.screen).name;
  for (const target of PROGRAMS.filter((p) => p.screen || p.dialogue).map((p) => p.name)) {
    const names = Object.keys(sections[target].inputs).filter((n) => files[n]);
    for (const name of names) replaceInput(sections[target], name, files[name], `${name} of vibextract`);
    if (names.length) replaced.push(`${target}'s ${names.join(', ')}`);
  }
  const said = replaced.join('; ');
  sections.vibextract.used.textContent = `Replaced ${said}.`;
  document.getElementById(plot).scrollIntoView();
  await endRun(sections[plot]);
  runSection(plot);
  return said;
}
