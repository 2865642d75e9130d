// Files are bytes. A text area shows a file as a text editor would (UTF-8, LF line breaks)
// and gives back the bytes that editor would save: UTF-8, each line break as CR LF (the
// suite's line end). What is typed or pasted is never cut to a byte a character.
const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

export function utf8Bytes(text) { return encoder.encode(text); }

// Bytes as text to show (a byte that is no UTF-8 shown as U+FFFD).
export function textOf(bytes) { return decoder.decode(bytes); }

export function fileToEditable(bytes) { return textOf(bytes).replace(/\r\n/g, '\n'); }

export function editableToFile(text) { return utf8Bytes(text.replace(/\r\n?|\n/g, '\r\n')); }

// The bytes of a string whose characters are bytes (0 to 255), as the examples come.
export function byteString(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Whether two byte arrays are equal.
export function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// The bytes of a text area: those put into it as they were while its text is unchanged (a
// file opened that is no UTF-8 keeps its bytes), else its text as a file.
export function putBytes(area, bytes) {
  area.value = fileToEditable(bytes);
  area.vibBytes = bytes;
  area.vibShown = area.value;
}

export function bytesOf(area) {
  return area.vibBytes && area.value === area.vibShown ? area.vibBytes : editableToFile(area.value);
}
