// The node build: standard output and error are terminals only when they are. Standard
// input is always read as a stream (a line ends at LF): at a terminal, the terminal's own
// line editing serves, since node cannot hand the keys over one by one as typed.
Module['onRuntimeInitialized'] = function () {
  var tty = require('tty');
  FS.streams[0].tty = false;
  for (var fd = 1; fd < 3; ++fd) FS.streams[fd].tty = tty.isatty(fd);
};
