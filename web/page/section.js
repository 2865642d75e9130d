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


function buildSection(p) {
  const s = { program: p, inputs: {}, labels: {}, keys: null, running: false };
  sections[p.name] = s;
  const id = p.name;
  const inputBox = element('div', { class: 'inputs' });
  for (const name of p.inputs) {
    const area = element('textarea', { id: `${id}-in-${name}`, spellcheck: 'false',
      rows: p.inputs.length > 2 ? '6' : '8' });
    s.inputs[name] = area;
    s.labels[name] = element('label', { for: area.id }, element('h3', {}, name));
    inputBox.append(s.labels[name], area);
  }
  if (p.arguments !== undefined) {
    s.args = element('input', { type: 'text', id: `${id}-args`, value: p.arguments });
    inputBox.append(element('label', { for: s.args.id }, element('h3', {}, 'Arguments')), s.args);
  }
  s.run = element('button', { id: `${id}-run`, onclick: () => runSection(p.name) }, 'Run');
  inputBox.append(s.run);
  if (p.useResult || p.useExtract) {
    s.use = element('button', { id: `${id}-use`, class: 'secondary', disabled: '',
      onclick: () => (p.useResult ? useSimulationResult(p.name) : useExtraction(p.name)) },
    p.useResult ? 'Use this result' : 'Use these files for the plot and the fits');
    inputBox.append(s.use);
  }

  const termEl = element('pre', { class: 'term', id: `${id}-screen`, tabindex: '0',
    'aria-label': `Screen of ${p.name}; type here when it waits for an answer`,
    'aria-live': 'polite' });
  s.terminal = new Terminal(termEl);
  listenForKeys(termEl, () => s.keys);
  s.exit = element('p', { class: 'exit', id: `${id}-exit`, 'aria-live': 'polite' });
  const screenBox = element('div', { class: 'run' },
    element('h3', {}, p.dialogue ? 'Screen (type your answers here)' : 'Screen'), termEl, s.exit);

  if (p.screen) {
    s.canvas = element('canvas', { class: 'screen', id: `${id}-canvas`, width: '640',
      height: '480', tabindex: '0', 'aria-label': 'The graphics screen of curveplot' });
    s.canvas.addEventListener('click', () => s.keys && s.keys.push([13]));
    listenForKeys(s.canvas, () => s.keys);
    s.close = element('button', { id: `${id}-close`, class: 'secondary', disabled: '',
      onclick: () => s.keys && s.keys.push([13]) }, 'Close the plot');
    screenBox.append(element('h3', {}, 'Graphics screen (Enter, a click or Close ends the wait)'),
      element('div', { class: 'plot-wrap' }, s.canvas), s.close);
    fitCanvas(s.canvas);
  }
  s.outputBox = element('div', { class: 'output', id: `${id}-outputs` });
  screenBox.append(s.outputBox);

  const section = element('section', { id, 'aria-labelledby': `${id}-title` },
    element('h2', { id: `${id}-title` }, p.name + ' ', element('span', { class: 'what' }, '— ' + p.what)),
    element('div', { class: 'columns' }, inputBox, screenBox));
  document.getElementById('programs').append(section);
  document.getElementById('contents').append(element('a', { href: '#' + id }, p.name));

  for (const name of p.inputs) {
    const bytes = window.vibExamples[name];
    if (bytes !== undefined) s.inputs[name].value = fileToEditable(textToBytes(bytes));
  }
}

function showOutputs(s, result) {
  s.outputBox.textContent = '';
  s.lastFiles = result.files;
  const inputNames = new Set(s.program.inputs);
  const names = [...s.program.outputs.filter((n) => n in result.files),
    ...Object.keys(result.files).filter((n) => !inputNames.has(n) && !s.program.outputs.includes(n))];
  for (const name of names) {
    const bytes = result.files[name];
    const link = element('a', { class: 'download', id: `${s.program.name}-download-${name}`,
      download: name, href: URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' })) },
    'Download');
    s.outputBox.append(element('h3', {}, name, link),
      element('p', { class: 'meta' }, `${bytes.length} bytes, CR LF line ends kept in the download`),
      element('pre', { id: `${s.program.name}-out-${name}` }, fileToEditable(bytes)));
  }
}

async function runSection(name, options = {}) {
  const s = sections[name];
  if (s.running) return null;
  s.running = true;
  s.run.disabled = true;
  if (s.use) s.use.disabled = true;
  s.terminal.clear();
  s.exit.textContent = 'running…';
  s.exit.className = 'exit';
  s.outputBox.textContent = '';
  s.keys = new KeyQueue();
  const files = {};
  for (const [file, area] of Object.entries(s.inputs)) files[file] = editableToFile(area.value);
  const args = s.args ? s.args.value.split(/\s+/).filter((a) => a) : [];
  const io = {
    keys: s.keys,
    screen: (bytes) => s.terminal.write(bytes),
    error: (bytes) => s.terminal.writeError(bytes),
    waiting: (on) => {
      s.terminal.element.classList.toggle('waiting', on);
      s.terminal.render();
      if (s.close) s.close.disabled = !on;
      document.body.dataset[name + 'Waiting'] = on ? 'yes' : 'no';
    },
    showScreen: (pixels, width, height) => {
      if (s.canvas) drawFramebuffer(s.canvas, pixels, width, height);
    },
  };
  if (s.program.dialogue && !options.noFocus) s.terminal.element.focus();
  if (s.canvas && !options.noFocus) s.canvas.focus();
  const started = performance.now();
  const result = await runProgram(name, files, args, io);
  s.lastTime = performance.now() - started;
  s.keys = null;
  io.waiting(false);
  s.exit.textContent = result.problem ? `stopped: ${result.problem}` : `exit code ${result.code}`;
  s.exit.className = result.code === 0 ? 'exit' : 'exit fault';
  s.exit.dataset.code = String(result.code);
  showOutputs(s, result);
  s.running = false;
  s.run.disabled = false;
  if (s.use) s.use.disabled = result.code !== 0;
  return result;
}

// A simulation's result, through vibextract, into the plot's and the fits' inputs.
async function useSimulationResult(name) {
  const s = sections[name];
  const resultFile = s.program.useResult;
  const extract = sections.vibextract;
  const [oldName] = Object.keys(extract.inputs);
  const area = extract.inputs[oldName];
  const label = extract.labels[oldName];
  extract.inputs = { [resultFile]: area };
  extract.labels = { [resultFile]: label };
  area.id = `vibextract-in-${resultFile}`;
  label.firstChild.textContent = resultFile;
  label.setAttribute('for', area.id);
  area.value = fileToEditable(s.lastFiles[resultFile]);
  extract.args.value = resultFile;
  document.getElementById('vibextract').scrollIntoView();
  const result = await runSection('vibextract', { noFocus: true });
  if (result && result.code === 0) await useExtraction();
}

async function useExtraction() {
  const files = sections.vibextract.lastFiles;
  for (const target of ['curveplot', 'lsqfitv1', 'lsqfitv2']) {
    for (const [name, area] of Object.entries(sections[target].inputs)) {
      if (files[name]) area.value = fileToEditable(files[name]);
    }
  }
  document.getElementById('curveplot').scrollIntoView();
  await runSection('curveplot');
}
