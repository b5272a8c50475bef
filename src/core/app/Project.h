#pragma once
// The active project (a folder under PROJECTS named after the project), its fixed file names,
// and the rules the new and open configuration dialogs apply to project names.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace rez {

// The program folder and its three sub-folders.
struct TProgramFolders {
  std::filesystem::path program;   // folder of the program file
  std::filesystem::path master;    // MASTER: the device firmware file
  std::filesystem::path projects;  // PROJECTS: one folder per project
  std::filesystem::path language;  // LANGUAGE: language files and flag pictures

  static TProgramFolders FromProgramFolder(const std::filesystem::path& programFolder);
  // Creates MASTER, PROJECTS and LANGUAGE when missing; failures are ignored (the operations
  // that later use a folder report their own failure).
  void CreateMissing() const;
};

// The 28 fixed project file names, in Set_Files order. This model's editors use ParGen.xml,
// EtherCAT_Master.xml and OPC_UA_Server.xml; the others belong to other converter models.
inline constexpr int kProjectFileCount = 28;
extern const std::array<const char*, kProjectFileCount> kProjectFileNames;
enum TProjectFile { kParGenFile = 0, kEtherCATMasterFile = 1, kOPCUAServerFile = 23 };

struct TActiveProject {
  std::string name;              // may be set while no project is open (a stale stored name)
  std::filesystem::path folder;  // PROJECTS/name; empty means no project is open
  std::array<std::filesystem::path, kProjectFileCount> files;  // see Set_Files

  bool IsOpen() const { return !folder.empty(); }
  // Recomputes every project file path as folder / file name (bare names when none is open).
  void Set_Files();
  const std::filesystem::path& File(TProjectFile which) const { return files[which]; }
  // Opens the project `name` under `projects` (folder, then Set_Files). An empty name closes
  // the project: name and folder are cleared.
  void Open(const std::filesystem::path& projects, const std::string& projectName);
  void Close();
};

// Start-up: the stored project is open when PROJECTS/name exists as a folder; otherwise no
// project is open and the name stays as stored (it is written back on close).
void DecideActiveProject(const std::filesystem::path& projects, TActiveProject& project);

// True for a name Windows would accept as one folder name: none of <>:"/\|?* or control
// characters, no trailing dot or blank, not "." or "..", not a reserved device name (CON, PRN,
// AUX, NUL, COM1-9, LPT1-9, also with an extension). Keeps every project inside PROJECTS and
// portable between workstations.
bool IsPortableFolderName(const std::string& name);

// Outcome of creating a new project; the numbers are the messages the dialog shows.
enum class TNewProjectResult {
  Created = 0,
  InvalidName = 105,    // creation failed or the name is not portable
  AlreadyExists = 106,  // a folder of that name exists, in any letter case
  EmptyName = 107,
};
// Creates PROJECTS/name and its bin sub-folder (failure of bin is not reported). The name is
// taken as typed.
TNewProjectResult CreateNewProject(const std::filesystem::path& projects, const std::string& name);

// Names of the folders under PROJECTS, in case-insensitive alphabetical order.
std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projects);
// Index of the first entry equal to name without regard to letter case, or -1.
int Search_Open_Conf(const std::vector<std::string>& list, const std::string& name);
// Case-insensitive comparison used for project and language names (ASCII letters and the
// Latin-1 letters the workstation's file system folds).
bool SameNameIgnoringCase(const std::string& a, const std::string& b);
bool LessIgnoringCase(const std::string& a, const std::string& b);

}  // namespace rez
