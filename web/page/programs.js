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

// The io of a run that shows nothing and is given no keys.
function quietIo() {
  return { keys: new KeyQueue(), screen() {}, error() {}, waiting() {}, showScreen() {} };
}
