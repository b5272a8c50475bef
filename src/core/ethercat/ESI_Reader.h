#pragma once
// The ESI reader: the decode operations of the model classes (ESI_Model.h) work on pugixml
// nodes and share this context. TESI_File::DecodeESI is the entry point.
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/ethercat/ESI_Model.h"

namespace rez {

// Raised while reading an element whose value cannot be read (a text of an element that has
// element children). The decode operations contain it as documented per element.
struct EsiReadError : std::runtime_error {
  EsiReadError() : std::runtime_error("element text cannot be read") {}
};

struct EsiReadContext {
  TextArena& Texts;
  // Folder in which InfoReference names are looked up; empty: none is followed.
  std::filesystem::path OriginDir;
  // The InfoReference file was found and read once; reading it again would give the same.
  bool InfoRefLoaded = false;
};

// The file an InfoReference name refers to, looked up in `dir`. The name is a path relative
// to `dir` with "\" or "/" as separators; absolute names, drive letters and ".." are not
// followed. When the relative path does not exist but a file of the same base name lies
// directly in `dir`, that file is used (vendor packages are often flattened).
std::optional<std::filesystem::path> ResolveInfoReference(const std::filesystem::path& dir, std::string_view name);

// The parts of the relative path an InfoReference name gives: "\" and "/" both separate,
// empty and "." parts are dropped. Empty when the name would leave its folder (absolute, a
// drive letter, a ".." part) or names nothing.
std::vector<std::string> InfoReferenceParts(std::string_view name);

}  // namespace rez
