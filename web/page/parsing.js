// The page's side of the figures' worker (results.js with parse_worker.js): a job and its
// files in, its result out, never parsed on the page's thread.
import { PARSER_SOURCE } from './build.js';

let worker = null;
let nextId = 1;
const waiting = new Map();

function parser() {
  if (worker) return worker;
  const url = URL.createObjectURL(new Blob([PARSER_SOURCE], { type: 'text/javascript' }));
  worker = new Worker(url);
  URL.revokeObjectURL(url);
  worker.onmessage = (event) => {
    const { id, result, problem } = event.data;
    const { resolve, reject } = waiting.get(id);
    waiting.delete(id);
    if (problem) reject(new Error(problem)); else resolve(result);
  };
  return worker;
}

// Runs `job` of results.js on copies of `files` (byte arrays; the originals stay the page's).
export function parsed(job, ...files) {
  const id = nextId++;
  const copies = files.map((f) => (f ? f.slice() : new Uint8Array()));
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    parser().postMessage({ id, job, files: copies }, copies.map((c) => c.buffer));
  });
}
