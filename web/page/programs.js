// The page's programs, from the build's list of them (programs.js: window.vibPrograms, a
// record a program with its build settings), each shown in the section of its role:
// the simulations, vibextract, curveplot and the fits, in this order.
const DAMPING_FACTORS = { two: '2', half: '0.5', one: '1' };
const PLOT_FILES = ['D.txt', 'D2.txt', 'V1.txt', 'V2.txt'];
const EXTRACTED_FILES = [...PLOT_FILES, 'danV1.txt', 'danV2.txt'];

function pageProgram(record) {
  const { name, kind, settings } = record;
  if (settings.RESULT_FILE && settings.STEP_RULE && settings.DAMPING) {
    const step = settings.STEP_RULE === 'euler' ? 'Euler' : 'Heun';
    return { name, role: 0, inputs: ['dan.txt'], outputs: [settings.RESULT_FILE],
      useResult: settings.RESULT_FILE,
      what: `simulation, ${step} step, damping factor ${DAMPING_FACTORS[settings.DAMPING]}` };
  }
  if (name === 'vibextract') {
    return { name, role: 1, inputs: ['rez22.txt'], arguments: 'rez22.txt', outputs: EXTRACTED_FILES,
      useExtract: true, what: "a simulation's result to the plot files and the fits' data" };
  }
  if (name === 'curveplot' && kind === 'graphics') {
    return { name, role: 2, inputs: PLOT_FILES, outputs: [], screen: true,
      what: 'the displacement curves on the graphics screen' };
  }
  if (settings.DATA_FILE && settings.REPORT_FILE && kind === 'console') {
    return { name, role: 3, inputs: [settings.DATA_FILE], outputs: [settings.REPORT_FILE],
      dialogue: true, what: 'least-squares polynomial fit, console dialogue' };
  }
  return null;  // a program the page has no section for
}

const PROGRAMS = window.vibPrograms.map(pageProgram).filter((p) => p)
  .map((p, order) => ({ ...p, order })).sort((a, b) => a.role - b.role || a.order - b.order);
const SIMULATIONS = PROGRAMS.filter((p) => p.useResult)
  .map((p) => ({ name: p.name, result: p.useResult }));

// The programs' loaders and code, each a script of its own (wasm/<program>.js).
window.vibCode = {};

function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error('cannot load ' + src));
    document.head.appendChild(script);
  });
}

// Each program's script, and its code compiled once for all the workers that run it.
const compiled = {};

function wasmBytes(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

async function loadPrograms() {
  await Promise.all(PROGRAMS.map(async (p) => {
    await loadScript('wasm/' + p.name + '.js');
    compiled[p.name] = await WebAssembly.compile(wasmBytes(window.vibCode[p.name].wasm));
  }));
}

// A worker that runs `programs` for the page, one run at a time, each run a fresh
// instance of its module: the page stays free while a program computes. A Stop ends the
// run as the break key does (exit code 255, what it wrote so far kept); a worker that
// does not end its run within kStopGraceMs of the Stop is ended with it.
const kStopGraceMs = 3000;

class ProgramRunner {
  constructor(programs) {
    this.programs = programs;
    this.nextId = 1;
    this.current = null;  // the run under way
    this.last = null;     // the run asked for last, until it ends
    this.queue = Promise.resolve();  // a run asked for while one goes on starts after it
    this.start();
  }
  start() {
    const loaders = this.programs.map((p) => window.vibCode[p].loader);
    const url = URL.createObjectURL(new Blob([WORKER_SOURCE, ...loaders], { type: 'text/javascript' }));
    this.worker = new Worker(url);
    URL.revokeObjectURL(url);
    this.worker.onmessage = (event) => this.received(event.data);
    // Anything else the worker did not catch ends the run under way, said as the cause.
    this.worker.onerror = (event) => {
      event.preventDefault();
      if (this.current) this.finish({ code: -1, files: {}, problem: event.message || 'the worker failed' });
    };
    for (const program of this.programs) {
      this.worker.postMessage({ type: 'module', program, module: compiled[program] });
    }
  }
  received(message) {
    const run = this.current;
    if (!run || message.id !== run.id) return;
    const io = run.io;
    if (message.type === 'started') io.started();
    else if (message.type === 'screen') io.screen(message.bytes);
    else if (message.type === 'error') io.error(message.bytes);
    else if (message.type === 'waiting') io.waiting(message.on);
    else if (message.type === 'showScreen') io.showScreen(message.pixels, message.width, message.height);
    else if (message.type === 'done') this.finish(message);
  }
  finish(result) {
    const run = this.current;
    this.current = null;
    if (this.last === run) this.last = null;
    clearTimeout(run.grace);
    run.resolve({ code: result.code, files: result.files, problem: result.problem });
  }
  // Runs `program` on `files` (name -> bytes) with `args`; resolves with its exit code and
  // the files of its folder afterwards. `io` receives screen text, error text, the
  // graphics screen, and tells when the program waits for keys. Keys and a Stop given
  // before the run has started are kept for it.
  run(program, files, args, io) {
    const run = { id: this.nextId++, program, files, args, io, resolve: null, grace: null,
      stopAsked: false, keys: [] };
    this.last = run;
    const done = this.queue.then(() => this.runNow(run));
    this.queue = done;
    return done;
  }
  runNow(run) {
    return new Promise((resolve) => {
      run.resolve = resolve;
      this.current = run;
      const { id, program, files, args } = run;
      this.worker.postMessage({ type: 'run', id, program, files, args, stopped: run.stopAsked });
      if (run.keys.length) this.worker.postMessage({ type: 'keys', id, bytes: run.keys });
      if (run.stopAsked) this.endIfStuck(run);
    });
  }
  keys(bytes) {
    const run = this.current || this.last;
    if (run === this.current && run) this.worker.postMessage({ type: 'keys', id: run.id, bytes });
    else if (run) run.keys.push(...bytes);
  }
  stop() {
    const run = this.current || this.last;
    if (!run) return;
    if (run !== this.current) { run.stopAsked = true; return; }
    if (run.grace) return;
    this.worker.postMessage({ type: 'stop', id: run.id });
    this.endIfStuck(run);
  }
  endIfStuck(run) {
    run.grace = setTimeout(() => {
      this.worker.terminate();
      this.start();
      this.finish({ code: 255, files: {}, problem: 'ended with the page\'s worker: its files are lost' });
    }, kStopGraceMs);
  }
}

// The io of a run that shows nothing.
function quietIo() {
  return { started() {}, screen() {}, error() {}, waiting() {}, showScreen() {} };
}
