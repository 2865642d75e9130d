// The page: one section per program, each run in a fresh instance of its WebAssembly
// module with its input files in the module's own file system. No framework, no request
// to any other place: the modules and the examples come with the page.
'use strict';

// --- The programs ------------------------------------------------------------------------

const SIMULATIONS = [
  { name: 'vibheun2', result: 'rez22.txt', what: 'simulation, Heun step, damping factor 2' },
  { name: 'vibheun05', result: 'rez205.txt', what: 'simulation, Heun step, damping factor 0.5' },
  { name: 'vibeuler1', result: 'rez1.txt', what: 'simulation, Euler step, damping factor 1' },
];
const PLOT_FILES = ['D.txt', 'D2.txt', 'V1.txt', 'V2.txt'];

const PROGRAMS = [
  ...SIMULATIONS.map((s) => ({
    name: s.name, what: s.what, inputs: ['dan.txt'], outputs: [s.result], useResult: s.result,
  })),
  { name: 'vibextract', what: "a simulation's result to the plot files and the fits' data",
    inputs: ['rez22.txt'], arguments: 'rez22.txt',
    outputs: ['D.txt', 'D2.txt', 'V1.txt', 'V2.txt', 'danV1.txt', 'danV2.txt'],
    useExtract: true },
  { name: 'curveplot', what: 'the displacement curves on the graphics screen',
    inputs: PLOT_FILES, outputs: [], screen: true },
  { name: 'lsqfitv2', what: 'least-squares polynomial fit, console dialogue',
    inputs: ['danV2.txt'], outputs: ['rezV2.txt'], dialogue: true },
  { name: 'lsqfitv1', what: 'least-squares polynomial fit, console dialogue',
    inputs: ['danV1.txt'], outputs: ['rezV1.txt'], dialogue: true },
];

const compiled = {};  // program -> WebAssembly.Module, compiled once

function wasmBytes(name) {
  const text = atob(window.vibWasm[name]);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error('cannot load ' + src));
    document.head.appendChild(script);
  });
}

async function loadPrograms() {
  window.vibWasm = {};
  await Promise.all(PROGRAMS.map(async (p) => {
    await loadScript('wasm/' + p.name + '.js');
    await loadScript('wasm/' + p.name + '.wasm.js');
    compiled[p.name] = await WebAssembly.compile(wasmBytes(p.name));
  }));
}

// --- Bytes and text -----------------------------------------------------------------------

// Files are bytes; the text areas show them with LF line breaks and give them back with
// CR LF, the suite's line end.
function bytesToText(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}
function textToBytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xFF;
  return bytes;
}
function fileToEditable(bytes) { return bytesToText(bytes).replace(/\r\n/g, '\n'); }
function editableToFile(text) { return textToBytes(text.replace(/\r?\n/g, '\r\n')); }

// --- The terminal panel -------------------------------------------------------------------

// A screen of 80 columns that follows what the program writes: printable characters,
// CR, LF, Backspace, and the escape sequences of the line editor and the screen clear.
class Terminal {
  constructor(element) {
    this.element = element;
    this.clear();
    this.decoder = new TextDecoder('utf-8');
  }
  clear() {
    this.rows = [[]];
    this.row = 0;
    this.col = 0;
    this.pendingWrap = false;
    this.errors = '';
    this.escape = null;
    this.render();
  }
  text() { return this.rows.map((r) => r.join('').replace(/\s+$/, '')).join('\n'); }
  put(ch) {
    if (this.pendingWrap) { this.lineFeed(); this.col = 0; this.pendingWrap = false; }
    const line = this.rows[this.row];
    while (line.length < this.col) line.push(' ');
    line[this.col] = ch;
    if (this.col === 79) this.pendingWrap = true; else this.col++;
  }
  lineFeed() {
    this.row++;
    while (this.rows.length <= this.row) this.rows.push([]);
  }
  csi(params, final) {
    const n = parseInt(params, 10);
    switch (final) {
      case 'A': this.row = Math.max(0, this.row - (n || 1)); break;
      case 'B': this.row += n || 1; while (this.rows.length <= this.row) this.rows.push([]); break;
      case 'C': this.col = Math.min(79, this.col + (n || 1)); break;
      case 'D': this.col = Math.max(0, this.col - (n || 1)); break;
      case 'G': this.col = Math.min(79, Math.max(0, (n || 1) - 1)); break;
      case 'H': this.row = 0; this.col = 0; break;
      case 'J': if (params === '2') { this.rows = [[]]; this.row = 0; this.col = 0; } break;
      case 'K': this.rows[this.row].length = Math.min(this.rows[this.row].length, this.col); break;
      default: break;
    }
    this.pendingWrap = false;
  }
  write(bytes) {
    for (const ch of this.decoder.decode(bytes, { stream: true })) {
      if (this.escape !== null) {
        this.escape += ch;
        if (this.escape === '[') continue;
        if (this.escape[0] !== '[' || /[@-~]/.test(ch)) {
          if (this.escape[0] === '[') this.csi(this.escape.slice(1, -1), ch);
          this.escape = null;
        }
        continue;
      }
      if (ch === '\x1b') this.escape = '';
      else if (ch === '\r') { this.col = 0; this.pendingWrap = false; }
      else if (ch === '\n') { this.lineFeed(); this.pendingWrap = false; }
      else if (ch === '\b') { if (!this.pendingWrap && this.col > 0) this.col--; this.pendingWrap = false; }
      else if (ch >= ' ') this.put(ch);
    }
    this.render();
  }
  writeError(bytes) {
    this.errors += new TextDecoder('utf-8').decode(bytes);
    this.render();
  }
  render() {
    const el = this.element;
    el.textContent = '';
    this.rows.forEach((cells, r) => {
      if (r > 0) el.appendChild(document.createTextNode('\n'));
      if (r !== this.row || !el.classList.contains('waiting')) {
        el.appendChild(document.createTextNode(cells.join('')));
        return;
      }
      const line = cells.join('').padEnd(this.col + 1, ' ');
      el.appendChild(document.createTextNode(line.slice(0, this.col)));
      const cursor = document.createElement('span');
      cursor.className = 'cursor';
      cursor.textContent = line[this.col];
      el.appendChild(cursor);
      el.appendChild(document.createTextNode(line.slice(this.col + 1)));
    });
    if (this.errors) {
      const span = document.createElement('span');
      span.className = 'error';
      span.textContent = '\n' + this.errors.replace(/\n$/, '');
      el.appendChild(span);
    }
    el.scrollTop = el.scrollHeight;
  }
}

