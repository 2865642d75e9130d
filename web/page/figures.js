// A figure of a section: its canvas with a caption and its exports (PNG and SVG pictures),
// drawn again at its new width when the window changes.
import { element, downloadLink, Links } from './dom.js';
import { drawFigure, clearFigure, figureSvg, figurePng } from './plotter.js';
import { utf8Bytes } from './text.js';

export function buildFigure(id, label) {
  const canvas = element('canvas', { id: `${id}-canvas`, class: 'figure', width: '640', height: '480',
    role: 'img', 'aria-label': label });
  const caption = element('figcaption', { id: `${id}-caption` });
  const exports = element('p', { class: 'exports', id: `${id}-exports` });
  const figure = { canvas, caption, exports, links: new Links(), panels: null, name: id,
    box: element('figure', {}, canvas, caption, exports) };
  let width = 0;
  new ResizeObserver(() => {
    const now = canvas.clientWidth;
    if (figure.panels && Math.abs(now - width) > 8) { width = now; show(figure, figure.panels, caption.textContent); }
  }).observe(canvas);
  return figure;
}

// Draws `panels` with their caption and offers them as pictures.
export function show(figure, panels, caption) {
  figure.panels = panels;
  drawFigure(figure.canvas, panels);
  figure.caption.textContent = caption;
  figure.links.releaseAll();
  figure.exports.textContent = '';
  const png = element('button', { class: 'secondary small', id: `${figure.name}-png`, 'aria-label': `PNG picture of the figure ${figure.name}`,
    onclick: async () => offer(figure, `${figure.name}.png`, await figurePng(figure.canvas)) }, 'PNG picture');
  const svg = element('button', { class: 'secondary small', id: `${figure.name}-svg`, 'aria-label': `SVG picture of the figure ${figure.name}`,
    onclick: () => offer(figure, `${figure.name}.svg`, utf8Bytes(figureSvg(figure.canvas))) }, 'SVG picture');
  figure.exports.append('The figure as a ', png, ' or an ', svg);
}

// A picture of the figure, downloaded at once; its link stays for another try.
function offer(figure, name, bytes) {
  const old = figure.exports.querySelector('a.download');
  if (old) { old.release(); old.remove(); }
  const link = figure.links.add(downloadLink(name, bytes, { id: `${figure.name}-download-picture` }));
  link.textContent = `Download ${name}`;
  figure.exports.append(' ', link);
  link.click();
}

export function clear(figure, caption) {
  figure.panels = null;
  clearFigure(figure.canvas);
  figure.caption.textContent = caption;
  figure.links.releaseAll();
  figure.exports.textContent = '';
}
