// The one plotter of the page's figures: panels stacked one above the other, each with its
// title (wrapped to fit), axes with tick values that fit (engineering notation where plain
// decimals would be long), the axes' names, and its legend outside the data, under the
// axes. The same drawing goes to a canvas (at the size shown) or into an SVG picture.
//
// A panel: { title, x: {label, log}, y: {label, log}, legend, curves: [{label, colour,
// dash, marks, line, xs, ys}] } (xs, ys: arrays of numbers). On a log axis, values <= 0
// are left out and the curve broken; so is a curve at a value that is no number. A curve
// of many more points than pixels is drawn by the lowest and highest point of each pixel
// column, which looks the same.
const FONT = 'system-ui, sans-serif';
const INK = '#1d2733';
const GRID = '#e3e6ea';
const FRAME = '#56636f';

let measurer = null;
function textWidth(text, size) {
  if (!measurer) measurer = document.createElement('canvas').getContext('2d');
  measurer.font = `${size}px ${FONT}`;
  return measurer.measureText(text).width;
}

// --- Axes -----------------------------------------------------------------------------------

function extent(curves, key, log) {
  let low = Infinity, high = -Infinity;
  for (const curve of curves) {
    const values = curve[key];
    for (let i = 0; i < values.length; ++i) {
      const v = values[i];
      if (!Number.isFinite(v) || (log && v <= 0)) continue;
      if (v < low) low = v;
      if (v > high) high = v;
    }
  }
  return low <= high ? { low, high } : null;
}

// The text of tick values `step` apart: plain decimals, or m e(3k) where those would need
// more than four decimals or five digits before the point.
export function tickText(step, largest) {
  const plain = step >= 1e-4 && largest < 1e5;
  if (plain) {
    const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
    return (v) => (Math.abs(v) < step * 1e-6 ? '0' : v.toFixed(decimals));
  }
  const power = 3 * Math.floor(Math.log10(Math.max(largest, step)) / 3);
  const scale = 10 ** power;
  const decimals = Math.max(0, -Math.floor(Math.log10(step / scale) + 1e-9));
  return (v) => (Math.abs(v) < step * 1e-6 ? '0' : `${(v / scale).toFixed(decimals)}e${power}`);
}

// Tick values from low to high, about `most` of them: steps of 1, 2 or 5 times a power of ten.
export function linearTicks(low, high, most) {
  const span = high - low || Math.abs(high) || 1;
  const raw = span / Math.max(1, most);
  const power = 10 ** Math.floor(Math.log10(raw));
  const step = [1, 2, 5, 10].map((f) => f * power).find((s) => s >= raw * (1 - 1e-9));
  const values = [];
  for (let k = Math.ceil(low / step - 1e-9); k * step <= high + step * 1e-9; ++k) values.push(k * step);
  const largest = Math.max(Math.abs(low), Math.abs(high));
  return { values, text: tickText(step, largest) };
}

function axisOf(curves, key, scale, length, labelSize) {
  const range = extent(curves, key, scale.log);
  if (!range) return null;
  let { low, high } = range;
  if (scale.log) {
    low = Math.floor(Math.log10(low));
    high = Math.ceil(Math.log10(high));
    if (high === low) high = low + 1;
    const room = Math.max(2, Math.floor(length / (labelSize * 2.6)));
    const every = Math.max(1, Math.ceil((high - low) / room));
    const values = [];
    for (let k = low; k <= high; k += every) values.push(k);
    return { low, high, values, tickAt: (k) => k, text: (k) => `1e${k}`, at: (v) => Math.log10(v) };
  }
  if (high === low) { low -= Math.abs(low) * 0.1 || 1; high += Math.abs(high) * 0.1 || 1; }
  const margin = (high - low) * 0.04;  // the curves clear of the frame
  low -= margin;
  high += margin;
  return { low, high, tickAt: (v) => v, at: (v) => v, length, ...ticksFitting(low, high, length, labelSize, key) };
}

// As many ticks as their texts leave room for: across, the widest text and a gap; up the
// side, two lines of text.
function ticksFitting(low, high, length, size, key) {
  for (let most = Math.max(2, Math.floor(length / (size * 2.2))); most >= 2; --most) {
    const t = linearTicks(low, high, most);
    if (key === 'ys') return t;
    const widest = Math.max(...t.values.map((v) => textWidth(t.text(v), size)));
    if (t.values.length * (widest + size) <= length) return t;
  }
  return linearTicks(low, high, 2);
}

// --- Text laid out ---------------------------------------------------------------------------

