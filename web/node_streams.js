// The node build: standard output and error are terminals only when they are. Standard
// input is always read as a stream (a line ends at LF): at a terminal, the terminal's own
// line editing serves, since node cannot hand the keys over one by one as typed. The
// file mode mask is the process's own (the C library's starts at 0777).
Module['onRuntimeInitialized'] = function () {
  Module['_umask'](process.umask());
  var tty = require('tty');
  FS.streams[0].tty = false;
  for (var fd = 1; fd < 3; ++fd) FS.streams[fd].tty = tty.isatty(fd);
};
