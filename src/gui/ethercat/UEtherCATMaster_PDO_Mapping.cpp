/*
 * Edits the PDO assignment of one slave, Device: the left grid lists its PDOs with a selection
 * check box, and the right grid lists the entries of the PDO last picked. FormShow resets both
 * grids and shows no PDO. Picking a PDO row calls Show_Data_PDO, which records it in shownPdo_ and
 * enables Add and Delete only for an editable PDO. Insert_PDO runs the insertion window over the
 * candidates the core offers and adds the chosen one. Every change ends by redrawing the entry
 * grid from Device.
 */
#include "gui/ethercat/UEtherCATMaster_PDO_Mapping.h"

#include <QBoxLayout>
#include <QHeaderView>

#include "gui/ethercat/EcGridParts.h"
#include "gui/ethercat/UEtherCATMaster_PDO_Map_Insert.h"

namespace rez {
namespace {
QPushButton* BarButton(const char* name) {
  auto* b = new QPushButton;
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumWidth(100);
  // Not auto-default, so pressing Enter does not trigger Add or Delete after one of them has had
  // the focus.
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}
}  // namespace

TFEtherCATMaster_PDO_Mapping::TFEtherCATMaster_PDO_Mapping(TAppContext& ctx, QWidget* parent,
                                                           TFEtherCATMaster_PDO_Map_Insert* insert)
    : TRezDialog(ctx, parent, QSize(kClientWidth, kClientHeight)), insert_(insert) {
  setObjectName(QStringLiteral("FEtherCATMaster_PDO_Mapping"));
  auto* lay = new QHBoxLayout(Body());
  lay->setContentsMargins(8, 0, 8, 2);
  ACG_PDO_Map = new TGrid(Body());
  ACG_PDO_Map->setObjectName(QStringLiteral("ACG_PDO_Map"));
  MakeListGrid(ACG_PDO_Map, 4);
  ACG_PDO_Map->SetColumnCheckBox(1, true);
  ACG_PDO_Map->SetColumnAlignment(1, Qt::AlignCenter);
  ACG_PDO_Map->horizontalHeader()->setStretchLastSection(true);
  ACG_PDO_Map->setColumnWidth(0, 60);
  ACG_PDO_Map->setColumnWidth(1, 190);
  ACG_PDO_Map->setColumnWidth(2, 60);
  ACG_Desc_PDO = new TGrid(Body());
  ACG_Desc_PDO->setObjectName(QStringLiteral("ACG_Desc_PDO"));
  MakeListGrid(ACG_Desc_PDO, 5);
  ACG_Desc_PDO->horizontalHeader()->setStretchLastSection(true);
  ACG_Desc_PDO->setColumnWidth(0, 200);
  for (int c = 1; c < 4; ++c) ACG_Desc_PDO->setColumnWidth(c, 65);
  // Stretch factors 4 and 5 split the width between the PDO list and its entries.
  lay->addWidget(ACG_PDO_Map, 4);
  lay->addWidget(ACG_Desc_PDO, 5);

  Btn_AddPDO = BarButton("Btn_AddPDO");
  Btn_DeletePDO = BarButton("Btn_DeletePDO");
  AddToButtonBar(Btn_AddPDO);
  AddToButtonBar(Btn_DeletePDO);
  Connect(Btn_AddPDO, [this] { Btn_AddPDOClick(); });
  Connect(Btn_DeletePDO, [this] { Btn_DeletePDOClick(); });
  // A PDO row chosen by mouse or keyboard shows its entries.
  connect(ACG_PDO_Map, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
    // Qt rows count from 0 and the handler takes rows from 1; a cleared selection (row -1) becomes
    // 0, which ACG_PDO_MapClickCell ignores.
    if (row != previousRow) Guard(&ctx_, [&] { ACG_PDO_MapClickCell(row + 1); });
  });
  // The check box of column 1 is the only editable cell; a fill runs with signals blocked.
  connect(ACG_PDO_Map, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // Qt's column 0 is the grid's column 1, the check box column.
    if (item->column() != 0) return;
    Guard(&ctx_, [&] { ACG_PDO_MapCheckBoxChange(item->row() + 1, item->checkState() == Qt::Checked); });
  });
  Set_Lang();
}

void TFEtherCATMaster_PDO_Mapping::Set_Lang() {
  setWindowTitle(Msg(ctx_, 5700));
  SetHeading(Msg(ctx_, 5701));
  Btn_OK->setText(Msg(ctx_, 5702));
  Btn_OK->setToolTip(Msg(ctx_, 5703));
  Btn_Cancel->setText(Msg(ctx_, 5704));
  Btn_Cancel->setToolTip(Msg(ctx_, 5705));
  Btn_AddPDO->setText(Msg(ctx_, 5706));
  Btn_AddPDO->setToolTip(Msg(ctx_, 5707));
  Btn_DeletePDO->setText(Msg(ctx_, 5708));
  Btn_DeletePDO->setToolTip(Msg(ctx_, 5709));
  SetHeaders(ACG_PDO_Map, {Msg(ctx_, 5710), Msg(ctx_, 5711), Msg(ctx_, 5712), Msg(ctx_, 5713)}, {});
  SetHeaders(ACG_Desc_PDO,
             {Msg(ctx_, 5718), Msg(ctx_, 5719), Msg(ctx_, 5720), Msg(ctx_, 5721), Msg(ctx_, 5722)}, {});
}

