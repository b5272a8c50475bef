/*
 * Maps the program folder to its sub-folders, keeps the active project's folder and its fixed file
 * paths in step, and checks, creates and lists project folders. Open, Close and
 * DecideActiveProject each end with Set_Files, because files must be recomputed after every change
 * to folder. Every comparison and ordering of names goes through one code-point case fold. As a
 * result, the listing of PROJECTS, the duplicate check on creation and the search treat names that
 * differ only in letter case as the same name.
 */
#include "core/app/Project.h"

#include <algorithm>
#include <system_error>

#include "core/common/FileIO.h"
#include "core/common/Text.h"

namespace fs = std::filesystem;

namespace rez {

const std::array<const char*, kProjectFileCount> kProjectFileNames = {
    "ParGen.xml",
    "EtherCAT_Master.xml",
    "ModbusM_SetAccess.xml",
    "ModbusTCPM_SetAccess.xml",
    "BACnet_Master_Access.xml",
    "BACnet_Slave.xml",
    "CAN_Rec_Frames.xml",
    "CAN_Send_Frames.xml",
    "SDO_Server_CANopen.xml",
    "SDO_Client_CANopen.xml",
    "PDO_CANopen.xml",
    "DNETM_Net.xml",
    "DNETM_DefOff.xml",
    "DMX_Default_Values.xml",
    "IEC_61850_Client.xml",
    "TLS_Known_Cert.xml",
    "IEC61850_Variables.xml",
    "J1939_Rec_Frames.xml",
    "J1939_Send_Frames.xml",
    "MQTT_Set_Topic.xml",
    "NMEA_Rec_Frames.xml",
    "NMEA_Send_Frames.xml",
    "OPC_UA_Client.xml",
    "OPC_UA_Server.xml",
    "SNMP_Manager.xml",
    "SNMP_Trap.xml",
    "EtherNetIP_Master_Rules.xml",
    "S7_Protocol.xml",
};

TProgramFolders TProgramFolders::FromProgramFolder(const fs::path& programFolder) {
  TProgramFolders f;
  f.program = programFolder;
  f.master = programFolder / "MASTER";
  f.projects = programFolder / "PROJECTS";
  f.language = programFolder / "LANGUAGE";
  return f;
}

void TProgramFolders::CreateMissing() const {
  std::error_code ec;
  // Errors land in ec and are dropped; a folder that already exists is left as it is.
  for (const fs::path* p : {&master, &projects, &language}) fs::create_directories(*p, ec);
}

void TActiveProject::Set_Files() {
  for (int i = 0; i < kProjectFileCount; ++i) files[i] = folder / Utf8Path(kProjectFileNames[i]);
}

// Open does not check that the name is portable or that the folder exists; it only builds the
// paths.
void TActiveProject::Open(const fs::path& projects, const std::string& projectName) {
  if (projectName.empty()) {
    Close();
    return;
  }
  name = projectName;
  folder = projects / Utf8Path(projectName);
  Set_Files();
}

void TActiveProject::Close() {
  name.clear();
  folder.clear();
  Set_Files();
}

void DecideActiveProject(const fs::path& projects, TActiveProject& project) {
  std::error_code ec;
  project.folder.clear();
  // A stored name that fails the portability test is never joined to PROJECTS, so the folder can
  // only be a direct child of PROJECTS; the name itself is kept either way.
  if (!project.name.empty() && IsPortableFolderName(project.name)) {
    fs::path candidate = projects / Utf8Path(project.name);
    if (fs::is_directory(candidate, ec)) project.folder = candidate;
  }
  project.Set_Files();
}

namespace {

// Simple case folding for the scripts a project or language name is likely written in.
char32_t FoldCase(char32_t c) {
  // ASCII a-z fold to A-Z by subtracting 0x20.
  if (c >= 'a' && c <= 'z') return c - 0x20;
  // Latin-1 0xE0-0xFE fold to 0xC0-0xDE, skipping 0xF7; 0xDF and 0xFF are not in this range and
  // stay as they are.
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
    // Latin Extended-A pairs upper/lower as even/odd, except in 0x139-0x148 and 0x179-0x17E.
    bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // For example, in 0x139-0x148 the upper letter is odd, so 0x13A folds to 0x139 while 0x139
    // stays.
    if (oddUpper) return (c % 2 == 0) ? c - 1 : c;
    return (c % 2 == 1) ? c - 1 : c;
  }
  // Greek 0x3B1-0x3C9 fold by 0x20; 0x3C2 is left out and stays as it is.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  // Cyrillic 0x450-0x45F fold to 0x400-0x40F, a distance of 0x50 rather than 0x20.
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

std::u32string Folded(const std::string& s) {
  std::u32string cps = ToCodePoints(s);
  for (char32_t& c : cps) c = FoldCase(c);
  return cps;
}

bool IsReservedDeviceName(const std::string& name) {
  // "CON.txt" is as reserved as "CON"; Windows also ignores trailing blanks before the dot.
  std::string base = UpperCase(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  // Only one digit 1-9 after COM or LPT counts, so "COM0" and "COM10" are not reserved.
  if (base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0))
    return base[3] >= '1' && base[3] <= '9';
  return false;
}

}  // namespace

bool SameNameIgnoringCase(const std::string& a, const std::string& b) { return Folded(a) == Folded(b); }

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  std::u32string fa = Folded(a), fb = Folded(b);
  if (fa != fb) return fa < fb;
  // Without this tie-break, "abc" and "ABC" would compare as equal, and their order after sorting
  // would not be fixed.
  return a < b;  // a stable order for names equal but for letter case
}

