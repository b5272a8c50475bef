#pragma once
// TFEtherCATMaster_PDO_Mapping: which of a slave's own PDOs take part in the cyclic exchange,
// which of their entries are removed and which dictionary variables are added. It edits only
// the slave's working copies (core PDO_Mapping.h): the master window runs PDO_Mapping_Begin
// before showing it and PDO_Mapping_Commit on OK (PDO_Mapping_Cancel otherwise).
//
// PDO grid row r (from 1) is PDO number r - 1: every TxPdo first, then every RxPdo.
#include <QPushButton>

#include "core/ethercat/PDO_Mapping.h"
#include "gui/kit/Grid.h"
#include "gui/kit/Window.h"

namespace rez {

class TFEtherCATMaster_PDO_Map_Insert;

class TFEtherCATMaster_PDO_Mapping : public TRezDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 960;
  static constexpr int kClientHeight = 337;

  // `insert` is the program's entry-insertion window, created before this one or after it
  // (SetInsertDialog); Add PDO needs it.
  TFEtherCATMaster_PDO_Mapping(TAppContext& ctx, QWidget* parent = nullptr,
                               TFEtherCATMaster_PDO_Map_Insert* insert = nullptr);
  void SetInsertDialog(TFEtherCATMaster_PDO_Map_Insert* insert) { insert_ = insert; }

  void Set_Lang() override;
  void FormShow() override;
  void ACG_PDO_MapClickCell(int row);
  void ACG_PDO_MapCheckBoxChange(int row, bool state);
  void Btn_AddPDOClick() { Insert_PDO(); }
  void Btn_DeletePDOClick() { Remove_PDO(); }
  // index: PDO number (grid row - 1).
  void Show_Data_PDO(int index);
  void Insert_PDO();
  void Remove_PDO();

  TESI_File* Device = nullptr;  // set by the caller before showing; not owned

  TGrid* ACG_PDO_Map;   // columns 1..4: Selected ("Y"/"N"), Name, I/O, Editable
  TGrid* ACG_Desc_PDO;  // columns 1..5: Name, Index, SubIndex, BitLen, Data Type
  QPushButton* Btn_AddPDO;
  QPushButton* Btn_DeletePDO;

 private:
  // The PDO number of the selected PDO row, -1 when none.
  int SelectedPdo() const;
  TFEtherCATMaster_PDO_Map_Insert* insert_;
  int shownPdo_ = -1;  // the PDO whose entries ACG_Desc_PDO shows
};

}  // namespace rez
