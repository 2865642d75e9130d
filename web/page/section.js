// One section per program: its input files, Run and Stop, its screen (and the graphics
// screen of curveplot), the exit code and the output files.
const sections = {};

function element(tag, attrs = {}, ...children) {
  const el = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (k === 'class') el.className = v; else if (k.startsWith('on')) el.addEventListener(k.slice(2), v);
    else el.setAttribute(k, v);
  }
  for (const c of children) el.append(c);
  return el;
}

// An output file shows at most this many lines; its download has them all.
const kShownLines = 400;

function buildSection(p) {
  const id = p.name;
  const s = { program: p, inputs: {}, labels: {}, notes: {}, running: false, waiting: false };
  sections[id] = s;  // its runner comes when the programs are loaded
  const inputBox = element('div', { class: 'inputs' });
  for (const name of p.inputs) addInput(s, inputBox, name);
  if (p.arguments !== undefined) {
    s.args = element('input', { type: 'text', id: `${id}-args`, value: p.arguments,
      'aria-label': `Arguments of ${id}`, spellcheck: 'false' });
    inputBox.append(element('label', { for: s.args.id, class: 'file' }, 'Arguments'), s.args);
  }
  s.run = element('button', { id: `${id}-run`, onclick: () => runSection(id) }, `Run ${id}`);
  s.stop = element('button', { id: `${id}-stop`, class: 'secondary', disabled: '',
    onclick: () => s.runner.stop() }, `Stop ${id}`);
  inputBox.append(element('div', { class: 'buttons' }, s.run, s.stop));
  if (p.useResult || p.useExtract) {
    s.use = element('button', { id: `${id}-use`, class: 'secondary', disabled: '',
      'aria-label': p.useResult ? `Use this result of ${id}` : 'Use these files of vibextract for the plot and the fits',
      onclick: () => (p.useResult ? useSimulationResult(id) : useExtraction()) },
    p.useResult ? 'Use this result' : 'Use these files for the plot and the fits');
    s.used = element('p', { class: 'note', id: `${id}-used`, role: 'status' });
    inputBox.append(s.use, s.used);
  }

  const editable = p.dialogue ? { contenteditable: 'true', 'aria-multiline': 'true',
    autocapitalize: 'off', autocorrect: 'off', enterkeyhint: 'enter' } : {};
  const termEl = element('pre', { class: 'term', id: `${id}-screen`, tabindex: '0', spellcheck: 'false',
    'aria-label': p.dialogue ? `Screen of ${id}; type your answers here when it waits` : `Screen of ${id}`,
    ...editable });
  const said = element('div', { class: 'said', id: `${id}-said`, 'aria-live': 'polite' });
  s.terminal = new Terminal(termEl, said);
  listenForTyping(s.terminal, (bytes) => s.running && s.runner.keys(bytes));
  s.exit = element('p', { class: 'exit', id: `${id}-exit`, 'aria-live': 'polite' });
  const screenBox = element('div', { class: 'run' },
    element('h3', {}, p.dialogue ? 'Screen (type your answers here)' : 'Screen'), termEl, said, s.exit);
  s.outputBox = element('div', { class: 'output', id: `${id}-outputs` });
  screenBox.append(s.outputBox);

  const section = element('section', { id, 'aria-labelledby': `${id}-title`, 'data-state': 'idle' },
    element('h2', { id: `${id}-title` }, p.name + ' ', element('span', { class: 'what' }, '— ' + p.what)),
    element('div', { class: 'columns' }, inputBox, screenBox));
  s.section = section;
  if (p.screen) section.append(buildPlotScreen(s));
  document.getElementById('programs').append(section);
  document.getElementById('contents').append(element('a', { href: '#' + id }, p.name));
  if (s.canvas) keepFitted(s.canvas);

  for (const name of p.inputs) {
    const bytes = window.vibExamples[name];
    if (bytes !== undefined) s.inputs[name].value = fileToEditable(textToBytes(bytes));
  }
}

function addInput(s, box, name) {
  const id = s.program.name;
  const area = element('textarea', { id: `${id}-in-${name}`, spellcheck: 'false',
    'aria-label': `${name} of ${id}`, rows: s.program.inputs.length > 2 ? '6' : '8' });
  s.inputs[name] = area;
  s.labels[name] = element('label', { for: area.id, class: 'file' }, name);
  s.notes[name] = element('p', { class: 'note', id: `${id}-note-${name}` });
  const note = s.notes[name];
  area.addEventListener('input', () => { note.textContent = ''; });  // the user's own text now
  box.append(s.labels[name], area, s.notes[name]);
}

