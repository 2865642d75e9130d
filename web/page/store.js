// What the page keeps: the inputs across a reload (the browser's local storage, a key a
// section, each written only when it changed), and a section's inputs in a link (the
// page's address after #), which opening restores.
const PREFIX = 'vibsuite-inputs:';
// Inputs longer than this (characters, all of a section's) are not kept: the browser's
// storage is small, and writing it holds the page up.
const kKeptLength = 256 * 1024;
const written = {};

export function savedInputs(sectionId) {
  try {
    const saved = JSON.parse(localStorage.getItem(PREFIX + sectionId) || 'null');
    return saved && typeof saved === 'object' ? saved : null;
  } catch (e) {
    return null;
  }
}

// Keeps the fields of a section (name -> text); says why not when they cannot be kept.
export function keepInputs(sectionId, fields) {
  const text = JSON.stringify(fields);
  if (written[sectionId] === text) return null;
  written[sectionId] = text;
  try {
    if (text.length > kKeptLength) {
      localStorage.removeItem(PREFIX + sectionId);
      return 'too long to keep across a reload';
    }
    localStorage.setItem(PREFIX + sectionId, text);
    return null;
  } catch (e) {
    return 'more than the browser keeps across a reload';
  }
}

export function forgetInputs() {
  try {
    for (const key of Object.keys(localStorage)) if (key.startsWith(PREFIX)) localStorage.removeItem(key);
  } catch (e) { /* nothing kept */ }
  for (const key of Object.keys(written)) delete written[key];
}

// The link to a section with its fields: #<section>?<name>=<value>&..., each percent-encoded.
export function linkOf(sectionId, fields) {
  const query = Object.entries(fields)
    .map(([name, value]) => `${encodeURIComponent(name)}=${encodeURIComponent(value)}`).join('&');
  return `${location.href.split('#')[0]}#${encodeURIComponent(sectionId)}?${query}`;
}

// What a link's part after # asks for: { section, fields: [[name, value]], problems: [text] },
// or null for a plain place in the page (#vibheun2).
export function linkRequest(hash) {
  const text = hash.replace(/^#/, '');
  const mark = text.indexOf('?');
  if (mark < 0) return null;
  const problems = [];
  const decoded = (part, what) => {
    try {
      return decodeURIComponent(part);
    } catch (e) {
      problems.push(`${what} "${part.slice(0, 40)}" is not percent-encoded text`);
      return null;
    }
  };
  const section = decoded(text.slice(0, mark), 'the section');
  const fields = [];
  for (const pair of text.slice(mark + 1).split('&').filter((p) => p)) {
    const equals = pair.indexOf('=');
    const name = decoded(equals < 0 ? pair : pair.slice(0, equals), 'the name');
    if (name === null) continue;
    if (equals < 0) { problems.push(`${name} has no value`); continue; }
    const value = decoded(pair.slice(equals + 1), `the value of ${name}`);
    if (value !== null) fields.push([name, value]);
  }
  return { section, fields, problems };
}
