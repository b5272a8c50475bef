#pragma once
// Loading and saving the program's XML files (settings, project files, job file).
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace rez {

// Parse options of the project readers: comments and the declaration stay in the tree,
// because those readers take the document's first node as the root.
constexpr unsigned kProjectParseOptions =
    pugi::parse_default | pugi::parse_comments | pugi::parse_declaration;

struct XmlLoadResult {
  enum Status { Missing, Ok, Unreadable };
  Status status = Missing;
  // For Unreadable: "<file>: line L, column C: <reason>" (or the system's error text).
  std::string description;
  explicit operator bool() const { return status == Ok; }
};

// Loads an XML file. A missing file is Missing (not an error); a file that exists but is not
// well-formed or cannot be read is Unreadable with a description naming line and column.
XmlLoadResult LoadXmlFile(const std::filesystem::path& path, pugi::xml_document& doc,
                          unsigned options = kProjectParseOptions);

// Same for bytes already in memory; `name` is used in the description.
XmlLoadResult ParseXmlBytes(const std::string& bytes, const std::string& name, pugi::xml_document& doc,
                            unsigned options = kProjectParseOptions);

// Line and column (both from 1) of a byte offset.
void OffsetToLineColumn(const std::string& bytes, ptrdiff_t offset, int& line, int& column);

// Serializes the document as UTF-8 (tab indentation). `declaration` false writes no
// "<?xml ...?>" line: files whose readers take the first node as the root need that.
std::string XmlToString(const pugi::xml_document& doc, bool declaration);

// Atomic save (temporary file + rename). Returns the system's error text on failure.
std::optional<std::string> SaveXmlFile(const pugi::xml_document& doc, const std::filesystem::path& path,
                                       bool declaration);

// The question an editor asks when its project file is unreadable (fixed English text).
std::string UnreadableFileQuestion(const std::string& description, const std::filesystem::path& path);
// Keeps an unreadable file beside itself as "<name>.unreadable" (replacing an older one).
std::optional<std::string> SetUnreadableFileAside(const std::filesystem::path& path);

}  // namespace rez
