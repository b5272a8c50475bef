#pragma once
// The rules of the EtherCAT master window over its slave list (DevList): adding a slave
// from an ESI file, removing and moving slaves, the rows the window shows, committing its
// grids, and Check_Configuration before the list is saved. Nothing here shows anything: the
// rules return messages (EtherCAT_Message.h) and ask through TEtherCATPrompt.
#include <filesystem>
#include <string>
#include <vector>

#include "core/ethercat/ESI_DecodeCache.h"
#include "core/ethercat/EtherCAT_Master_File.h"
#include "core/ethercat/EtherCAT_Message.h"
#include "core/ethercat/TESI_File.h"

namespace rez {

// ---- Adding a slave --------------------------------------------------------------------------

// CopyInfoReferenceFile: copies every file named by an InfoReference element of the ESI file
// (looked up relative to the ESI file's folder, with the same-base-name fallback) to the same
// relative path inside `esiFilesFolder`, creating sub-folders. False when the ESI file is
// missing or not well-formed, or when a referenced file is missing (a name that would leave
// the folder counts as missing); the files found are copied all the same. `error` gets the
// system's text when a copy fails (the result is then false too).
bool CopyInfoReferenceFile(const std::filesystem::path& esiFile, const std::filesystem::path& esiFilesFolder,
                           std::string* error = nullptr);

// True when `file` already lies in the project's ESI_Files folder (folder names compared
// without regard to letter case, and it must be the very same file).
bool IsInESIFilesFolder(const std::filesystem::path& file, const std::filesystem::path& projectFolder);

std::vector<TDeviceChoiceRow> DeviceChoiceRows(const TEtherCATInfo& info);

struct TAddSlaveResult {
  enum Outcome {
    Added,     // appended at the end of DevList
    NotAdded,  // decoding failed, no device, or the selection was cancelled: no message
    Refused,   // `message` (5420) must be shown; the copies made stay
    Failed     // a file could not be copied or the folder created: `error` holds the reason
  };
  Outcome outcome = NotAdded;
  TEtherCATMessage message;
  std::string error;
};

// Add_EtherCAT_Slave for the file the engineer picked: copied into ESI_Files with its
// InfoReference files unless it is there already, decoded (InfoReference files read from the
// picked file's folder), the device chosen (asked only when the file has several), prepared
// and appended enabled, with empty node address and description.
TAddSlaveResult Add_EtherCAT_Slave(TDevList& DevList, const std::filesystem::path& projectFolder,
                                   const std::filesystem::path& pickedFile, TEtherCATPrompt& prompt,
                                   ESI_DecodeCache* cache = nullptr);

// ---- Removing and moving (rows from 1, as in the slave grid) ----------------------------------

// Asks message 5421 for a valid row; true when the slave was removed (its ESI files stay).
bool Remove_EtherCAT_Slave(TDevList& DevList, int row, TEtherCATPrompt& prompt);
// The row to select afterwards, or 0 when nothing moved (first row up, last row down).
int EtherCAT_Slave_Move_Up(TDevList& DevList, int row);
int EtherCAT_Slave_Move_Down(TDevList& DevList, int row);

// ---- What the window shows -------------------------------------------------------------------

struct TSlaveRow {  // columns 1 to 7 of the slave grid
  std::string Enable, DeviceName, VendorName, ProductCode, RevisionNumber, NodeAddress, Mnemonic;
};
TSlaveRow SlaveRow(const TESI_File& slave);

// One process-data row: columns 1 to 7 ("Slot" or empty, device_PDO_entry name, type,
// length, position, start bit, mnemonic); device PDOs first, then slot PDOs.
struct TProcessDataRow {
  std::string Slot, Name, Type, Length, Position, StartBit, Mnemonic;
};
std::vector<TProcessDataRow> ProcessDataRows(const TESI_File& slave, bool input);
// The entry behind process-data row `row` (from 1), for committing the grid; null past the end.
TPD_Entry_Def* ProcessDataEntry(TESI_File& slave, bool input, int row);

// Save_CoE and EtherCAT_DevicesExit are plain assignments of the TCOE_Object and TESI_File
// fields ("Y" in a check-box cell is true).

// ---- Check_Configuration ---------------------------------------------------------------------

inline constexpr int kLastArrayPosition = 1999;

// The first rule that fails, as message 5405 to 5419 with the slave's row, the row in the
// process-data or CoE grid and 1999 for its "%d"; no message when the list may be saved.
TEtherCATMessage Check_Configuration(const TDevList& DevList);

}  // namespace rez
