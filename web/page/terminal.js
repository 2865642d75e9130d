// The screen of a run, following what the program writes: printable characters, CR, LF,
// Backspace, and the escape sequences of the line editor and the screen clear. A console
// program's screen has 80 columns, as its terminal had (a longer line wraps); a study
// program writes a stream, whose lines are shown whole.
import { element } from './dom.js';


// Standard error goes to the same screen, in its turn, as at a terminal (each LF as a
// line break), its lines shown whole (not wrapped at 80 columns) in their own colour. Each line the program ends is also
// told, once, to `said` (a live region for screen readers).
export class Terminal {
  constructor(element, said, columns = 80) {
    this.element = element;
    this.lastColumn = Number.isFinite(columns) ? columns - 1 : Infinity;
    this.said = said;
    this.waiting = false;
    this.clear();
    this.decoder = new TextDecoder('utf-8');
    this.errorDecoder = new TextDecoder('utf-8');
  }
  clear() {
    this.rows = [[]];
    this.row = 0;
    this.col = 0;
    this.told = 0;  // the rows told to the live region
    this.pendingWrap = false;
    this.errorRows = new Set();  // the rows that standard error wrote on
    this.inError = false;
    this.escape = null;
    if (this.said) this.said.textContent = '';
    this.render();
  }
  tell(text) {
    if (!this.said || !text.trim()) return;
    const line = document.createElement('div');
    line.textContent = text;
    this.said.append(line);
    while (this.said.childNodes.length > 20) this.said.firstChild.remove();
  }
  tellEndedRows() {
    for (; this.told < this.row && this.told < this.rows.length; ++this.told) {
      this.tell(this.rows[this.told].join(''));
    }
  }
  setWaiting(on) {
    if (this.waiting === on) return;
    this.waiting = on;
    this.element.classList.toggle('waiting', on);
    this.renderSoon();
  }
  text() { return this.rows.map((r) => r.join('').replace(/\s+$/, '')).join('\n'); }
  put(ch) {
    if (this.pendingWrap) { this.lineFeed(); this.col = 0; this.pendingWrap = false; }
    const line = this.rows[this.row];
    while (line.length < this.col) line.push(' ');
    line[this.col] = ch;
    if (this.inError) this.errorRows.add(this.row);
    if (this.col === this.lastColumn && !this.inError) this.pendingWrap = true; else this.col++;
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
      case 'C': this.col = Math.min(this.lastColumn, this.col + (n || 1)); break;
      case 'D': this.col = Math.max(0, this.col - (n || 1)); break;
      case 'G': this.col = Math.min(this.lastColumn, Math.max(0, (n || 1) - 1)); break;
      case 'H': this.row = 0; this.col = 0; break;
      case 'J':
        if (params === '2') { this.rows = [[]]; this.row = 0; this.col = 0; this.told = 0; this.errorRows.clear(); }
        break;
      case 'K': this.rows[this.row].length = Math.min(this.rows[this.row].length, this.col); break;
      default: break;
    }
    this.pendingWrap = false;
  }
  write(bytes, decoder = this.decoder) {
    for (const ch of decoder.decode(bytes, { stream: true })) {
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
    this.tellEndedRows();
    this.renderSoon();
  }
  // Many writes in a row (the echo of a long paste) are shown once, at the next frame.
  renderSoon() {
    if (this.renderTimer) return;
    this.renderTimer = setTimeout(() => this.render(), 16);
  }
  writeError(bytes) {
    const out = new Uint8Array(bytes.length * 2);
    let length = 0;
    for (let i = 0; i < bytes.length; ++i) {
      if (bytes[i] === 10 && (i === 0 ? this.lastErrorByte !== 13 : bytes[i - 1] !== 13)) out[length++] = 13;
      out[length++] = bytes[i];
    }
    if (bytes.length) this.lastErrorByte = bytes[bytes.length - 1];
    this.inError = true;
    this.write(out.subarray(0, length), this.errorDecoder);
    this.inError = false;
  }
  render() {
    clearTimeout(this.renderTimer);
    this.renderTimer = null;
    const el = this.element;
    el.textContent = '';
    this.rows.forEach((cells, r) => {
      if (r > 0) el.appendChild(document.createTextNode('\n'));
      if (this.errorRows.has(r) && !(r === this.row && this.waiting)) {
        el.appendChild(element('span', { class: 'error' }, cells.join('')));
        return;
      }
      if (r !== this.row || !this.waiting) {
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
    el.scrollTop = el.scrollHeight;
    this.placeCaret();
  }
  // The text caret of the panel (where a typing aid shows what is being composed) at the
  // cursor while the panel has the focus.
  placeCaret() {
    const el = this.element;
    if (document.activeElement !== el) return;
    const cursor = el.querySelector('.cursor');
    const selection = window.getSelection();
    if (cursor) selection.collapse(cursor, 0);
    else selection.collapse(el, el.childNodes.length);
  }
}

// The keys of the page's keyboard that a terminal sends as codes: Enter, Backspace,
// Escape, the arrows and the editing keys, Ctrl with a letter. Tab is not among them: it
// moves the focus on, also while a program waits. Text comes by textBytes.
export const NAMED_KEYS = {
  Enter: [13], Backspace: [8], Escape: [27], Delete: [27, 91, 51, 126],
  ArrowUp: [27, 91, 65], ArrowDown: [27, 91, 66], ArrowRight: [27, 91, 67],
  ArrowLeft: [27, 91, 68], Home: [27, 91, 72], End: [27, 91, 70],
};

export function keyBytes(event) {
  if (event.isComposing) return null;
  if (event.ctrlKey && !event.altKey && !event.metaKey && event.key.length === 1) {
    if (event.key.toUpperCase() === 'V') return null;  // the browser's paste
    const code = event.key.toUpperCase().charCodeAt(0);
    return code >= 64 && code < 96 ? [code - 64] : null;
  }
  if (event.altKey || event.metaKey || event.ctrlKey) return null;
  return NAMED_KEYS[event.key] || null;
}

// Text as a terminal sends it: UTF-8, each line break as Enter; a Uint8Array of any length.
export function textBytes(text) {
  return new TextEncoder().encode(text.replace(/\r\n?|\n/g, '\r'));
}

// The terminal panel as a place to type: keys, typed text, pasted and dropped text and
// what an input method composes all go to `send` as bytes (the program's own line editor
// does the rest); nothing the browser would edit in the panel itself is kept.
export function listenForTyping(terminal, send) {
  const el = terminal.element;
  el.addEventListener('keydown', (event) => {
    const bytes = keyBytes(event);
    if (!bytes) return;
    event.preventDefault();
    send(Uint8Array.from(bytes));
  });
  el.addEventListener('beforeinput', (event) => {
    const type = event.inputType;
    let bytes = null;
    if (type === 'insertText' || type === 'insertReplacementText') {
      bytes = textBytes(event.data || (event.dataTransfer && event.dataTransfer.getData('text/plain')) || '');
    } else if (type === 'insertFromPaste' || type === 'insertFromDrop') {
      bytes = textBytes((event.dataTransfer && event.dataTransfer.getData('text/plain')) || event.data || '');
    } else if (type === 'insertLineBreak' || type === 'insertParagraph') {
      bytes = Uint8Array.of(13);
    } else if (type === 'deleteContentBackward') {
      bytes = Uint8Array.of(8);
    } else if (type === 'deleteContentForward') {
      bytes = Uint8Array.from(NAMED_KEYS.Delete);
    }
    if (type === 'insertCompositionText') return;  // the composition ends with its text
    event.preventDefault();
    if (bytes && bytes.length) send(bytes);
  });
  el.addEventListener('paste', (event) => {
    event.preventDefault();
    send(textBytes(event.clipboardData.getData('text/plain')));
  });
  el.addEventListener('drop', (event) => {
    event.preventDefault();
    send(textBytes(event.dataTransfer.getData('text/plain')));
  });
  el.addEventListener('compositionend', (event) => {
    send(textBytes(event.data || ''));
    terminal.render();  // what the composition left in the panel goes
  });
  el.addEventListener('focus', () => terminal.placeCaret());
}

// The keys on the graphics screen: Enter (or a click) ends the wait, Ctrl-C is the break;
// the text typed before Enter is read and discarded by the program.
export function listenForScreenKeys(el, send) {
  el.addEventListener('keydown', (event) => {
    const bytes = keyBytes(event) ||
      (!event.ctrlKey && !event.altKey && !event.metaKey && [...event.key].length === 1 ? textBytes(event.key) : null);
    if (!bytes) return;
    event.preventDefault();
    send(Uint8Array.from(bytes));
  });
}
