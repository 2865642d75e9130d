// A whole file under a name only when it is complete.
//
// A picture, a figure or a CSV file is written to a temporary file in the folder where its
// name leads and takes the name once it is complete, so a run that stops never leaves half
// a file under the name, and an earlier file of that name stays as it was until then.
//
// - The temporary has no name where the system allows it (O_TMPFILE): a run killed in any
//   way, SIGKILL included, leaves nothing. Elsewhere it is ".vibtmp.<pid>.<6 letters>",
//   removed at every stop the process sees, and by the next begin of any suite program
//   in that folder once its process is gone.
// - The temporary stays open from begin to commit: handle() is where the bytes go, and
//   nothing reopens it by name. At the commit the file is synced, linked in under a fresh
//   name if it had none, renamed over the name, and the folder synced, so that a power
//   loss leaves the old file or the whole new one.
// - A symbolic link, also one that leads nowhere yet, keeps the link: the temporary is made
//   in the folder of the file it leads to (links followed to their end), which is replaced.
// - A name that is there and is not a regular file (a device such as /dev/null, a fifo)
//   is written directly and replaces nothing.
// - A regular file that the user may write in a folder where no file can be created is
//   written in place, as the simulations write their result: nothing changes until the
//   first byte, the commit cuts the file to what was written, and a stop leaves what was
//   written before it.
// - A folder of that name, and a regular file that the user may not write, are refused
//   with accessDenied, as every other output of the suite is; a folder that does not
//   exist is pathNotFound; a file the run has read (platform/samefile.h) is badNumber.
//
// Use: begin(name); write to handle() in order (osWrite, or a stream over it); then
// commit() when the file is complete, or abandon() (the destructor abandons what was not
// committed). The WholeFile owns the descriptor: the writer never closes it.
#pragma once

#include <string>

#include "platform/faultcode.h"
#include "platform/osfile.h"

namespace platform {

class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile();

  // Prepares the file `name`: checks what stands at the name and opens the temporary.
  // Gives Fault::none, or the fault that refuses the name (nothing is then left).
  Fault begin(const std::string& name);

  // Where the file's bytes go until the commit; kNoHandle before begin and after commit
  // or abandon. A device or fifo is opened here, at the first call.
  FileHandle handle();

  // The complete file takes its name. Gives Fault::none, or the fault of the sync, the
  // link or the rename (the temporary is then removed, the name keeps what it held).
  Fault commit();

  // Removes the temporary; the name keeps what it held. Safe to call more than once.
  void abandon();

 private:
  enum class Way { none, unnamed, named, inPlace, direct };
  Way way_ = Way::none;
  std::string target_;     // the file that takes the complete file (links followed)
  std::string temporary_;  // the named temporary (Way::named)
  FileHandle handle_ = kNoHandle;
  int slot_ = -1;  // the file's place among those a stop sees to

  // Back to the state before begin, the handle closed already: the slot given back,
  // no name kept.
  void forget();
};

// What a stop does to every file not yet committed or abandoned: a named temporary is
// removed, a file written in place is cut to what was written. Called by the end of the
// process at every stop; safe in a signal handler (unlink, lseek and ftruncate only).
void removeUnfinishedFiles();

}  // namespace platform
