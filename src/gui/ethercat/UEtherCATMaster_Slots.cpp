/*
 * Lets the user pick a module for each slot of a modular slave: the left grid lists the slots and
 * their current modules, and the right grid lists the modules the current slot can take. FormShow
 * builds a fresh editor from ESIFile, and each change of the current slot row refills the module
 * grid. Select Module and Clear Slot change the editor and redraw only that slot row. On OK the
 * editor checks the result, and the dialog stays open while it reports a problem.
 */
#include "gui/ethercat/UEtherCATMaster_Slots.h"

#include <QBoxLayout>
#include <QHeaderView>

#include "gui/ethercat/EcGridParts.h"

namespace rez {
namespace {
QPushButton* BarButton(const char* name) {
  auto* b = new QPushButton;
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumWidth(110);
  // With auto-default off, a focused bar button does not become the default button that Enter
  // presses.
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}
}  // namespace

TFEtherCATMaster_Slots::TFEtherCATMaster_Slots(TAppContext& ctx, QWidget* parent)
    : TRezDialog(ctx, parent, QSize(kClientWidth, kClientHeight)) {
  setObjectName(QStringLiteral("FEtherCATMaster_Slots"));
  auto* lay = new QHBoxLayout(Body());
  lay->setContentsMargins(8, 0, 8, 2);
  // Builds one bold label above one grid; both columns get the same stretch, so they share the
  // width equally.
  auto column = [&](QLabel*& label, TGrid*& grid, const char* name) {
    auto* v = new QVBoxLayout;
    label = new QLabel(Body());
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    grid = new TGrid(Body());
    grid->setObjectName(QString::fromLatin1(name));
    MakeListGrid(grid, 4);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setColumnWidth(0, 150);
    grid->setColumnWidth(1, 180);
    grid->setColumnWidth(2, 110);
    v->addWidget(label);
    v->addWidget(grid, 1);
    lay->addLayout(v, 1);
  };
  column(L_Slots, ACG_Slots, "ACG_Slots");
  column(L_Modules, ACG_Modules, "ACG_Modules");
  // The module grid narrows its first column, which only holds a running number.
  ACG_Modules->setColumnWidth(0, 60);
  ACG_Modules->setColumnWidth(1, 230);

  Btn_SelectModule = BarButton("Btn_SelectModule");
  Btn_ClestSlot = BarButton("Btn_ClestSlot");
  AddToButtonBar(Btn_SelectModule);
  AddToButtonBar(Btn_ClestSlot);
  Connect(Btn_SelectModule, [this] { Btn_SelectModuleClick(); });
  Connect(Btn_ClestSlot, [this] { Btn_ClestSlotClick(); });
  SetOkHandler([this] { Btn_OKClick(); });
  // A slot row chosen by mouse or keyboard lists its modules.
  connect(ACG_Slots, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
    // Moves within the same row are ignored, and row + 1 gives the handler the grid's 1-based row
    // number.
    if (row != previousRow) Guard(&ctx_, [&] { ACG_SlotsClickCell(row + 1); });
  });
  connect(ACG_Modules, &QTableWidget::cellDoubleClicked, this,
          [this] { Guard(&ctx_, [this] { Btn_SelectModuleClick(); }); });
  Set_Lang();
}

void TFEtherCATMaster_Slots::Set_Lang() {
  setWindowTitle(Msg(ctx_, 5600));
  SetHeading(Msg(ctx_, 5601));
  Btn_OK->setText(Msg(ctx_, 5602));
  Btn_OK->setToolTip(Msg(ctx_, 5603));
  Btn_Cancel->setText(Msg(ctx_, 5604));
  Btn_Cancel->setToolTip(Msg(ctx_, 5605));
  Btn_SelectModule->setText(Msg(ctx_, 5606));
  Btn_SelectModule->setToolTip(Msg(ctx_, 5607));
  Btn_ClestSlot->setText(Msg(ctx_, 5608));
  Btn_ClestSlot->setToolTip(Msg(ctx_, 5609));
  L_Slots->setText(Msg(ctx_, 5610));
  L_Modules->setText(Msg(ctx_, 5611));
  // The identity columns keep their fixed headers in every language.
  SetHeaders(
      ACG_Slots,
      {Msg(ctx_, 5612), Msg(ctx_, 5613), QStringLiteral("Module Ident"), QStringLiteral("Module Class")}, {});
  SetHeaders(
      ACG_Modules,
      {Msg(ctx_, 5614), Msg(ctx_, 5615), QStringLiteral("Module Ident"), QStringLiteral("Module Class")}, {});
}