// curveplot's graphics screen, the whole width of its section.
function buildPlotScreen(s) {
  const id = s.program.name;
  const send = (bytes) => s.running && s.runner.keys(bytes);
  s.canvas = element('canvas', { class: 'screen', id: `${id}-canvas`, width: '640',
    height: '480', tabindex: '0', 'aria-label': 'The graphics screen of curveplot' });
  s.canvas.addEventListener('click', () => send([13]));
  listenForScreenKeys(s.canvas, send);
  s.close = element('button', { id: `${id}-close`, class: 'secondary', disabled: '',
    onclick: () => send([13]) }, 'Close the plot');
  return element('div', { class: 'plot' },
    element('h3', {}, 'Graphics screen (Enter, a click or Close ends the wait)'),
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
  s.run.disabled = running;
  s.stop.disabled = !running;
  if (s.close) s.close.disabled = !waiting;
}

function showOutputs(s, result) {
  s.outputBox.textContent = '';
  s.lastFiles = result.files;
  const id = s.program.name;
  const inputNames = new Set(s.program.inputs);
  const names = [...s.program.outputs.filter((n) => n in result.files),
    ...Object.keys(result.files).filter((n) => !inputNames.has(n) && !s.program.outputs.includes(n))];
  for (const name of names) {
    const bytes = result.files[name];
    const link = element('a', { class: 'download', id: `${id}-download-${name}`, download: name,
      href: URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' })) },
    `Download ${name}`);
    // Only the bytes shown are made into text: a long result costs the page nothing more.
    let lines = 0, shownEnd = bytes.length;
    for (let i = 0; i < bytes.length; ++i) {
      if (bytes[i] === 10 && ++lines === kShownLines) shownEnd = i + 1;
    }
    if (bytes.length && bytes[bytes.length - 1] !== 10) ++lines;
    const shown = fileToEditable(bytes.subarray(0, shownEnd)).replace(/\n$/, '');
    const meta = `${bytes.length} bytes, CR LF line ends kept in the download` +
      (lines > kShownLines ? `; the first ${kShownLines} of ${lines} lines shown` : '');
    s.outputBox.append(element('h3', {}, name, ' ', link), element('p', { class: 'meta' }, meta),
      element('pre', { id: `${id}-out-${name}`, tabindex: '0', 'aria-label': `${name} of ${id}` }, shown));
  }
}

async function runSection(name, options = {}) {
  const s = sections[name];
  if (s.running || !s.runner) return null;
  setState(s, true, false, false);
  if (s.use) s.use.disabled = true;
  s.terminal.clear();
  s.exit.textContent = 'running…';
  s.exit.className = 'exit';
  delete s.exit.dataset.code;
  s.outputBox.textContent = '';
  const files = {};
  for (const [file, area] of Object.entries(s.inputs)) files[file] = editableToFile(area.value);
  const args = s.args ? s.args.value.split(/\s+/).filter((a) => a) : [];
  const io = {
    started: () => setState(s, true, false),
    screen: (bytes) => s.terminal.write(bytes),
    error: (bytes) => s.terminal.writeError(bytes),
    waiting: (on) => setState(s, true, on),
    showScreen: (pixels, width, height) => s.canvas && drawFramebuffer(s.canvas, pixels, width, height),
  };
  if (s.program.dialogue && !options.noFocus) s.terminal.element.focus();
  if (s.canvas && !options.noFocus) s.canvas.focus();
  performance.mark(`${name}-run-start`);
  s.ending = s.runner.run(name, files, args, io);
  const result = await s.ending;
  s.lastTime = performance.measure(`${name}-run`, `${name}-run-start`).duration;
  setState(s, false, false);
  s.exit.textContent = result.problem ? `stopped: ${result.problem}` : `exit code ${result.code}`;
  s.exit.className = result.code === 0 ? 'exit' : 'exit fault';
  s.exit.dataset.code = String(result.code);
  showOutputs(s, result);
  if (s.use) s.use.disabled = result.code !== 0;
  return result;
}

// Ends a run of the section that waits (the plot: closed, as by Enter) or goes on (as by
// Stop), and waits for its end.
async function endRun(s) {
  if (!s.running) return;
  if (s.program.screen && s.waiting) s.runner.keys([13]); else s.runner.stop();
  await s.ending;
}

// Puts `bytes` into input `name` of section `s`, and says so beside it.
function replaceInput(s, name, bytes, from) {
  s.inputs[name].value = fileToEditable(bytes);
  s.notes[name].textContent = `Replaced by ${from}` +
    (s.running ? '; the run under way keeps the earlier contents.' : '.');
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
    const area = extract.inputs[resultFile];
    area.id = `vibextract-in-${resultFile}`;
    area.setAttribute('aria-label', `${resultFile} of vibextract`);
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
