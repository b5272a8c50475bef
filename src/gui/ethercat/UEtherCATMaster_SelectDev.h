#pragma once
// TFEtherCATMaster_SelectDev: chooses one device of an ESI file that describes several. The
// master window fills it (SetDevices) and shows it through the modal runner; row r (from 1)
// stands for device r - 1 of the file.
#include <vector>

#include "core/ethercat/EtherCAT_Message.h"
#include "gui/kit/Grid.h"
#include "gui/kit/Window.h"

namespace rez {

class TFEtherCATMaster_SelectDev : public TRezDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 1000;
  static constexpr int kClientHeight = 337;

  TFEtherCATMaster_SelectDev(TAppContext& ctx, QWidget* parent = nullptr);

  void Set_Lang() override;
  // One row per device, in file order; the first row is selected.
  void SetDevices(const std::vector<TDeviceChoiceRow>& rows);
  // The selected grid row (from 1), 0 when none.
  int SelectedRow() const;
  void Btn_OKClick();

  TGrid* ACG;  // columns 1..4: Device Name, Vendor Name, Product Code, Revision Number
};

}  // namespace rez