// Words wrapped into lines of at most `width` pixels.
function wrapped(text, width, size) {
  const lines = [];
  let line = '';
  for (const word of text.split(' ')) {
    const next = line ? `${line} ${word}` : word;
    if (line && textWidth(next, size) > width) { lines.push(line); line = word; } else line = next;
  }
  if (line) lines.push(line);
  return lines;
}

// The legend's entries in rows across `width`: [{curve, x, row}], and the number of rows.
function legendRows(curves, width, size) {
  const placed = [];
  let x = 0, row = 0;
  for (const curve of curves) {
    const w = 26 + textWidth(curve.label, size) + 14;
    if (x > 0 && x + w > width) { x = 0; ++row; }
    placed.push({ curve, x, row });
    x += w;
  }
  return { placed, rows: curves.length ? row + 1 : 0 };
}

// --- Drawing surfaces --------------------------------------------------------------------------

class CanvasSurface {
  constructor(canvas, width, height) {
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    canvas.style.height = height + 'px';
    this.g = canvas.getContext('2d');
    this.g.setTransform(ratio, 0, 0, ratio, 0, 0);
  }
  rect(x, y, w, h, { fill, stroke }) {
    const g = this.g;
    if (fill) { g.fillStyle = fill; g.fillRect(x, y, w, h); }
    if (stroke) { g.strokeStyle = stroke; g.lineWidth = 1; g.setLineDash([]); g.strokeRect(x, y, w, h); }
  }
  segments(list, colour) {
    const g = this.g;
    g.strokeStyle = colour;
    g.lineWidth = 1;
    g.setLineDash([]);
    g.beginPath();
    for (const [x1, y1, x2, y2] of list) { g.moveTo(x1, y1); g.lineTo(x2, y2); }
    g.stroke();
  }
  // Draws with `draw(g)` inside the clip's rectangle only.
  clipped(clip, draw) {
    const g = this.g;
    g.save();
    g.beginPath();
    g.rect(clip.x, clip.y, clip.w, clip.h);
    g.clip();
    g.beginPath();
    draw(g);
    g.restore();
  }
  // Runs of points, each run a polyline.
  lines(runs, { colour, dash }, clip) {
    this.clipped(clip, (g) => {
      g.strokeStyle = colour;
      g.lineWidth = 1.5;
      g.setLineDash(dash || []);
      for (const run of runs) {
        for (let i = 0; i < run.length; i += 2) (i ? g.lineTo(run[i], run[i + 1]) : g.moveTo(run[i], run[i + 1]));
      }
      g.stroke();
    });
  }
  dots(points, colour, clip) {
    this.clipped(clip, (g) => {
      g.fillStyle = colour;
      for (let i = 0; i < points.length; i += 2) {
        g.moveTo(points[i] + 2.5, points[i + 1]);
        g.arc(points[i], points[i + 1], 2.5, 0, 2 * Math.PI);
      }
      g.fill();
    });
  }
  text(text, x, y, { size, colour = INK, align = 'left', baseline = 'alphabetic', upright = false, bold = false }) {
    const g = this.g;
    g.save();
    g.font = `${bold ? '600 ' : ''}${size}px ${FONT}`;
    g.fillStyle = colour;
    g.textAlign = align;
    g.textBaseline = baseline;
    g.translate(x, y);
    if (upright) g.rotate(-Math.PI / 2);
    g.fillText(text, 0, 0);
    g.restore();
  }
}

const escapeXml = (s) => String(s).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
const n2 = (v) => (Math.round(v * 100) / 100).toString();

