#pragma once
// The configuration image compiler: builds the three banks from the project folder's files
// and writes them to bin/bank1.bin, bin/bank2.bin and bin/bank3.bin.
//
// A window calls BuildAndWriteImage (one call, success or the text to show); the command line
// and tests use TImageCompiler to look at the banks too.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/image/Bank1.h"
#include "core/image/Bank2.h"
#include "core/image/Bank3.h"

namespace rez {

class TImageCompiler {
 public:
  // Resets every record, reads ParGen.xml, OPC_UA_Server.xml and EtherCAT_Master.xml of
  // `projectFolder` and compiles the three banks into memory. On failure (unreadable file,
  // missing required element, a bank larger than its room) returns the message and leaves
  // all three banks empty, so Write then has nothing to write.
  std::optional<std::string> Build(const std::filesystem::path& projectFolder);
  // Writes the banks of the last successful Build into projectFolder/bin: all three files or
  // none of them, each replaced as a whole. Returns the system's error text on failure.
  std::optional<std::string> Write(const std::filesystem::path& projectFolder) const;

  bool Built() const { return built_; }
  // Bank n (1..3) as built.
  const std::vector<uint8_t>& Bank(int n) const { return banks_.at(static_cast<size_t>(n - 1)); }
  size_t Length(int n) const { return Bank(n).size(); }

  // The records of the last build, for inspection.
  const TParGenBlock& ParGen() const { return parGen_; }
  const TEtherCAT_Master_Image& EtherCAT() const { return ethercat_; }
  const TOPC_UA_Server2& OpcUa() const { return opcUa_; }

 private:
  TParGenBlock parGen_;
  TEtherCAT_Master_Image ethercat_;
  TOPC_UA_Server2 opcUa_;
  std::array<std::vector<uint8_t>, 3> banks_;
  bool built_ = false;
};

struct TImageLengths {
  size_t bank1 = 0, bank2 = 0, bank3 = 0;
};

// Build, then Write, as the "Update Device" step does. Nothing on success (the lengths in
// `lengths` when given); otherwise the message to show, and no bank file has been touched.
std::optional<std::string> BuildAndWriteImage(const std::filesystem::path& projectFolder,
                                              TImageLengths* lengths = nullptr);

// The path of bank n's file in a project folder.
std::filesystem::path BankFilePath(const std::filesystem::path& projectFolder, int n);

// Writes several files as one: all of them are replaced, or (on any failure) none is, and the
// old files stay as they were. Returns "<path>: <system error text>" on failure.
std::optional<std::string> WriteFilesTogether(const std::vector<std::filesystem::path>& paths,
                                              const std::vector<const std::vector<uint8_t>*>& contents);

}  // namespace rez