void TFEtherCATMaster_PDO_Mapping::FormShow() {
  // No PDO counts as shown until one is picked, so a check box change cannot redraw entries of a
  // PDO left over from an earlier show.
  shownPdo_ = -1;
  FillGrid(
      ACG_Desc_PDO, 5, 0, [](int, int) { return QString(); }, kListCells);
  Btn_AddPDO->setEnabled(false);
  Btn_DeletePDO->setEnabled(false);
  // Without a Device both grids stay empty.
  const std::vector<TPdoMapRow> rows = Device ? PDO_Map_Rows(*Device) : std::vector<TPdoMapRow>{};
  FillGrid(
      ACG_PDO_Map, 4, static_cast<int>(rows.size()),
      [&](int r, int c) {
        const TPdoMapRow& p = rows[static_cast<size_t>(r)];
        // Columns 1 to 4 take Selected, Name, IO and Editable.
        return Q(c == 1 ? p.Selected : c == 2 ? p.Name : c == 3 ? p.IO : p.Editable);
      },
      TFillColumns{{1}, {2, 3, 4}});  // only the selection cell of a real PDO row can change
  // Blocked so that clearing the current cell does not reach the currentCellChanged handler.
  const QSignalBlocker quiet(ACG_PDO_Map);
  ACG_PDO_Map->setCurrentCell(-1, -1);
}

int TFEtherCATMaster_PDO_Mapping::SelectedPdo() const {
  if (!Device || ACG_PDO_Map->currentRow() < 0) return -1;
  const int pdo = ACG_PDO_Map->currentRow();
  // The grid may hold more rows than PDOs; a current row at or past PdoCount gives -1, e.g. with 3
  // PDOs row index 3 selects none.
  return pdo < PdoCount(*Device) ? pdo : -1;
}

void TFEtherCATMaster_PDO_Mapping::ACG_PDO_MapClickCell(int row) {
  if (row >= 1) Show_Data_PDO(row - 1);
}

void TFEtherCATMaster_PDO_Mapping::Show_Data_PDO(int index) {
  // Buttons off and shownPdo_ cleared first, so a rejected index leaves an empty entry grid and
  // nothing to add to or delete from.
  Btn_AddPDO->setEnabled(false);
  Btn_DeletePDO->setEnabled(false);
  shownPdo_ = -1;
  if (!Device || index < 0 || index >= PdoCount(*Device)) {
    FillGrid(
        ACG_Desc_PDO, 5, 0, [](int, int) { return QString(); }, kListCells);
    return;
  }
  shownPdo_ = index;
  // Qualified with rez:: to reach the free function; unqualified, the name would find this member.
  const std::vector<TPdoEntryRow> rows = rez::Show_Data_PDO(*Device, index);
  FillGrid(
      ACG_Desc_PDO, 5, static_cast<int>(rows.size()),
      [&](int r, int c) {
        const TPdoEntryRow& e = rows[static_cast<size_t>(r)];
        switch (c) {
          case 1:
            return Q(e.Name);
          case 2:
            return Q(e.Index);
          case 3:
            return Q(e.SubIndex);
          case 4:
            return Q(e.BitLen);
          default:
            return Q(e.DataType);
        }
      },
      kListCells);
  const bool editable = PdoEditable(*Device, index);
  Btn_AddPDO->setEnabled(editable);
  Btn_DeletePDO->setEnabled(editable);
}

void TFEtherCATMaster_PDO_Mapping::ACG_PDO_MapCheckBoxChange(int row, bool state) {
  if (!Device || row < 1 || row > PdoCount(*Device)) return;
  // A returned message that tests true means the core refused the change. The cell is then set
  // back to N with signals blocked, so that the write does not re-enter this handler, and the
  // reason is shown.
  if (TEtherCATMessage m = PDO_Map_CheckBoxChange(*Device, row - 1, state)) {
    {
      const QSignalBlocker quiet(ACG_PDO_Map);
      ACG_PDO_Map->SetValue(1, row, QStringLiteral("N"));
    }
    ShowMessage(ctx_, m);
    return;
  }
  // Unchecking restores removed entries and drops added variables: show them again.
  if (shownPdo_ == row - 1) Show_Data_PDO(row - 1);
}

void TFEtherCATMaster_PDO_Mapping::Insert_PDO() {
  const int pdo = SelectedPdo();
  if (pdo < 0 || !insert_) return;
  // Device is set here, because SelectedPdo returns 0 or more only when there is a Device.
  const auto candidates = Insert_PDO_Candidates(*Device, pdo);
  // An empty candidate list opens no dialog; the entry grid is still redrawn below.
  if (!candidates.empty()) {
    insert_->SetCandidates(candidates);
    if (ctx_.services.modal->Run(*insert_) == QDialog::Accepted) {
      const int row = insert_->SelectedRow();
      // SelectedRow counts from 1: row 2 adds candidates[1]; 0 or an out-of-range row adds
      // nothing.
      if (row >= 1 && row <= static_cast<int>(candidates.size()))
        Insert_PDO_Add(*Device, pdo, candidates[static_cast<size_t>(row - 1)]);
    }
  }
  // Redrawn whether or not anything was added, which also re-evaluates the buttons.
  Show_Data_PDO(pdo);
}

void TFEtherCATMaster_PDO_Mapping::Remove_PDO() {
  const int pdo = SelectedPdo();
  // Both a PDO and an entry row must be current.
  if (pdo < 0 || ACG_Desc_PDO->currentRow() < 0) return;
  // The grid's CurrentRow goes to the core unchanged as the entry to remove; rez:: selects the
  // free function over this member.
  rez::Remove_PDO(*Device, pdo, ACG_Desc_PDO->CurrentRow());
  Show_Data_PDO(pdo);
}

}  // namespace rez
