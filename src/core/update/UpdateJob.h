#pragma once
// The update job file "Ethernet_Update.xml" that tells the uploader what to transfer, and the
// launch of the uploader.
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "core/app/Start_Program.h"

namespace rez {

inline constexpr const char* kUpdateJobFileName = "Ethernet_Update.xml";
inline constexpr const char* kUploaderFileName = "Ethernet_Update.exe";
inline constexpr const char* kFirmwareFileName = "SimQ4410.sim";

// The update dialog's option list, in its order.
enum class TUpdateOption {
  FirmwareAndConfiguration = 0,  // message 1615
  Firmware = 1,                  // message 1616
  Configuration = 2              // message 1617
};

struct TUpdateJob {
  std::string address;  // the four address field texts joined with "."
  TUpdateOption option = TUpdateOption::FirmwareAndConfiguration;
  bool readBack = true;
  std::filesystem::path masterFolder;   // holds the firmware file
  std::filesystem::path projectFolder;  // holds bin/bank1.bin .. bank3.bin
};

// program folder + "Ethernet_Update.xml" / "Ethernet_Update.exe".
std::filesystem::path UpdateJobFile(const std::filesystem::path& programFolder);
std::filesystem::path UploaderFile(const std::filesystem::path& programFolder);

// Replaces the document's content with the job.
void BuildUpdateJob(const TUpdateJob& job, pugi::xml_document& doc);
// The file's text as it is written (no XML declaration, UTF-8, tab indentation).
std::string UpdateJobText(const TUpdateJob& job);
// Writes the job file atomically. Returns the system's error text on failure (the old file
// then stays as it was).
std::optional<std::string> WriteUpdateJob(const TUpdateJob& job, const std::filesystem::path& file);

// The part of Execute Update after a successful reachability check: writes the job file
// beside the program and, only when that worked, starts the uploader with an empty command
// line, window shown, and waits for it (at most 150 s with the system launcher). Returns the
// write error, if any; the uploader's own failures and absence are not reported.
std::optional<std::string> WriteJobAndStartUploader(const TUpdateJob& job,
                                                    const std::filesystem::path& programFolder,
                                                    TProgramLauncher& launcher);

}  // namespace rez
