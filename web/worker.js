// The worker that runs programs for the page, so that the page stays free while they
// compute. The page makes one worker per section from this script and the loaders of
// its programs (start_<program>), and talks to it in messages:
//   page -> worker  { module, program, module }   each program's compiled module, first
//                   { run, id, program, files, args, stopped (Stop came first) }
//                   { keys, id, bytes }   key bytes typed for the run
//                   { stop, id }          the Stop button: the run ends as a break
//   worker -> page  { started, id }, { screen | error, id, bytes }, { waiting, id, on },
//                   { progress, id, files: {name: {bytes, lines}} } while it computes,
//                   { showScreen, id, pixels, width, height },
//                   { done, id, code, files, problem }
// Each run is a fresh instance of its program's module, its files in the module's own
// file system.
'use strict';

const compiled = {};  // program -> its WebAssembly.Module, compiled once by the page
const runs = {};      // id -> the run's state

// Key bytes for a run: what the page's keyboard sends (chunks of any size, a paste of
// megabytes among them), and the waits for them.
class KeyQueue {
  constructor() { this.chunks = []; this.at = 0; this.waiter = null; }
  push(bytes) {
    if (bytes.length) this.chunks.push(bytes);
    if (this.waiter) { const w = this.waiter; this.waiter = null; w(); }
  }
  take() {
    const chunk = this.chunks[0];
    const byte = chunk[this.at++];
    if (this.at === chunk.length) { this.chunks.shift(); this.at = 0; }
    return byte;
  }
  next(timeoutMs) {
    if (this.chunks.length) return Promise.resolve(this.take());
    return new Promise((resolve) => {
      let timer = null;
      this.waiter = () => { if (timer) clearTimeout(timer); resolve(this.take()); };
      if (timeoutMs >= 0) timer = setTimeout(() => { this.waiter = null; resolve(-1); }, timeoutMs);
    });
  }
}

const kBreakKey = 3;
// A computing program looks for a Stop at most this often (milliseconds): it then lets
// the worker take its messages. The page is told how its files grow at most this often.
const kStopLookMs = 20;
const kProgressMs = 150;

// The files of the run's folder as they grow: bytes and lines (LF counted in the bytes
// added since the last look), by name.
function growth(FS, lines) {
  const files = {};
  for (const name of FS.readdir('.')) {
    if (name === '.' || name === '..') continue;
    const size = FS.stat(name).size;
    const seen = lines[name] || { bytes: 0, lines: 0 };
    if (size > seen.bytes) {
      const stream = FS.open(name, 'r');
      const added = new Uint8Array(size - seen.bytes);
      FS.read(stream, added, 0, added.length, seen.bytes);
      FS.close(stream);
      let count = 0;
      for (let i = 0; i < added.length; ++i) if (added[i] === 10) ++count;
      lines[name] = { bytes: size, lines: seen.lines + count };
    } else if (size < seen.bytes) {
      lines[name] = { bytes: 0, lines: 0 };
    }
    files[name] = lines[name] || seen;
  }
  return files;
}

function nextTask() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = resolve;
    channel.port2.postMessage(0);
  });
}

async function run(message) {
  const { id, program, files, args } = message;
  const state = { keys: new KeyQueue(), stopped: Boolean(message.stopped), lookedAt: performance.now(),
    toldAt: performance.now(), done: false, lines: {} };
  runs[id] = state;  // from now on a Stop reaches it
  const module = await compiled[program];
  const post = (data, transfer) => self.postMessage({ id, ...data }, transfer || []);
  const settings = {
    arguments: args,
    instantiateWasm(imports, success) {
      WebAssembly.instantiate(module, imports).then((i) => success(i, module));
      return {};
    },
    preRun: [() => {
      settings.FS.chdir('/home/web_user');
      for (const [name, bytes] of Object.entries(files)) settings.FS.writeFile(name, bytes);
      post({ type: 'started' });
      // The first look for a Stop once the page has had the time to send one.
      state.lookedAt = performance.now();
    }],
    print: (text) => post({ type: 'screen', bytes: new TextEncoder().encode(text + '\n') }),
    printErr: (text) => post({ type: 'error', bytes: new TextEncoder().encode(text + '\n') }),
    vibWrite: (bytes, stream) => post({ type: stream === 2 ? 'error' : 'screen', bytes }, [bytes.buffer]),
    vibNextByte: async (timeoutMs) => {
      if (state.stopped) return kBreakKey;
      post({ type: 'waiting', on: true });
      const byte = await state.keys.next(timeoutMs);
      post({ type: 'waiting', on: false });
      state.lookedAt = performance.now();
      return byte;
    },
    // Whether it is time to look for a Stop (cheap, asked often), and the look itself.
    vibStopDue: () => (state.stopped || performance.now() - state.lookedAt >= kStopLookMs ? 1 : 0),
    vibStopAsked: async () => {
      await nextTask();
      state.lookedAt = performance.now();
      if (state.lookedAt - state.toldAt >= kProgressMs) {
        state.toldAt = state.lookedAt;
        post({ type: 'progress', files: growth(settings.FS, state.lines) });
      }
      return state.stopped ? 1 : 0;
    },
    vibShowScreen: (pixels, width, height) => {
      const copy = pixels.slice();
      post({ type: 'showScreen', pixels: copy, width, height }, [copy.buffer]);
    },
    onExit: (code) => finish(code),
    onAbort: (what) => finish(-1, String(what)),
  };
  function finish(code, problem) {
    if (state.done) return;
    state.done = true;
    delete runs[id];
    const out = {};
    try {
      for (const name of settings.FS.readdir('.')) {
        if (name === '.' || name === '..') continue;
        if (settings.FS.isFile(settings.FS.stat(name).mode)) out[name] = settings.FS.readFile(name);
      }
    } catch (e) { /* the folder is gone with the module */ }
    post({ type: 'done', code, files: out, problem }, Object.values(out).map((b) => b.buffer));
  }
  self['start_' + program](settings).catch((e) => finish(-1, String(e)));
}

self.onmessage = (event) => {
  const message = event.data;
  const state = runs[message.id];
  if (message.type === 'module') {
    compiled[message.program] = message.module;
  } else if (message.type === 'run') {
    run(message).catch((e) => self.postMessage({ id: message.id, type: 'done', code: -1, files: {},
      problem: String(e) }));
  } else if (message.type === 'keys' && state) {
    // Ctrl-C is the break whenever it comes, as at a terminal: also for a program that
    // computes and reads no keys.
    if (message.bytes.includes(kBreakKey)) state.stopped = true;
    state.keys.push(message.bytes);
  } else if (message.type === 'stop' && state) {
    state.stopped = true;
    state.keys.push([kBreakKey]);  // a run waiting for keys reads the break key
  }
};

// The end of a run thrown out of a resumed wait is the run's end, already reported.
const reported = (error) => error && (error.name === 'ExitStatus' || error instanceof WebAssembly.RuntimeError);
self.addEventListener('unhandledrejection', (event) => {
  if (reported(event.reason)) event.preventDefault();
});
self.addEventListener('error', (event) => {
  if (reported(event.error)) event.preventDefault();
});
