#pragma once
#include <string>

#include "platform/ini/memory_ini.h"

namespace zandrino {

// An INI kept scrambled as a whole (one line of hex) in its file, such as the
// user file. All reads and writes work on the memory copy; UpdateFile, and
// the destructor through it, write the copy back, so a missing file exists
// (empty) once the object is gone.
class TDataFile : public IniMemoria {
 public:
  // Loads and unscrambles the file when it exists. Raises EZandrino when it
  // cannot be read or its text is not hexadecimal.
  explicit TDataFile(const std::string& FileName);
  // Writes the file; a failure goes to the error log, never out.
  ~TDataFile() override;

  TDataFile(const TDataFile&) = delete;
  TDataFile& operator=(const TDataFile&) = delete;

  const std::string& FileName() const { return fFileName; }

  // Writes the scrambled content atomically. Raises EZandrino on failure.
  virtual void UpdateFile();

 private:
  std::string fFileName;
};

}  // namespace zandrino
