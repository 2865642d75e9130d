// A file written whole: the bytes go to a fresh temporary file beside the name (same
// folder, so the rename cannot cross file systems), which takes the name only when it is
// complete. A failed write leaves no file under the name and no temporary file; an
// existing file of the name stays as it was until the new one replaces it.
//
// A name that is a symbolic link stands for the file it points to: that file is replaced,
// the link stays. A name that is not a regular file (/dev/stdout, a pipe, a device) is
// written directly, as there is nothing to replace: the rename would put a plain file in
// place of the device.
#pragma once

#include <string>

#include "platform/faultcode.h"
#include "platform/osfile.h"

namespace study {

using platform::Fault;
using platform::FileHandle;

class WholeFile {
 public:
  WholeFile() = default;
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;
  ~WholeFile() { discard(); }

  // Creates the temporary file beside `name`, readable as the umask allows. A folder of
  // the name is access denied, a missing folder path not found, as for any file the suite
  // writes.
  Fault create(const std::string& name);
  // The temporary file's handle, for writers that write it themselves.
  FileHandle handle() const { return handle_; }
  // Closes the temporary file and gives it the name.
  Fault commit();
  // Closes and removes the temporary file, if one is held.
  void discard();

 private:
  std::string name_;       // the file that takes the bytes (a link's target)
  std::string temporary_;  // empty when nothing is held, or when writing directly
  bool direct_ = false;
  FileHandle handle_ = platform::kNoHandle;
};

}  // namespace study
