#pragma once
// TFEtherCATMaster_PDO_Map_Insert: offers the dictionary variables that may still be added
// to a PDO. The PDO mapping window fills it (SetCandidates) and shows it through the modal
// runner; on OK the selected row (from 1) is the chosen candidate.
#include <memory>
#include <vector>

#include "core/ethercat/ESI_Model.h"
#include "gui/kit/Grid.h"
#include "gui/kit/Window.h"

namespace rez {

class TFEtherCATMaster_PDO_Map_Insert : public TRezDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 660;
  static constexpr int kClientHeight = 337;

  TFEtherCATMaster_PDO_Map_Insert(TAppContext& ctx, QWidget* parent = nullptr);

  void Set_Lang() override;
  void SetCandidates(const std::vector<std::shared_ptr<const TPDOMapVar>>& candidates);
  // The selected grid row (from 1), 0 when none.
  int SelectedRow() const;

  TGrid* ACG_PDO_Insert;  // columns 1..5: Name, Index, SubIndex, BitLen, Data Type
};

}  // namespace rez
