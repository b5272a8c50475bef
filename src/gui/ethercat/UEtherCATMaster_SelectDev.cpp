/*
 * Lists the devices of one ESI file in a four-column grid and closes with accept only while a data
 * row is selected. OK and a double-click on a row take the same path, and the caller reads the
 * choice back through SelectedRow.
 */
#include "gui/ethercat/UEtherCATMaster_SelectDev.h"

#include <QBoxLayout>
#include <QHeaderView>

#include "gui/ethercat/EcGridParts.h"

namespace rez {

TFEtherCATMaster_SelectDev::TFEtherCATMaster_SelectDev(TAppContext& ctx, QWidget* parent)
    : TRezDialog(ctx, parent, QSize(kClientWidth, kClientHeight)) {
  setObjectName(QStringLiteral("FEtherCATMaster_SelectDev"));
  auto* lay = new QVBoxLayout(Body());
  lay->setContentsMargins(8, 0, 8, 2);
  ACG = new TGrid(Body());
  ACG->setObjectName(QStringLiteral("ACG"));
  MakeListGrid(ACG, 4);
  ACG->horizontalHeader()->setStretchLastSection(true);
  // Column 0 gets 380 pixels, columns 1 and 2 get 200 each, and the last column stretches to fill
  // the grid's width.
  for (int c = 0; c < 3; ++c) ACG->setColumnWidth(c, c == 0 ? 380 : 200);
  lay->addWidget(ACG);
  SetOkHandler([this] { Btn_OKClick(); });
  // A double-click acts as OK and runs inside Guard, like the other handlers.
  connect(ACG, &QTableWidget::cellDoubleClicked, this, [this] { Guard(&ctx_, [this] { Btn_OKClick(); }); });
  Set_Lang();
}

void TFEtherCATMaster_SelectDev::Set_Lang() {
  setWindowTitle(Msg(ctx_, 5500));
  SetHeading(Msg(ctx_, 5501));
  Btn_OK->setText(Msg(ctx_, 5502));
  Btn_OK->setToolTip(Msg(ctx_, 5503));
  Btn_Cancel->setText(Msg(ctx_, 5504));
  Btn_Cancel->setToolTip(Msg(ctx_, 5505));
  SetHeaders(ACG, {Msg(ctx_, 5506), Msg(ctx_, 5507), Msg(ctx_, 5508), Msg(ctx_, 5509)}, {});
}

void TFEtherCATMaster_SelectDev::SetDevices(const std::vector<TDeviceChoiceRow>& rows) {
  FillGrid(
      ACG, 4, static_cast<int>(rows.size()),
      [&](int r, int c) {
        // r counts data rows from 0, so rows[r] is the device drawn in that row.
        const TDeviceChoiceRow& d = rows[static_cast<size_t>(r)];
        switch (c) {
          case 1:
            return Q(d.DeviceName);
          case 2:
            return Q(d.VendorName);
          case 3:
            return Q(d.ProductCode);
          default:
            return Q(d.RevisionNumber);
        }
      },
      kListCells);
  // An empty list leaves no current cell, so SelectedRow gives 0 and OK does nothing.
  ACG->setCurrentCell(rows.empty() ? -1 : 0, 0);
}

int TFEtherCATMaster_SelectDev::SelectedRow() const { return ACG->currentRow() >= 0 ? ACG->CurrentRow() : 0; }

void TFEtherCATMaster_SelectDev::Btn_OKClick() {
  // Stays open without a selected row.
  const int row = SelectedRow();
  if (row >= 1 && row < ACG->RowCount()) accept();
}

}  // namespace rez
