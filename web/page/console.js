// A screen of 80 columns that follows what the program writes: printable characters,
// CR, LF, Backspace, and the escape sequences of the line editor and the screen clear.
class Terminal {
  constructor(element) {
    this.element = element;
    this.clear();
    this.decoder = new TextDecoder('utf-8');
  }
  clear() {
    this.rows = [[]];
    this.row = 0;
    this.col = 0;
    this.pendingWrap = false;
    this.errors = '';
    this.escape = null;
    this.render();
  }
  text() { return this.rows.map((r) => r.join('').replace(/\s+$/, '')).join('\n'); }
  put(ch) {
    if (this.pendingWrap) { this.lineFeed(); this.col = 0; this.pendingWrap = false; }
    const line = this.rows[this.row];
    while (line.length < this.col) line.push(' ');
    line[this.col] = ch;
    if (this.col === 79) this.pendingWrap = true; else this.col++;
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
      case 'C': this.col = Math.min(79, this.col + (n || 1)); break;
      case 'D': this.col = Math.max(0, this.col - (n || 1)); break;
      case 'G': this.col = Math.min(79, Math.max(0, (n || 1) - 1)); break;
      case 'H': this.row = 0; this.col = 0; break;
      case 'J': if (params === '2') { this.rows = [[]]; this.row = 0; this.col = 0; } break;
      case 'K': this.rows[this.row].length = Math.min(this.rows[this.row].length, this.col); break;
      default: break;
    }
    this.pendingWrap = false;
  }
  write(bytes) {
    for (const ch of this.decoder.decode(bytes, { stream: true })) {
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
    this.render();
  }
  writeError(bytes) {
    this.errors += new TextDecoder('utf-8').decode(bytes);
    this.render();
  }
  render() {
    const el = this.element;
    el.textContent = '';
    this.rows.forEach((cells, r) => {
      if (r > 0) el.appendChild(document.createTextNode('\n'));
      if (r !== this.row || !el.classList.contains('waiting')) {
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
    if (this.errors) {
      const span = document.createElement('span');
      span.className = 'error';
      span.textContent = '\n' + this.errors.replace(/\n$/, '');
      el.appendChild(span);
    }
    el.scrollTop = el.scrollHeight;
  }
}

// The keys of the page's keyboard as a terminal sends them.
function keyBytes(event) {
  if (event.ctrlKey && !event.altKey && event.key.length === 1) {
    const code = event.key.toUpperCase().charCodeAt(0);
    if (code >= 64 && code < 96) return [code - 64];
    return null;
  }
  if (event.altKey || event.metaKey) return null;
  const named = {
    Enter: [13], Backspace: [8], Tab: [9], Escape: [27], Delete: [27, 91, 51, 126],
    ArrowUp: [27, 91, 65], ArrowDown: [27, 91, 66], ArrowRight: [27, 91, 67],
    ArrowLeft: [27, 91, 68], Home: [27, 91, 72], End: [27, 91, 70],
  };
  if (named[event.key]) return named[event.key];
  if ([...event.key].length === 1) return [...new TextEncoder().encode(event.key)];
  return null;
}

// The keys typed on `el` go to the run that `keysOf()` gives the key queue of (none: null).
function listenForKeys(el, keysOf) {
  el.addEventListener('keydown', (event) => {
    const keys = keysOf();
    if (!keys) return;
    const bytes = keyBytes(event);
    if (!bytes) return;
    event.preventDefault();
    keys.push(bytes);
  });
}
