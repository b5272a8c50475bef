#pragma once
// The PDO mapping of one slave's own PDOs (not those of slot modules): which PDOs take part,
// which entries are removed, which dictionary variables are added. The mapping window edits
// working copies (App_PDO_Map_Select, App_Rem, List_AppAddPDO) that the caller fills before
// the window is shown and commits only on OK, so Cancel leaves no trace.
//
// PDOs are numbered as the mapping window lists them: every TxPdo of the device first, in
// ESI order, then every RxPdo (PDO number = grid row - 1).
#include <memory>
#include <string>
#include <vector>

#include "core/ethercat/EtherCAT_Message.h"
#include "core/ethercat/TESI_File.h"

namespace rez {

struct TPdoRef {
  bool Input = true;  // TxPdo (input) or RxPdo (output)
  int Index = -1;     // position in the device's TxPdo_List or RxPdo_List
  explicit operator bool() const { return Index >= 0; }
};

// The PDO of a PDO number; empty when the number is out of range or the slave has no valid
// device.
TPdoRef PdoOfNumber(const TESI_File& slave, int pdoNumber);
int PdoCount(const TESI_File& slave);

// One row of the PDO grid: column 0 "Y"/"N" (working copy), 1 Name, 2 "Input"/"Output",
// 3 "False" when the PDO is fixed, else "True".
struct TPdoMapRow {
  std::string Selected, Name, IO, Editable;
};
std::vector<TPdoMapRow> PDO_Map_Rows(const TESI_File& slave);

// One row of the entry grid: Name, Index, SubIndex, BitLen, Data Type.
struct TPdoEntryRow {
  std::string Name, Index, SubIndex, BitLen, DataType;
};
// Show_Data_PDO: the entries not removed (working copy), then the added variables.
std::vector<TPdoEntryRow> Show_Data_PDO(const TESI_File& slave, int pdoNumber);
// Add PDO and Remove PDO are enabled only for a PDO that is not fixed.
bool PdoEditable(const TESI_File& slave, int pdoNumber);

// Hand-over before the window is shown: every device PDO's working copy takes its state.
void PDO_Mapping_Begin(TESI_File& slave);
// Hand-over on OK: the working copies become the state (List_AppAddPDO is emptied). When
// anything changed, the slave's mapped-PDO process data are rebuilt (placements of the
// rebuilt entries start empty). Returns whether anything changed.
bool PDO_Mapping_Commit(TESI_File& slave);
// On Cancel: nothing is committed; the working lists are only emptied.
void PDO_Mapping_Cancel(TESI_File& slave);

// The check box of a PDO row changed to `newState`. Checking is refused with message 5728
// (exclude rules) or 5729 (an Index/SubIndex already used); the window then sets the cell
// back to "N". Unchecking restores every removed entry and drops the added variables.
TEtherCATMessage PDO_Map_CheckBoxChange(TESI_File& slave, int pdoNumber, bool newState);

// Insert_PDO, first half: the variables that may still be added to a selected PDO (empty
// when the PDO is not selected). They are the slave's own objects: hand the chosen one to
// Insert_PDO_Add unchanged.
std::vector<std::shared_ptr<const TPDOMapVar>> Insert_PDO_Candidates(const TESI_File& slave, int pdoNumber);
// Insert_PDO, second half: appends the chosen variable to the PDO's List_AppAddPDO.
bool Insert_PDO_Add(TESI_File& slave, int pdoNumber, std::shared_ptr<const TPDOMapVar> chosen);

// Remove_PDO: `entryRow` is the row of the entry grid from 1. A fixed PDO and a fixed entry
// stay; a row past the remaining entries removes that added variable. True when something
// was removed.
bool Remove_PDO(TESI_File& slave, int pdoNumber, int entryRow);

}  // namespace rez
