// Files are bytes; the text areas show them with LF line breaks and give them back with
// CR LF, the suite's line end.
function bytesToText(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 8192) {
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
  }
  return text;
}
function textToBytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xFF;
  return bytes;
}
function fileToEditable(bytes) { return bytesToText(bytes).replace(/\r\n/g, '\n'); }
function editableToFile(text) { return textToBytes(text.replace(/\r?\n/g, '\r\n')); }
