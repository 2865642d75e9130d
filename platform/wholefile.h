// A whole file under a name only when it is complete.
//
// A picture or a figure is written to a temporary file in the folder of its name and
// takes the name by a rename once it is complete, so a run that stops never leaves half
// a file under the name, and an earlier file of that name stays as it was until then.
//
// - The temporary's name is short (a dot and six letters or digits, in the same folder),
//   so any name that may stand in the folder still works, also one of 255 characters.
// - The temporary is removed on every stop: a fault, a break, and the ending signals
//   (SIGINT, SIGTERM, SIGHUP, SIGPIPE), through removeUnfinishedFiles at the end of the
//   process; and when the WholeFile is abandoned or destroyed without its commit.
// - A name that is there and is not a regular file (a device such as /dev/null, a fifo)
//   is written directly: path() is the name itself and commit replaces nothing.
// - A symbolic link to a regular file keeps the link: the file it leads to is replaced.
// - A folder of that name, and a regular file that the user may not write, are refused
//   with accessDenied, as every other output of the suite is; a folder that does not
//   exist is pathNotFound.
//
// Use: begin(name); write path() (a writer of one's own, or a library that opens the
// file by its name and closes it again); then commit() when the file is complete, or
// abandon() (the destructor abandons what was not committed).
#pragma once

#include <string>

#include "platform/faultcode.h"

namespace platform {

class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile();

  // Prepares the file `name`: checks what stands at the name and creates the temporary
  // (an empty file, closed again). Gives Fault::none, or the fault that refuses the name.
  Fault begin(const std::string& name);

  // Where the file's bytes go until the commit: the temporary, or the name itself for a
  // name that is not a regular file. Empty before begin and after commit or abandon.
  const std::string& path() const { return writePath_; }

  // The complete file takes its name. Gives Fault::none, or the fault of the rename (the
  // temporary is then removed). Nothing to do for a name written directly.
  Fault commit();

  // Removes the temporary; the name keeps what it held. Safe to call more than once.
  void abandon();

 private:
  std::string target_;     // the name that takes the complete file
  std::string writePath_;  // the temporary, or target_ itself
  int slot_ = -1;          // the temporary's place among the files removed at a stop
};

// Removes every temporary not yet committed or abandoned. Called by the end of the
// process at every stop; safe in a signal handler (it only calls unlink).
void removeUnfinishedFiles();

}  // namespace platform
