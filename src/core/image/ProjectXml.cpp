#include "core/image/ProjectXml.h"

#include "core/common/FileIO.h"
#include "core/common/Text.h"
#include "core/common/XmlFile.h"

namespace rez {

std::optional<std::string> LoadProjectXml(const std::filesystem::path& path, TProjectXml& file) {
  file.path = path;
  XmlLoadResult r = LoadXmlFile(path, file.doc);
  file.exists = r.status != XmlLoadResult::Missing;
  if (r.status == XmlLoadResult::Unreadable) return r.description;
  return std::nullopt;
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
  return std::string(n.text().get());
}

int32_t ChildInt(pugi::xml_node parent, const char* name, int32_t def) {
  pugi::xml_node n = parent.child(name);
  return n ? StrToIntDef(n.text().get(), def) : def;
}

int32_t ChildHex(pugi::xml_node parent, const char* name, int32_t def) {
  pugi::xml_node n = parent.child(name);
  return n ? EsiNumber(n.text().get(), def) : def;
}

}  // namespace rez
