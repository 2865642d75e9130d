// curveplot's graphics screen on a canvas: the 640x480 framebuffer of 16 colour numbers in
// the colours of the graphics kit's table (the suite's own), or in a palette of high
// contrast, every colour but the black ground at least 7:1 against black.
import { PALETTE } from './build.js';

export const PALETTES = {
  suite: PALETTE,
  contrast: [
    [0, 0, 0], [0x6f, 0xa8, 0xff], [0x4c, 0xe0, 0x4c], [0x40, 0xe0, 0xe0],
    [0xff, 0x80, 0x80], [0xf0, 0x90, 0xff], [0xe8, 0xb0, 0x60], [0xe0, 0xe0, 0xe0],
    [0xb8, 0xb8, 0xb8], [0x9c, 0xc4, 0xff], [0x90, 0xff, 0x90], [0x90, 0xff, 0xff],
    [0xff, 0xa8, 0xa8], [0xff, 0xb0, 0xff], [0xff, 0xff, 0x70], [0xff, 0xff, 0xff],
  ],
};

// The graphics screen at the largest whole-number scale that fits the width of its place
// and, where the width allows more than one, the height of the window; on a place
// narrower than 640 pixels, shrunk to its width.
function fitCanvas(canvas) {
  const available = canvas.parentElement.clientWidth;
  const byHeight = Math.max(1, Math.floor((window.innerHeight - 48) / 480));
  const scale = Math.min(Math.floor(available / 640), byHeight);
  const width = scale >= 1 ? 640 * scale : Math.max(160, available);
  canvas.style.width = width + 'px';
  canvas.style.height = (width * 3) / 4 + 'px';
  canvas.classList.toggle('shrunk', scale < 1);
  canvas.dataset.scale = scale >= 1 ? String(scale) : (width / 640).toFixed(3);
}

// Keeps the graphics screen fitted to its place as the window changes.
export function keepFitted(canvas) {
  new ResizeObserver(() => fitCanvas(canvas)).observe(canvas.parentElement);
  window.addEventListener('resize', () => fitCanvas(canvas));
}

// Draws the framebuffer; kept, so that a change of palette draws it again.
export function drawFramebuffer(canvas, pixels, width, height, palette = 'suite') {
  canvas.framebuffer = { pixels, width, height };
  canvas.width = width;
  canvas.height = height;
  const colours = PALETTES[palette] || PALETTES.suite;
  const context = canvas.getContext('2d');
  const image = context.createImageData(width, height);
  for (let i = 0; i < width * height; ++i) {
    const rgb = colours[pixels[i] & 15];
    image.data[4 * i] = rgb[0];
    image.data[4 * i + 1] = rgb[1];
    image.data[4 * i + 2] = rgb[2];
    image.data[4 * i + 3] = 255;
  }
  context.putImageData(image, 0, 0);
}

export function redrawFramebuffer(canvas, palette) {
  const f = canvas.framebuffer;
  if (f) drawFramebuffer(canvas, f.pixels, f.width, f.height, palette);
}

// The contrast ratio of two colours [r, g, b] (WCAG's relative luminance).
export function contrastRatio(a, b) {
  const luminance = (rgb) => {
    const [r, g, bl] = rgb.map((c) => {
      const v = c / 255;
      return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
}
