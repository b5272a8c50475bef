#include "core/image/ProjectXml.h"

#include "core/common/FileIO.h"
#include "core/common/Text.h"
#include "core/common/XmlFile.h"

namespace rez {

std::optional<std::string> LoadProjectXml(const std::filesystem::path& path, TProjectXml& file) {
  file.path = path;
  file.exists = false;
  file.doc.reset();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::nullopt;
  file.exists = true;
  // The common case parses straight from the file, without a second copy of a large project
  // file, and keeps each element's text in the element itself (the compiler reads thousands of
  // them; child_value() finds them either way). Only a file that fails goes through the shared
  // loader, which names line and column.
  if (!std::filesystem::is_directory(path, ec) &&
      file.doc.load_file(path.c_str(), kImageParseOptions, pugi::encoding_auto) &&
      file.doc.document_element())
    return std::nullopt;
  XmlLoadResult r = LoadXmlFile(path, file.doc);
  if (r.status == XmlLoadResult::Ok) return std::nullopt;
  file.doc.reset();
  if (r.status == XmlLoadResult::Missing) return PathToUtf8(path) + ": the file disappeared while it was read";
  return r.description;
}

std::string TProjectXml::MissingElement(pugi::xml_node parent, const char* name) const {
  std::string where = PathToUtf8(path);
  ptrdiff_t offset = parent.type() == pugi::node_document ? -1 : parent.offset_debug();
  std::string bytes, error;
  // Only on this error path is the file read a second time, to turn the offset into a line.
  if (offset >= 0 && ReadFileBytes(path, bytes, error)) {
    // pugixml points at the element's name; the engineer looks for its "<".
    if (offset > 0 && static_cast<size_t>(offset) <= bytes.size() && bytes[static_cast<size_t>(offset) - 1] == '<') --offset;
    int line = 0, column = 0;
    OffsetToLineColumn(bytes, offset, line, column);
    where += ": line " + std::to_string(line) + ", column " + std::to_string(column);
  }
  std::string parentName = parent.type() == pugi::node_document ? "the document" : std::string(parent.name());
  return where + ": " + parentName + " has no " + name + " element";
}

std::optional<std::string> ChildText(pugi::xml_node parent, const char* name) {
  pugi::xml_node n = parent.child(name);
  if (!n) return std::nullopt;
  return std::string(n.child_value());
}

int32_t TextIntSlow(const char* text, int32_t def) { return StrToIntDef(text, def); }

int32_t TextHexSlow(const char* text, int32_t def) {
  size_t len = 0;
  bool hash = false;
  for (; text[len] != 0; ++len) hash = hash || text[len] == '#';
  if (!hash) return StrToIntDef(std::string_view(text, len), def);
  // "#x" and "0x" have the same length, so a short text is rewritten on the stack instead of
  // allocating a copy.
  char buf[64];
  if (len >= sizeof buf) return EsiNumber(text, def);
  std::memcpy(buf, text, len);
  for (size_t i = 0; i + 1 < len; ++i)
    if (buf[i] == '#' && (buf[i + 1] == 'x' || buf[i + 1] == 'X')) buf[i] = '0';
  return StrToIntDef(std::string_view(buf, len), def);
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

int32_t ChildInt(pugi::xml_node parent, const char* name, int32_t def) {
  pugi::xml_node n = parent.child(name);
  return n ? StrToIntDef(n.child_value(), def) : def;
}


}  // namespace rez
