// Elements made in one call: attributes (on... as listeners) and children.
export function element(tag, attrs = {}, ...children) {
  const el = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (k === 'class') el.className = v;
    else if (k.startsWith('on')) el.addEventListener(k.slice(2), v);
    else if (v !== undefined && v !== null && v !== false) el.setAttribute(k, v === true ? '' : v);
  }
  for (const c of children) if (c !== null && c !== undefined) el.append(c);
  return el;
}

// A file offered for download: the link's object URL is released by `release`.
export function downloadLink(name, bytes, attrs = {}) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const link = element('a', { class: 'download', download: name, href: url, ...attrs });
  link.release = () => URL.revokeObjectURL(url);
  return link;
}

// The object URLs of a place, released together when its contents are replaced.
export class Links {
  constructor() { this.links = []; }
  add(link) { this.links.push(link); return link; }
  releaseAll() {
    for (const link of this.links) link.release();
    this.links = [];
  }
  get count() { return this.links.length; }
}

// Thousands grouped, for counts shown to a reader.
export function counted(n) { return n.toLocaleString('en-US'); }