// --- One run of a program ----------------------------------------------------------------

// Key bytes for a run: what the page's keyboard sends, and the waits for them.
class KeyQueue {
  constructor() { this.bytes = []; this.waiter = null; }
  push(bytes) {
    this.bytes.push(...bytes);
    if (this.waiter) { const w = this.waiter; this.waiter = null; w(); }
  }
  next(timeoutMs) {
    if (this.bytes.length) return Promise.resolve(this.bytes.shift());
    return new Promise((resolve) => {
      let timer = null;
      this.waiter = () => { if (timer) clearTimeout(timer); resolve(this.bytes.shift()); };
      if (timeoutMs >= 0) timer = setTimeout(() => { this.waiter = null; resolve(-1); }, timeoutMs);
    });
  }
}

// Runs `program` on `files` (name -> bytes) and resolves with its exit code and the files
// of its folder afterwards. `io` receives screen text, error text, the graphics screen,
// and tells when the program waits for keys.
function runProgram(program, files, args, io) {
  return new Promise((resolve) => {
    let done = false;
    const settings = {
      arguments: args,
      instantiateWasm(imports, success) {
        WebAssembly.instantiate(compiled[program], imports).then((i) => success(i, compiled[program]));
        return {};
      },
      preRun: [() => {
        settings.FS.chdir('/home/web_user');
        for (const [name, bytes] of Object.entries(files)) settings.FS.writeFile(name, bytes);
      }],
      print: (text) => io.screen(textToBytes(text + '\n')),
      printErr: (text) => io.error(textToBytes(text + '\n')),
      vibWrite: (bytes, stream) => (stream === 2 ? io.error(bytes) : io.screen(bytes)),
      vibNextByte: async (timeoutMs) => {
        io.waiting(true);
        const byte = await io.keys.next(timeoutMs);
        io.waiting(false);
        return byte;
      },
      vibShowScreen: (pixels, width, height) => io.showScreen(pixels, width, height),
      onExit: (code) => finish(code),
      onAbort: (what) => finish(-1, String(what)),
    };
    function finish(code, problem) {
      if (done) return;
      done = true;
      const out = {};
      try {
        for (const name of settings.FS.readdir('.')) {
          if (name === '.' || name === '..') continue;
          if (settings.FS.isFile(settings.FS.stat(name).mode)) out[name] = settings.FS.readFile(name);
        }
      } catch (e) { /* the folder is gone with the module */ }
      resolve({ code, files: out, problem });
    }
    window['start_' + program](settings).catch((e) => finish(-1, String(e)));
  });
}

// --- The sections ------------------------------------------------------------------------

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

// The keys of the page's keyboard as a terminal sends them.
function keyBytes(event) {
  if (event.ctrlKey && !event.altKey && event.key.length === 1) {
    const code = event.key.toUpperCase().charCodeAt(0);
    if (code >= 64 && code < 96) return [code - 64];
    return null;
  }
  if (event.altKey || event.metaKey) return null;
  const named = {
    Enter: [13], Backspace: [8], Tab: [9], Escape: [27], Delete: [27, 91, 51, 126],
    ArrowUp: [27, 91, 65], ArrowDown: [27, 91, 66], ArrowRight: [27, 91, 67],
    ArrowLeft: [27, 91, 68], Home: [27, 91, 72], End: [27, 91, 70],
  };
  if (named[event.key]) return named[event.key];
  if ([...event.key].length === 1) return [...new TextEncoder().encode(event.key)];
  return null;
}

