#pragma once
// TFEtherCATMaster: the EtherCAT network of the project (EtherCAT_Master.xml): the slaves in
// network order, their process data placed in the internal data array and their cyclic CoE
// objects. The slave list (DevList), the file and every editing rule are core/ethercat; this
// window shows them and forwards the engineer's actions.
//
// The main window creates the five EtherCAT windows once, in the program's creation order,
// and then hands the four children to this one (it does not own them):
//
//   auto* m = new TFEtherCATMaster(ctx_, this);            FEtherCATMaster = AddDialog(m);
//   auto* sd = new TFEtherCATMaster_SelectDev(ctx_, this); FEtherCATMaster_SelectDev = AddDialog(sd);
//   ... TFParGen, TFBoot, TFOPC_UA_Server_Access ...
//   auto* sl = new TFEtherCATMaster_Slots(ctx_, this);     ...
//   auto* pm = new TFEtherCATMaster_PDO_Mapping(ctx_, this);
//   auto* pi = new TFEtherCATMaster_PDO_Map_Insert(ctx_, this);
//   m->SetChildDialogs(sd, sl, pm, pi);
//   ...
//   ctx_.services.modal->Run(*FEtherCATMaster);   // "EtherCAT Set Access": reloads on every show
//
// Every show rebuilds DevList from the file; Cancel writes nothing; OK commits the grid being
// edited, validates (Check_Configuration), saves and closes.
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <filesystem>
#include <string>

#include "core/ethercat/ESI_DecodeCache.h"
#include "core/ethercat/EtherCAT_Master_File.h"
#include "gui/kit/Grid.h"
#include "gui/kit/Window.h"

namespace rez {

class TFEtherCATMaster_SelectDev;
class TFEtherCATMaster_Slots;
class TFEtherCATMaster_PDO_Mapping;
class TFEtherCATMaster_PDO_Map_Insert;

class TFEtherCATMaster : public TFileEditorDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 1150;
  static constexpr int kClientHeight = 660;

  TFEtherCATMaster(TAppContext& ctx, QWidget* parent = nullptr);
  ~TFEtherCATMaster() override;

  // The child windows, created by the main window after this one; not owned. Also gives the
  // PDO mapping window its insertion window.
  void SetChildDialogs(TFEtherCATMaster_SelectDev* selectDev, TFEtherCATMaster_Slots* slotsDialog,
                       TFEtherCATMaster_PDO_Mapping* pdoMapping,
                       TFEtherCATMaster_PDO_Map_Insert* pdoMapInsert);

  void Set_Lang() override;

  // Event handlers.
  void Btn_Add_EtherCAT_SlaveClick();
  void Btn_Delete_EtherCAT_SlaveClick();
  void Btn_Move_UpClick();
  void Btn_Move_DownClick();
  void Btn_Slots_Conf_EtherCAT_SlaveClick() { Slots_Config(); }
  void Btn_PDO_Mapping_EtherCAT_SlaveClick() { PDO_Mapping_Config(); }
  void Btn_OKClick();
  void EtherCAT_DevicesClick();
  void EtherCAT_DevicesExit();
  void ACG_EtherCATM_PD_Enter(TGrid* grid);
  void ACG_EtherCATM_PD_Exit(TGrid* grid);

  // Operations.
  void Slots_Config();
  void PDO_Mapping_Config();
  void Show_Data();
  void Show_Devices();
  void Show_ProcessData();
  void Show_CoE();
  void Show_Button();
  void Save_Process_Data_Input();
  void Save_Process_Data_Output();
  void Save_CoE();
  // Every grid's edits into DevList, an open cell editor first (the last edit is never lost).
  void Commit_Grids();

  // The selected slave row (from 1), 0 when none.
  int SelectedRow() const;
  // The header hint of a grid cell (GridHint): row 0, column c >= 1 only.
  QString GridHint(const TGrid* grid, int col, int row) const;

  TDevList DevList;
  int Ind_Server = -1;  // the slave whose process-data or CoE grid has the focus
  QStringList ECATM_Dev, ECATM_PD_In, ECATM_PD_Out, ECATM_CoE;  // hint of column i + 1

  TGrid* EtherCAT_Devices;
  TGrid* ACG_EtherCATM_PD_Input;
  TGrid* ACG_EtherCATM_PD_Output;
  TGrid* ACG_EtherCATM_COE_Object;
  QTabWidget* PC_EtherCAT;     // "Process Data", "CoE Object"
  QTabWidget* PC_ProcessData;  // "Process Data Input", "Process Data Output"
  QWidget* TS_ProcessData;
  QWidget* TS_CoE;
  QWidget* TS_PD_Input;
  QWidget* TS_PD_Output;
  QLabel* L_Devices;
  QLabel* L_ProcessData;
  QLabel* L_CoE;
  QPushButton* Btn_Add_EtherCAT_Slave;
  QPushButton* Btn_Delete_EtherCAT_Slave;
  QPushButton* Btn_Slots_Conf_EtherCAT_Slave;
  QPushButton* Btn_PDO_Mapping_EtherCAT_Slave;
  QPushButton* Btn_Move_Up;
  QPushButton* Btn_Move_Down;

  TFEtherCATMaster_SelectDev* FSelectDev = nullptr;
  TFEtherCATMaster_Slots* FSlots = nullptr;
  TFEtherCATMaster_PDO_Mapping* FPDO_Mapping = nullptr;
  TFEtherCATMaster_PDO_Map_Insert* FPDO_Map_Insert = nullptr;

 private:
  bool Reload() override;
  std::filesystem::path ProjectFolder() const;
  TESI_File* SelectedSlave();
  void SelectRow(int row);
  void FocusChanged(QWidget* old, QWidget* now);

  ESI_DecodeCache cache_;
  int shownSlave_ = -1;  // the DevList entry the process-data and CoE grids show
};

}  // namespace rez
