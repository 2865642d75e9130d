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

// The programs' loaders and code, each a script of its own (wasm/<program>.js).
window.vibPrograms = {};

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
  await Promise.all(PROGRAMS.map((p) => loadScript('wasm/' + p.name + '.js')));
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
    const loaders = this.programs.map((p) => window.vibPrograms[p].loader);
    const url = URL.createObjectURL(new Blob([WORKER_SOURCE, ...loaders], { type: 'text/javascript' }));
    this.worker = new Worker(url);
    URL.revokeObjectURL(url);
    this.worker.onmessage = (event) => this.received(event.data);
    for (const program of this.programs) {
      this.worker.postMessage({ type: 'compile', program, wasm: window.vibPrograms[program].wasm });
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
