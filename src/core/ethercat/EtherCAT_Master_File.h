#pragma once
// EtherCAT_Master.xml: the project's list of EtherCAT slaves (DevList, one TESI_File per
// slave in network order) with the engineer's choices, saved whole and restored on top of
// what each slave's ESI file derives. The image compiler reads the same file on its own.
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "core/common/XmlFile.h"
#include "core/ethercat/ESI_DecodeCache.h"
#include "core/ethercat/TESI_File.h"

namespace rez {

using TDevList = std::vector<TESI_File>;

inline constexpr const char* kEtherCATMasterFileName = "EtherCAT_Master.xml";
inline constexpr const char* kESIFilesFolderName = "ESI_Files";

std::filesystem::path EtherCATMasterFile(const std::filesystem::path& projectFolder);
std::filesystem::path ESIFilesFolder(const std::filesystem::path& projectFolder);

// Builds the whole document from DevList (every slave must have a decoded file and a valid
// DeviceIndex, as the editing rules and the loader guarantee).
void BuildConfigurationDocument(const TDevList& DevList, pugi::xml_document& doc);

// Writes EtherCAT_Master.xml into the project folder, replacing it atomically. Returns the
// system's error text on failure (the old file then stays as it was).
std::optional<std::string> Save_Configuration(const TDevList& DevList,
                                              const std::filesystem::path& projectFolder);

struct TConfigurationLoad {
  // Missing: no file (DevList unchanged); Ok: loaded; Unreadable: the file exists but is not
  // well-formed, cannot be read or holds no EtherCAT_Master / EtherCAT_List_Devices
  // (DevList unchanged; `description` names file, line, column and reason). The editor
  // then asks UnreadableFileQuestion (core/common/XmlFile.h) and, on Yes, keeps the file
  // aside with SetUnreadableFileAside and opens on an empty list; it never saves over it
  // silently.
  XmlLoadResult::Status status = XmlLoadResult::Missing;
  std::string description;
  int dropped = 0;  // EtherCAT_Device elements skipped (ESI file gone, bad Device_Index, ...)
  explicit operator bool() const { return status != XmlLoadResult::Unreadable; }
};

// Appends one TESI_File per usable EtherCAT_Device of the project's EtherCAT_Master.xml.
// ESI files are taken from the project's ESI_Files folder, through `cache` when given (the
// cache is pruned to what this load used).
TConfigurationLoad Load_Configuration(TDevList& DevList, const std::filesystem::path& projectFolder,
                                      ESI_DecodeCache* cache = nullptr);

// The same from a parsed document (the root EtherCAT_Master is looked up by name among
// the document's top-level nodes).
TConfigurationLoad ReadConfigurationDocument(const pugi::xml_document& doc, TDevList& DevList,
                                             const std::filesystem::path& projectFolder,
                                             ESI_DecodeCache* cache = nullptr);

// Frees every slave, from the last to the first.
void Clear_Configuration(TDevList& DevList);

}  // namespace rez
