/*
 * Wraps pugixml loading and saving in the program's status and error-text convention: LoadXmlFile
 * reads the bytes through ReadFileBytes and hands them to ParseXmlBytes, which turns pugixml's
 * byte offset into a line and column with OffsetToLineColumn. Saving serializes with XmlToString
 * and writes through WriteFileAtomic.
 */
#include "core/common/XmlFile.h"

#include <sstream>

#include "core/common/FileIO.h"

namespace rez {

void OffsetToLineColumn(const std::string& bytes, ptrdiff_t offset, int& line, int& column) {
  line = 1;
  column = 1;
  if (offset < 0) return;
  size_t end = std::min(static_cast<size_t>(offset), bytes.size());
  for (size_t i = 0; i < end; ++i) {
    if (bytes[i] == '\n') {
      ++line;
      column = 1;
    } else if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) {
      ++column;
    }
  }
}

XmlLoadResult ParseXmlBytes(const std::string& bytes, const std::string& name, pugi::xml_document& doc,
                            unsigned options) {
  XmlLoadResult r;
  pugi::xml_parse_result pr = doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
  if (pr) {
    // An empty file or one with nothing but whitespace parses, but holds no element at all.
    if (!doc.document_element()) {
      r.status = XmlLoadResult::Unreadable;
      r.description = name + ": line 1, column 1: the file holds no XML element";
      doc.reset();
      return r;
    }
    r.status = XmlLoadResult::Ok;
    return r;
  }
  int line, column;
  OffsetToLineColumn(bytes, pr.offset, line, column);
  r.status = XmlLoadResult::Unreadable;
  r.description = name + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                  pr.description();
  // The document is reset on failure so callers never see a partly parsed tree.
  doc.reset();
  return r;
}

XmlLoadResult LoadXmlFile(const std::filesystem::path& path, pugi::xml_document& doc, unsigned options) {
  // Reset first so even a Missing result leaves an empty document.
  doc.reset();
  std::error_code ec;
  // exists also reports false on an error, so a path that cannot be checked counts as Missing, the
  // default status of the result.
  if (!std::filesystem::exists(path, ec)) return {};
  std::string bytes, error;
  if (!ReadFileBytes(path, bytes, error)) {
    XmlLoadResult r;
    r.status = XmlLoadResult::Unreadable;
    r.description = PathToUtf8(path) + ": " + error;
    return r;
  }
  return ParseXmlBytes(bytes, PathToUtf8(path), doc, options);
}

std::string XmlToString(const pugi::xml_document& doc, bool declaration) {
  std::ostringstream os;
  unsigned flags = pugi::format_default;
  if (!declaration) flags |= pugi::format_no_declaration;
  doc.save(os, "\t", flags, pugi::encoding_utf8);
  return os.str();
}

std::optional<std::string> SaveXmlFile(const pugi::xml_document& doc, const std::filesystem::path& path,
                                       bool declaration) {
  return WriteFileAtomic(path, XmlToString(doc, declaration));
}

std::string UnreadableFileQuestion(const std::string& description, const std::filesystem::path& path) {
  return "The file cannot be read:\n" + description +
         "\n\nStart from the default values? The unreadable file is kept as \"" +
         PathToUtf8(path.filename()) + ".unreadable\".";
}

std::optional<std::string> SetUnreadableFileAside(const std::filesystem::path& path) {
  std::filesystem::path aside = path;
  aside += ".unreadable";
  std::error_code ec;
  // A failing remove is not reported; rename overwrites its error code, so only the rename decides
  // the result, and the file stays where it was when the rename fails.
  std::filesystem::remove(aside, ec);
  std::filesystem::rename(path, aside, ec);
  if (ec) return PathToUtf8(path) + ": " + ec.message();
  return std::nullopt;
}

}  // namespace rez
