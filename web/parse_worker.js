// The worker of the page's figures: each message names a job of results.js and its files;
// the answer carries the job's result, its arrays handed over rather than copied.
// The zip of a section's files is made here too, by fflate (zipSync, put before this).
//   page -> worker  { id, job: 'liveFigure' | 'compareFigure' | 'fitFigure' | 'modesFigure' | 'csvRecords' | 'zip',
//                     files: [bytes...] }   (zip: name and bytes, in turn)
//   worker -> page  { id, result } or { id, problem }
function zip(...parts) {
  const entries = {};
  for (let i = 0; i < parts.length; i += 2) entries[new TextDecoder().decode(parts[i])] = parts[i + 1];
  return zipSync(entries, { level: 6, mtime: new Date(1980, 0, 1) });
}
const JOBS = { liveFigure, compareFigure, fitFigure, modesFigure, csvRecords, zip };

function transferables(value, out = []) {
  if (ArrayBuffer.isView(value)) out.push(value.buffer);
  else if (Array.isArray(value)) for (const v of value) transferables(v, out);
  else if (value && typeof value === 'object') for (const v of Object.values(value)) transferables(v, out);
  return out;
}

self.onmessage = (event) => {
  const { id, job, files } = event.data;
  try {
    const result = JOBS[job](...files);
    self.postMessage({ id, result }, [...new Set(transferables(result))]);
  } catch (e) {
    self.postMessage({ id, problem: String(e) });
  }
};
