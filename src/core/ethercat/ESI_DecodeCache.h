#pragma once
// Decoded ESI files kept for reuse. A project often holds many slaves made from one ESI file
// (a line of terminals); each is decoded once and the slaves share the immutable tree.
//
// An entry is keyed by the ESI file's path and the folder its InfoReference file is looked
// up in, and stays valid while the ESI file keeps its size and modification time and the
// InfoReference file it names resolves to the same file with the same size and time (or
// stays missing). Anything else decodes the file again.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/ethercat/ESI_Model.h"

namespace rez {

class ESI_DecodeCache {
 public:
  // The decoded tree of `file`, InfoReference names looked up in `originDir`. Null when the
  // file is missing or cannot be decoded (`error` then says why, as DecodeESIFile does).
  std::shared_ptr<const TEtherCATInfo> Get(const std::filesystem::path& file,
                                           const std::filesystem::path& originDir,
                                           std::string* error = nullptr);

  // Forgets the entries not asked for since the last call of Prune (or since creation) and
  // not held by anyone else, so a long-lived cache keeps only what the project uses.
  void Prune();
  void Clear() { entries_.clear(); }
  size_t Size() const { return entries_.size(); }
  // Decodes done by Get (hits do not count); for tests and benchmarks.
  size_t Decodes() const { return decodes_; }

 private:
  struct FileStamp {
    bool exists = false;
    std::filesystem::path path;
    uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool operator==(const FileStamp&) const = default;
  };
  struct Entry {
    FileStamp esi;
    std::optional<std::string> infoRefName;  // the first InfoReference name, when the file has one
    FileStamp infoRef;
    std::shared_ptr<const TEtherCATInfo> info;
    std::string error;
    bool used = false;
  };
  static FileStamp Stamp(const std::filesystem::path& p);
  std::map<std::pair<std::string, std::string>, Entry> entries_;
  size_t decodes_ = 0;
};

}  // namespace rez