class SvgSurface {
  constructor(width, height) {
    this.width = width;
    this.height = height;
    this.parts = [];
    this.clips = 0;
  }
  rect(x, y, w, h, { fill, stroke }) {
    this.parts.push(`<rect x="${n2(x)}" y="${n2(y)}" width="${n2(w)}" height="${n2(h)}" fill="${fill || 'none'}"` +
      (stroke ? ` stroke="${stroke}"` : '') + '/>');
  }
  segments(list, colour) {
    const d = list.map(([x1, y1, x2, y2]) => `M${n2(x1)} ${n2(y1)}L${n2(x2)} ${n2(y2)}`).join('');
    if (d) this.parts.push(`<path d="${d}" stroke="${colour}" fill="none"/>`);
  }
  clipOf(clip) {
    const id = `clip${++this.clips}`;
    this.parts.push(`<clipPath id="${id}"><rect x="${n2(clip.x)}" y="${n2(clip.y)}" width="${n2(clip.w)}" height="${n2(clip.h)}"/></clipPath>`);
    return id;
  }
  lines(runs, { colour, dash }, clip) {
    const d = runs.map((run) => {
      let s = '';
      for (let i = 0; i < run.length; i += 2) s += `${i ? 'L' : 'M'}${n2(run[i])} ${n2(run[i + 1])}`;
      return s;
    }).join('');
    if (!d) return;
    this.parts.push(`<path clip-path="url(#${this.clipOf(clip)})" d="${d}" stroke="${colour}" stroke-width="1.5" fill="none"` +
      (dash && dash.length ? ` stroke-dasharray="${dash.join(' ')}"` : '') + '/>');
  }
  dots(points, colour, clip) {
    const id = this.clipOf(clip);
    let s = '';
    for (let i = 0; i < points.length; i += 2) s += `<circle cx="${n2(points[i])}" cy="${n2(points[i + 1])}" r="2.5"/>`;
    this.parts.push(`<g clip-path="url(#${id})" fill="${colour}">${s}</g>`);
  }
  text(text, x, y, { size, colour = INK, align = 'left', baseline = 'alphabetic', upright = false, bold = false }) {
    const anchor = { left: 'start', center: 'middle', right: 'end' }[align];
    const shift = { top: 'hanging', middle: 'central', alphabetic: 'alphabetic' }[baseline];
    const turn = upright ? ` transform="rotate(-90 ${n2(x)} ${n2(y)})"` : '';
    this.parts.push(`<text x="${n2(x)}" y="${n2(y)}" font-size="${size}" font-family="${FONT}" fill="${colour}"` +
      ` text-anchor="${anchor}" dominant-baseline="${shift}"${bold ? ' font-weight="600"' : ''}${turn}>${escapeXml(text)}</text>`);
  }
  picture() {
    return `<?xml version="1.0" encoding="UTF-8"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="${this.width}" ` +
      `height="${this.height}" viewBox="0 0 ${this.width} ${this.height}">\n${this.parts.join('\n')}\n</svg>\n`;
  }
}

// --- Panels ------------------------------------------------------------------------------------

const TITLE_SIZE = 13, LABEL_SIZE = 12, TICK_SIZE = 11, LEGEND_SIZE = 11;

// Where each part of a panel goes, for a panel `width` wide.
function layout(panel, width) {
  const narrow = width < 420;
  const plotHeight = Math.round(Math.min(300, Math.max(170, width * 0.42)));
  const titleLines = wrapped(panel.title, width - 16, TITLE_SIZE);
  const legend = panel.legend ? legendRows(panel.curves, width - 16, LEGEND_SIZE) : { placed: [], rows: 0 };
  const top = 8 + titleLines.length * (TITLE_SIZE + 4) + 6;
  const yAxis = axisOf(panel.curves, 'ys', panel.y, plotHeight, TICK_SIZE);
  const tickWidth = yAxis ? Math.max(...yAxis.values.map((k) => textWidth(yAxis.text(k), TICK_SIZE))) : 20;
  const left = Math.ceil(6 + LABEL_SIZE + 8 + tickWidth + 6);
  const right = width - (narrow ? 8 : 14);
  const xAxis = axisOf(panel.curves, 'xs', panel.x, right - left, TICK_SIZE);
  const bottom = top + plotHeight;
  const legendTop = bottom + 4 + TICK_SIZE + 6 + LABEL_SIZE + 10;
  const height = legendTop + legend.rows * (LEGEND_SIZE + 8) + 6;
  return { titleLines, legend, top, left, right, bottom, legendTop, height, xAxis, yAxis };
}

// The points of a curve in pixels, in runs broken where a point cannot be drawn; many
// points to a pixel column become that column's lowest and highest (in their order).
function pixelRuns(curve, px, py, usable, width) {
  const { xs, ys } = curve;
  const thin = xs.length > 4 * width;
  const runs = [];
  let run = [];
  let column = null, lowAt = -1, highAt = -1;
  const flush = () => {
    if (column === null) return;
    const a = Math.min(lowAt, highAt), b = Math.max(lowAt, highAt);
    run.push(px(xs[a]), py(ys[a]));
    if (b !== a) run.push(px(xs[b]), py(ys[b]));
    column = null;
  };
  for (let i = 0; i < xs.length; ++i) {
    if (!usable(xs[i], ys[i])) {
      flush();
      if (run.length) runs.push(run);
      run = [];
      continue;
    }
    if (!thin) { run.push(px(xs[i]), py(ys[i])); continue; }
    const c = Math.round(px(xs[i]));
    if (c !== column) { flush(); column = c; lowAt = highAt = i; continue; }
    if (ys[i] < ys[lowAt]) lowAt = i;
    if (ys[i] > ys[highAt]) highAt = i;
  }
  flush();
  if (run.length) runs.push(run);
  return runs;
}

