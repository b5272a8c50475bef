#pragma once
// TFEtherCATMaster_Slots: places modules into the slot instances of a modular slave. The
// master window sets ESIFile and shows it through the modal runner; every showing starts
// from a fresh copy of the slave's slots (core TSlotsEditor), and on OK the master applies
// CS_List() to the slave (Slots_Config_Apply). Cancel leaves no trace.
#include <QLabel>
#include <QPushButton>
#include <optional>
#include <vector>

#include "core/ethercat/Slot_Config.h"
#include "gui/kit/Grid.h"
#include "gui/kit/Window.h"

namespace rez {

class TFEtherCATMaster_Slots : public TRezDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 1160;
  static constexpr int kClientHeight = 337;

  TFEtherCATMaster_Slots(TAppContext& ctx, QWidget* parent = nullptr);

  void Set_Lang() override;
  void FormShow() override;
  void ACG_SlotsClickCell(int row);
  void Update_Module_List();
  void Btn_SelectModuleClick();
  void Btn_ClestSlotClick();
  void Btn_OKClick();

  // The working copy of the slots (empty before the first showing).
  const std::vector<TSlot_Def>& CS_List() const;

  const TESI_File* ESIFile = nullptr;  // set by the caller before showing; not owned

  TGrid* ACG_Slots;    // columns 1..4: Slot, Module Selected, Module Ident, Module Class
  TGrid* ACG_Modules;  // columns 1..4: Module, Name, Module Ident, Module Class
  QLabel* L_Slots;
  QLabel* L_Modules;
  QPushButton* Btn_SelectModule;
  QPushButton* Btn_ClestSlot;

 private:
  void ShowSlotRow(int row);
  std::optional<TSlotsEditor> editor_;
};

}  // namespace rez