function buildSection(p) {
  const s = { program: p, inputs: {}, outputs: {}, keys: null, running: false };
  sections[p.name] = s;
  const id = p.name;
  const inputBox = element('div', { class: 'inputs' });
  for (const name of p.inputs) {
    const area = element('textarea', { id: `${id}-in-${name}`, spellcheck: 'false',
      rows: p.inputs.length > 2 ? '6' : '8' });
    s.inputs[name] = area;
    inputBox.append(element('label', { for: area.id }, element('h3', {}, name)), area);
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
  termEl.addEventListener('keydown', (event) => {
    if (!s.keys) return;
    const bytes = keyBytes(event);
    if (!bytes) return;
    event.preventDefault();
    s.keys.push(bytes);
  });
  s.exit = element('p', { class: 'exit', id: `${id}-exit`, 'aria-live': 'polite' });
  const screenBox = element('div', { class: 'run' },
    element('h3', {}, p.dialogue ? 'Screen (type your answers here)' : 'Screen'), termEl, s.exit);

  if (p.screen) {
    s.canvas = element('canvas', { class: 'screen', id: `${id}-canvas`, width: '640',
      height: '480', tabindex: '0', 'aria-label': 'The graphics screen of curveplot' });
    s.canvas.addEventListener('click', () => s.keys && s.keys.push([13]));
    s.canvas.addEventListener('keydown', (event) => {
      if (!s.keys) return;
      const bytes = keyBytes(event);
      if (!bytes) return;
      event.preventDefault();
      s.keys.push(bytes);
    });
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

// The plot at the largest whole-number scale that fits the section, at least 1.
function fitCanvas(canvas) {
  const width = Math.min(document.getElementById('programs').clientWidth * 0.56, 1280);
  const scale = Math.max(1, Math.floor(width / 640));
  canvas.style.width = 640 * scale + 'px';
  canvas.style.height = 480 * scale + 'px';
}

const PALETTE = [
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xAA], [0x00, 0xAA, 0x00], [0x00, 0xAA, 0xAA],
  [0xAA, 0x00, 0x00], [0xAA, 0x00, 0xAA], [0xAA, 0x55, 0x00], [0xAA, 0xAA, 0xAA],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55], [0x55, 0xFF, 0xFF],
  [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF],
];

function drawFramebuffer(canvas, pixels, width, height) {
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  const image = context.createImageData(width, height);
  for (let i = 0; i < width * height; ++i) {
    const rgb = PALETTE[pixels[i] & 15];
    image.data[4 * i] = rgb[0];
    image.data[4 * i + 1] = rgb[1];
    image.data[4 * i + 2] = rgb[2];
    image.data[4 * i + 3] = 255;
  }
  context.putImageData(image, 0, 0);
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
      s.section_waiting = on;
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
  extract.inputs = { [resultFile]: extract.inputs[Object.keys(extract.inputs)[0]] };
  const area = extract.inputs[resultFile];
  area.id = `vibextract-in-${resultFile}`;
  area.previousElementSibling.firstChild.textContent = resultFile;
  area.previousElementSibling.setAttribute('for', area.id);
  area.value = fileToEditable(s.lastFiles[resultFile]);
  extract.args.value = resultFile;
  document.getElementById('vibextract').scrollIntoView();
  const result = await runSection('vibextract', { noFocus: true });
  if (result && result.code === 0) await useExtraction('vibextract');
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

// --- Live study ----------------------------------------------------------------------------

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
  const quiet = { keys: new KeyQueue(), screen() {}, error() {}, waiting() {}, showScreen() {} };
  let message = '';
  const result = await runProgram(program, { 'dan.txt': textToBytes(dan) }, [], {
    ...quiet, screen: (bytes) => { message += bytesToText(bytes); },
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

// --- Start ---------------------------------------------------------------------------------

// vibextract's input to begin with: vibheun2's result of the example dan.txt.
async function fillExtractInput() {
  const quiet = { keys: new KeyQueue(), screen() {}, error() {}, waiting() {}, showScreen() {} };
  const dan = editableToFile(sections.vibheun2.inputs['dan.txt'].value);
  const result = await runProgram('vibheun2', { 'dan.txt': dan }, [], quiet);
  const area = sections.vibextract.inputs['rez22.txt'];  // unless a result was used meanwhile
  if (result.files['rez22.txt'] && area && area.value === '') {
    area.value = fileToEditable(result.files['rez22.txt']);
  }
}

async function start() {
  const status = document.getElementById('status');
  try {
    for (const p of PROGRAMS) buildSection(p);
    buildLive();
    await loadPrograms();
    status.textContent = 'Ready: the programs run in this page.';
    document.body.dataset.ready = 'yes';
    window.vibReadyAt = performance.now();
    await liveRun();
    window.vibFirstResultAt = performance.now();
    await fillExtractInput();
  } catch (e) {
    status.textContent = 'The programs could not be loaded: ' + e.message;
  }
}

window.addEventListener('resize', () => {
  if (sections.curveplot) fitCanvas(sections.curveplot.canvas);
});
start();
