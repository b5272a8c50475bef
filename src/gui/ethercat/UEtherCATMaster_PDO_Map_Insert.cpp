/*
 * Lists the dictionary variables handed in by SetCandidates, one row per candidate, in a
 * five-column grid. OK or a double-click accepts the dialog, and the caller then reads SelectedRow
 * to learn which candidate was picked.
 */
#include "gui/ethercat/UEtherCATMaster_PDO_Map_Insert.h"

#include <QBoxLayout>
#include <QHeaderView>

#include "gui/ethercat/EcGridParts.h"

namespace rez {

TFEtherCATMaster_PDO_Map_Insert::TFEtherCATMaster_PDO_Map_Insert(TAppContext& ctx, QWidget* parent)
    : TRezDialog(ctx, parent, QSize(kClientWidth, kClientHeight)) {
  setObjectName(QStringLiteral("FEtherCATMaster_PDO_Map_Insert"));
  auto* lay = new QVBoxLayout(Body());
  lay->setContentsMargins(8, 0, 8, 2);
  ACG_PDO_Insert = new TGrid(Body());
  ACG_PDO_Insert->setObjectName(QStringLiteral("ACG_PDO_Insert"));
  MakeListGrid(ACG_PDO_Insert, 5);
  ACG_PDO_Insert->horizontalHeader()->setStretchLastSection(true);
  ACG_PDO_Insert->setColumnWidth(0, 260);
  for (int c = 1; c < 4; ++c) ACG_PDO_Insert->setColumnWidth(c, 80);
  lay->addWidget(ACG_PDO_Insert);
  // A double-click on a row accepts at once, so it acts like choosing that row and pressing OK.
  connect(ACG_PDO_Insert, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
  Set_Lang();
}

void TFEtherCATMaster_PDO_Map_Insert::Set_Lang() {
  setWindowTitle(Msg(ctx_, 5800));
  SetHeading(Msg(ctx_, 5801));
  Btn_OK->setText(Msg(ctx_, 5802));
  Btn_OK->setToolTip(Msg(ctx_, 5803));
  Btn_Cancel->setText(Msg(ctx_, 5804));
  Btn_Cancel->setToolTip(Msg(ctx_, 5805));
  SetHeaders(ACG_PDO_Insert,
             {Msg(ctx_, 5806), Msg(ctx_, 5807), Msg(ctx_, 5808), Msg(ctx_, 5809), Msg(ctx_, 5810)}, {});
}

void TFEtherCATMaster_PDO_Map_Insert::SetCandidates(
    const std::vector<std::shared_ptr<const TPDOMapVar>>& candidates) {
  FillGrid(
      ACG_PDO_Insert, 5, static_cast<int>(candidates.size()),
      [&](int r, int c) {
        // r counts from 0 while c counts from 1, so row r shows candidates[r]; column 5 falls to
        // the default case and shows the data type.
        const TPDOMapVar& v = *candidates[static_cast<size_t>(r)];
        switch (c) {
          case 1:
            return Q(v.Name);
          case 2:
            return Q(v.Index_);
          case 3:
            return Q(v.SubIndex);
          case 4:
            return Q(v.BitSize);
          default:
            return Q(v.DataType);
        }
      },
      kListCells);
  // The first candidate is preselected so OK without a click picks it; with no candidates the
  // current row is cleared and SelectedRow returns 0.
  ACG_PDO_Insert->setCurrentCell(candidates.empty() ? -1 : 0, 0);
}

int TFEtherCATMaster_PDO_Map_Insert::SelectedRow() const {
  // Qt's currentRow is -1 with nothing current, and only then is 0 returned; otherwise the grid's
  // own CurrentRow, which the mapping window reads from 1 (row 1 is candidates[0]).
  return ACG_PDO_Insert->currentRow() >= 0 ? ACG_PDO_Insert->CurrentRow() : 0;
}

}  // namespace rez