function drawPanel(surface, panel, top0, width) {
  const L = layout(panel, width);
  const { xAxis, yAxis } = L;
  L.titleLines.forEach((line, i) => surface.text(line, 8, top0 + 8 + i * (TITLE_SIZE + 4), {
    size: TITLE_SIZE, baseline: 'top', bold: true }));
  const top = top0 + L.top, bottom = top0 + L.bottom, { left, right } = L;
  if (!xAxis || !yAxis) {
    surface.text('nothing to draw', (left + right) / 2, (top + bottom) / 2, { size: LABEL_SIZE, align: 'center', baseline: 'middle' });
    return L.height;
  }
  const px = (v) => left + ((xAxis.at(v) - xAxis.low) / (xAxis.high - xAxis.low)) * (right - left);
  const py = (v) => bottom - ((yAxis.at(v) - yAxis.low) / (yAxis.high - yAxis.low)) * (bottom - top);
  const xTick = (k) => (panel.x.log ? 10 ** k : k), yTick = (k) => (panel.y.log ? 10 ** k : k);
  const grid = [];
  for (const k of yAxis.values) grid.push([left, py(yTick(k)), right, py(yTick(k))]);
  for (const k of xAxis.values) grid.push([px(xTick(k)), top, px(xTick(k)), bottom]);
  surface.segments(grid, GRID);
  surface.rect(left, top, right - left, bottom - top, { stroke: FRAME });
  for (const k of xAxis.values) {
    surface.text(xAxis.text(k), px(xTick(k)), bottom + 4, { size: TICK_SIZE, align: 'center', baseline: 'top', colour: '#3b4650' });
  }
  surface.text(panel.x.label, (left + right) / 2, bottom + 4 + TICK_SIZE + 6, { size: LABEL_SIZE, align: 'center', baseline: 'top' });
  for (const k of yAxis.values) {
    surface.text(yAxis.text(k), left - 6, py(yTick(k)), { size: TICK_SIZE, align: 'right', baseline: 'middle', colour: '#3b4650' });
  }
  surface.text(panel.y.label, 6 + LABEL_SIZE / 2, (top + bottom) / 2, { size: LABEL_SIZE, align: 'center', baseline: 'middle', upright: true });
  const clip = { x: left, y: top, w: right - left, h: bottom - top };
  const usable = (x, y) => Number.isFinite(x) && Number.isFinite(y) && (!panel.x.log || x > 0) && (!panel.y.log || y > 0);
  for (const curve of panel.curves) {
    const runs = pixelRuns(curve, px, py, usable, right - left);
    if (!curve.marks || curve.line) surface.lines(runs, curve, clip);
    if (curve.marks) surface.dots(runs.flatMap((r) => Array.from(r)), curve.colour, clip);
  }
  for (const { curve, x, row } of L.legend.placed) {
    const yy = top0 + L.legendTop + row * (LEGEND_SIZE + 8) + LEGEND_SIZE / 2;
    const xx = 8 + x;
    if (curve.marks && !curve.line) surface.dots([xx + 11, yy], curve.colour, { x: 0, y: 0, w: width, h: 1e6 });
    else surface.lines([[xx + 2, yy, xx + 22, yy]], curve, { x: 0, y: 0, w: width, h: 1e6 });
    surface.text(curve.label, xx + 26, yy, { size: LEGEND_SIZE, baseline: 'middle' });
  }
  return L.height;
}

function figureHeight(panels, width) {
  return panels.reduce((sum, panel) => sum + layout(panel, width).height, 0);
}

function drawAll(surface, panels, width, height) {
  surface.rect(0, 0, width, height, { fill: '#ffffff' });
  let top = 0;
  for (const panel of panels) top += drawPanel(surface, panel, top, width);
}

// Draws `panels` on `canvas` at the width it is shown; keeps them for the exports.
export function drawFigure(canvas, panels) {
  const width = Math.max(280, Math.round(canvas.clientWidth || canvas.parentElement.clientWidth || 640));
  const height = figureHeight(panels, width);
  drawAll(new CanvasSurface(canvas, width, height), panels, width, height);
  canvas.figure = { panels, width };
  canvas.dataset.panels = String(panels.length);
}

// The figure last drawn on `canvas` as an SVG picture (text), at the width it was drawn.
export function figureSvg(canvas) {
  const { panels, width } = canvas.figure;
  const height = figureHeight(panels, width);
  const svg = new SvgSurface(width, height);
  drawAll(svg, panels, width, height);
  return svg.picture();
}

// The figure on `canvas` as a PNG picture (bytes).
export function figurePng(canvas) {
  return new Promise((resolve) => canvas.toBlob((blob) => blob.arrayBuffer().then((b) => resolve(new Uint8Array(b))), 'image/png'));
}

export function clearFigure(canvas) {
  canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);
  canvas.figure = null;
  canvas.dataset.panels = '0';
}
