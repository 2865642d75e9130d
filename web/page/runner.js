// The programs' code, and the workers that run them for the page.
import { WORKER_SOURCE } from './build.js';

// The programs' loaders and code, each a script of its own (wasm/<program>.js) that puts
// its record into window.vibCode, where the page's loading takes it from.
function loadScript(src) {
  return new Promise((resolve, reject) => {
    const script = document.createElement('script');
    script.src = src;
    script.onload = resolve;
    script.onerror = () => reject(new Error('cannot load ' + src));
    document.head.appendChild(script);
  });
}

function wasmBytes(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Each program's loader and its code compiled once for all the workers that run it.
const loaders = {};
const compiled = {};

export async function loadPrograms(names) {
  window.vibCode = window.vibCode || {};
  await Promise.all(names.map(async (name) => {
    await loadScript('wasm/' + name + '.js');
    loaders[name] = window.vibCode[name].loader;
    compiled[name] = await WebAssembly.compile(wasmBytes(window.vibCode[name].wasm));
    delete window.vibCode[name];
  }));
}

// A worker that runs `programs` for the page, one run at a time, each run a fresh
// instance of its module: the page stays free while a program computes. A Stop ends the
// run as the break key does (exit code 255, what it wrote so far kept); the programs look
// for it at every statement or row. A worker that has not ended its run kStopGraceMs after
// the Stop is ended with it (its files are then lost, and the page says so).
const kStopGraceMs = 3000;

export class ProgramRunner {
  constructor(programs) {
    this.programs = programs;
    this.nextId = 1;
    this.current = null;  // the run under way
    this.last = null;     // the run asked for last, until it ends
    this.queue = Promise.resolve();  // a run asked for while one goes on starts after it
    this.start();
  }
  start() {
    const url = URL.createObjectURL(new Blob([WORKER_SOURCE, ...this.programs.map((p) => loaders[p])],
      { type: 'text/javascript' }));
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
    else if (message.type === 'progress') io.progress(message.files);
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
  // the files of its folder afterwards. `io` receives screen text, error text, the files'
  // progress, the graphics screen, and tells when the program waits for keys. Keys and a
  // Stop given before the run has started are kept for it.
  run(program, files, args, io) {
    const run = { id: this.nextId++, program, files, args, io: { ...quietIo(), ...io }, resolve: null,
      grace: null, stopAsked: false, keys: [] };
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
      for (const bytes of run.keys) this.worker.postMessage({ type: 'keys', id, bytes });
      if (run.stopAsked) this.endIfStuck(run);
    });
  }
  // Key bytes (a Uint8Array of any length) for the run under way or the one asked for.
  keys(bytes) {
    const run = this.current || this.last;
    if (run && run === this.current) this.worker.postMessage({ type: 'keys', id: run.id, bytes });
    else if (run) run.keys.push(bytes);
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
export function quietIo() {
  return { started() {}, screen() {}, error() {}, waiting() {}, progress() {}, showScreen() {} };
}
