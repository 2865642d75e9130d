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
function keepFitted(canvas) {
  new ResizeObserver(() => fitCanvas(canvas)).observe(canvas.parentElement);
  window.addEventListener('resize', () => fitCanvas(canvas));
}

function drawFramebuffer(canvas, pixels, width, height) {
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  const image = context.createImageData(width, height);
  for (let i = 0; i < width * height; ++i) {
    const rgb = PALETTE[pixels[i] & 15];
    image.data[4 * i] = rgb[0];
    image.data[4 * i + 1] = rgb[1];
    image.data[4 * i + 2] = rgb[2];
    image.data[4 * i + 3] = 255;
  }
  context.putImageData(image, 0, 0);
}
