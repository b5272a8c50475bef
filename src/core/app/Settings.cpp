#include "core/app/Settings.h"

#include <pugixml.hpp>

#include "core/common/FileIO.h"
#include "core/common/XmlFile.h"

namespace rez {

namespace {

// The settings file is a few hundred bytes; anything far larger is not ours.
constexpr uint64_t kSettingsMaxBytes = UINT64_C(16) << 20;

// Looks up root/parent/leaf by name and hands back the leaf's text; false when either is
// missing, so the caller keeps that value's default.
bool ReadLeaf(const pugi::xml_node& root, const char* parent, const char* leaf, std::string& out) {
  pugi::xml_node p = root.child(parent);
  if (!p) return false;
  pugi::xml_node l = p.child(leaf);
  if (!l) return false;
  out = l.text().get();
  return true;
}

bool ReadFlag(const pugi::xml_node& parent, const char* leaf) {
  pugi::xml_node l = parent.child(leaf);
  // Exactly "1", untrimmed: "true", " 1" and "01" all read as off.
  return l && std::string_view(l.text().get()) == "1";
}

}  // namespace

TSettings ParseSettings(const std::string& bytes) {
  TSettings s;
  pugi::xml_document doc;
  // Keep a leaf that holds only blanks as it stands (texts are taken without trimming).
  if (!ParseXmlBytes(bytes, kSettingsFileName, doc, kProjectParseOptions | pugi::parse_ws_pcdata_single))
    return s;
  // The document's first node is the root, whatever its name: a comment or declaration in
  // front of the root element leaves every value at its default.
  pugi::xml_node root = doc.first_child();
  if (root.type() != pugi::node_element) return s;
  ReadLeaf(root, "lastproj", "projectname", s.projectName);
  ReadLeaf(root, "lastipadd", "ipaddress", s.ipAddress);
  ReadLeaf(root, "lastlang", "language", s.language);
  if (pugi::xml_node inet = root.child("lastinternet")) {
    s.enableInternet = ReadFlag(inet, "enable_internet");
    s.enableUpdate = ReadFlag(inet, "enable_update");
    s.enableJumpFieldTables = ReadFlag(inet, "enable_jump_field_tables");
    s.doubleClickAutoSize = ReadFlag(inet, "Double_Click_Auto_Size");
  }
  return s;
}

TSettings ReadSettings(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return TSettings{};
  std::string bytes, error;
  if (!ReadFileBytes(file, bytes, error, kSettingsMaxBytes)) return TSettings{};
  return ParseSettings(bytes);
}

std::optional<std::string> Save_Setting(const TSettings& settings, const std::filesystem::path& file) {
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("Conf_Settings");
  auto leaf = [](pugi::xml_node parent, const char* name, const std::string& text) {
    parent.append_child(name).text().set(text.c_str());
  };
  auto flag = [&](pugi::xml_node parent, const char* name, bool on) { leaf(parent, name, on ? "1" : "0"); };
  leaf(root.append_child("lastproj"), "projectname", settings.projectName);
  leaf(root.append_child("lastipadd"), "ipaddress", settings.ipAddress);
  leaf(root.append_child("lastlang"), "language", settings.language);
  pugi::xml_node inet = root.append_child("lastinternet");
  flag(inet, "enable_internet", settings.enableInternet);
  flag(inet, "enable_update", settings.enableUpdate);
  flag(inet, "enable_jump_field_tables", settings.enableJumpFieldTables);
  flag(inet, "Double_Click_Auto_Size", settings.doubleClickAutoSize);
  // No XML declaration: the reader takes the first node of the document as the root.
  return SaveXmlFile(doc, file, false);
}

}  // namespace rez
