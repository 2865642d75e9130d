// The plot at the largest whole-number scale that fits the section, at least 1.
function fitCanvas(canvas) {
  const width = Math.min(document.getElementById('programs').clientWidth * 0.56, 1280);
  const scale = Math.max(1, Math.floor(width / 640));
  canvas.style.width = 640 * scale + 'px';
  canvas.style.height = 480 * scale + 'px';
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