bool IsPortableFolderName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    // Bytes are checked one at a time, so UTF-8 sequences, whose bytes are all 0x80 or above,
    // pass.
    if (c < 0x20 || c == 0x7F) return false;
    if (std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  if (name.back() == '.' || name.back() == ' ') return false;
  return !IsReservedDeviceName(name);
}

TNewProjectResult CreateNewProject(const fs::path& projects, const std::string& name) {
  if (name.empty()) return TNewProjectResult::EmptyName;
  std::error_code ec;
  if (IsPortableFolderName(name)) {
    // The exact path is checked first, then every listed folder with the case fold, so "Plant" is
    // refused when "PLANT" exists, even on a case-sensitive file system.
    if (fs::is_directory(projects / Utf8Path(name), ec)) return TNewProjectResult::AlreadyExists;
    // The workstation's file system treats names equal but for letter case as the same.
    for (const std::string& existing : Load_Existing_Configuration(projects))
      if (SameNameIgnoringCase(existing, name)) return TNewProjectResult::AlreadyExists;
  } else {
    return TNewProjectResult::InvalidName;
  }
  fs::path folder = projects / Utf8Path(name);
  // If the folder appears after the checks, create_directory returns false, and that case is
  // reported as InvalidName.
  if (!fs::create_directory(folder, ec) || ec) return TNewProjectResult::InvalidName;
  fs::create_directories(folder / "bin", ec);
  return TNewProjectResult::Created;
}

std::vector<std::string> Load_Existing_Configuration(const fs::path& projects) {
  std::vector<std::string> list;
  std::error_code ec;
  for (fs::directory_iterator it(projects, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    // Only directories are listed, and an entry whose type cannot be read is skipped.
    if (it->is_directory(ec2)) {
      std::u8string n = it->path().filename().u8string();
      list.emplace_back(n.begin(), n.end());
    }
  }
  std::sort(list.begin(), list.end(), LessIgnoringCase);
  return list;
}

int Search_Open_Conf(const std::vector<std::string>& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (SameNameIgnoringCase(list[i], name)) return static_cast<int>(i);
  return -1;
}

}  // namespace rez
