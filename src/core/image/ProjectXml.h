#pragma once
// How the image compiler reads the project files: each builder reads its file on its own, a
// missing file is not an error, and a file that is not well-formed or lacks an element the
// builder cannot do without stops the build with the file, line and column named.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace rez {

struct TProjectXml {
  std::filesystem::path path;
  pugi::xml_document doc;
  bool exists = false;

  // "<file>: line L, column C: <parent> has no <name> element", positioned at the parent.
  std::string MissingElement(pugi::xml_node parent, const char* name) const;
};

// Loads `path` into `file`. Returns the reader's description when the file exists but cannot
// be read or is not well-formed; a missing file leaves `file.exists` false.
std::optional<std::string> LoadProjectXml(const std::filesystem::path& path, TProjectXml& file);

// Text of the child element `name`, or nothing when there is no such child.
std::optional<std::string> ChildText(pugi::xml_node parent, const char* name);

// Integer from text with a default, for a child element; a missing child gives the default.
int32_t ChildInt(pugi::xml_node parent, const char* name, int32_t def);

// The same after "#x" became "0x" (ESI hexadecimal texts).
int32_t ChildHex(pugi::xml_node parent, const char* name, int32_t def);

// Thrown inside a builder when a required element is missing; the builder's Load turns it into
// its error result, so it never leaves the compiler.
struct TImageFileError {
  std::string message;
};

}  // namespace rez