const std::vector<TSlot_Def>& TFEtherCATMaster_Slots::CS_List() const {
  // Before any showing, or after a showing without an ESI file, callers get this shared empty
  // list.
  static const std::vector<TSlot_Def> none;
  return editor_ ? editor_->CS_List : none;
}

void TFEtherCATMaster_Slots::FormShow() {
  // The old editor is dropped and the module grid emptied first, so nothing from an earlier
  // showing survives, even when ESIFile is now null.
  editor_.reset();
  FillGrid(
      ACG_Modules, 4, 0, [](int, int) { return QString(); }, kListCells);
  if (!ESIFile) {
    FillGrid(
        ACG_Slots, 4, 0, [](int, int) { return QString(); }, kListCells);
    return;
  }
  editor_.emplace(*ESIFile);
  const std::vector<TSlotsEditor::Row> rows = editor_->SlotRows();
  FillGrid(
      ACG_Slots, 4, static_cast<int>(rows.size()),
      [&](int r, int c) {
        const TSlotsEditor::Row& x = rows[static_cast<size_t>(r)];
        return Q(c == 1 ? x.Slot : c == 2 ? x.Module : c == 3 ? x.Ident : x.Class);
      },
      kListCells);
  {
    // Signals stay blocked while the first row is selected, so the module list is filled once, by
    // the explicit call below, not twice.
    const QSignalBlocker quiet(ACG_Slots);
    ACG_Slots->setCurrentCell(rows.empty() ? -1 : 0, 0);
  }
  Update_Module_List();
}

void TFEtherCATMaster_Slots::ACG_SlotsClickCell(int) { Update_Module_List(); }

void TFEtherCATMaster_Slots::Update_Module_List() {
  // Without an editor or a current slot, the module grid keeps whatever it already shows.
  if (!editor_ || ACG_Slots->currentRow() < 0) return;
  const std::vector<TModuleForSlot>& offers = editor_->Offers(ACG_Slots->CurrentRow());
  FillGrid(
      ACG_Modules, 4, static_cast<int>(offers.size()),
      [&](int r, int c) {
        const TModuleForSlot& m = offers[static_cast<size_t>(r)];
        return c == 1 ? QString::number(r + 1) : Q(c == 2 ? m.Name : c == 3 ? m.ModuleIdent : m.ModuleClass);
      },
      kListCells);
  ACG_Modules->setCurrentCell(offers.empty() ? -1 : 0, 0);
}

void TFEtherCATMaster_Slots::ShowSlotRow(int row) {
  // Rows are read again from the editor so the redrawn row shows its state after the change. Rows
  // outside 1..size are ignored, and column 1, the slot name, is not touched.
  const std::vector<TSlotsEditor::Row> rows = editor_->SlotRows();
  if (row < 1 || row > static_cast<int>(rows.size())) return;
  const TSlotsEditor::Row& x = rows[static_cast<size_t>(row - 1)];
  ACG_Slots->SetValue(2, row, Q(x.Module));
  ACG_Slots->SetValue(3, row, Q(x.Ident));
  ACG_Slots->SetValue(4, row, Q(x.Class));
}

void TFEtherCATMaster_Slots::Btn_SelectModuleClick() {
  if (!editor_ || ACG_Slots->currentRow() < 0 || ACG_Modules->currentRow() < 0) return;
  const int slotRow = ACG_Slots->CurrentRow();
  // The slot row is redrawn only when the editor reports that the selection took effect.
  if (editor_->SelectModule(slotRow, ACG_Modules->CurrentRow())) ShowSlotRow(slotRow);
}

void TFEtherCATMaster_Slots::Btn_ClestSlotClick() {
  if (!editor_ || ACG_Slots->currentRow() < 0) return;
  const int slotRow = ACG_Slots->CurrentRow();
  if (editor_->ClearSlot(slotRow)) ShowSlotRow(slotRow);
}

void TFEtherCATMaster_Slots::Btn_OKClick() {
  // With no ESI file there is nothing to check, so OK closes at once.
  if (!editor_) {
    accept();
    return;
  }
  // A message that tests true describes a problem: it is shown and the dialog stays open.
  if (TEtherCATMessage m = editor_->Check()) {
    ShowMessage(ctx_, m);
    return;
  }
  accept();
}

}  // namespace rez
