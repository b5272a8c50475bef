#pragma once
// The program settings file "Tesselon.xml" beside the program file.
#include <filesystem>
#include <optional>
#include <string>

namespace rez {

struct TSettings {
  std::string projectName;                // lastproj/projectname
  std::string ipAddress = "192.168.2.205";  // lastipadd/ipaddress
  std::string language = "English";       // lastlang/language
  bool enableInternet = false;            // lastinternet/enable_internet
  bool enableUpdate = false;              // lastinternet/enable_update
  bool enableJumpFieldTables = false;     // lastinternet/enable_jump_field_tables
  bool doubleClickAutoSize = false;       // lastinternet/Double_Click_Auto_Size
};

inline constexpr const char* kSettingsFileName = "Tesselon.xml";

// Reads the settings file; never fails as a whole: each value missing or unreadable takes
// its default on its own (a missing file gives every default).
TSettings ReadSettings(const std::filesystem::path& file);
// Parses settings from bytes already in memory (same rules).
TSettings ParseSettings(const std::string& bytes);

// Writes the whole file atomically. Returns the system's error text on failure; the old file
// then stays intact.
std::optional<std::string> Save_Setting(const TSettings& settings, const std::filesystem::path& file);

}  // namespace rez
