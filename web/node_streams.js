// The node build: the standard streams are terminals only when they are, and a terminal
// gives the keys one by one, unechoed, as the native program's run mode does.
Module['onRuntimeInitialized'] = function () {
  var tty = require('tty');
  for (var fd = 0; fd < 3; ++fd) FS.streams[fd].tty = tty.isatty(fd);
  if (FS.streams[0].tty) process.stdin.setRawMode(true);
};
