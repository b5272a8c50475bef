/*
 * Implements the EtherCAT master editor: a slave list at the top, and below it process-data and
 * CoE grids for the selected slave. DevList holds the slaves that Reload loads from the project,
 * and the grids are views of it. Commit_Grids writes the grids back to DevList before any action
 * that changes the list, the selection or the file. shownSlave_ records which slave the lower
 * grids show, so their edits go to that slave even after the selection has moved. Adding,
 * deleting, moving, and slot and PDO configuration go through the core rule functions, with
 * TMasterPrompt giving the confirmations and the device choice; OK checks the list and saves it.
 */
#include "gui/ethercat/UEtherCATMaster.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <system_error>
#include <utility>

#include "core/common/XmlFile.h"
#include "core/ethercat/EtherCAT_Rules.h"
#include "core/ethercat/PDO_Mapping.h"
#include "core/ethercat/Slot_Config.h"
#include "gui/ethercat/EcGridParts.h"
#include "gui/ethercat/UEtherCATMaster_PDO_Map_Insert.h"
#include "gui/ethercat/UEtherCATMaster_PDO_Mapping.h"
#include "gui/ethercat/UEtherCATMaster_SelectDev.h"
#include "gui/ethercat/UEtherCATMaster_Slots.h"

namespace rez {
namespace {

constexpr int kDevCols = 7;   // data columns of the slave grid (column 0: row number)
constexpr int kPdCols = 7;    // of the process-data grids
constexpr int kCoECols = 16;  // of the CoE grid

// autoDefault is off, so Enter inside the dialog does not press these buttons.
QPushButton* BarButton(const char* name) {
  auto* b = new QPushButton;
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumWidth(95);
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

QLabel* Caption(QWidget* parent) {
  auto* l = new QLabel(parent);
  QFont bold = l->font();
  bold.setBold(true);
  l->setFont(bold);
  return l;
}

// Gives the grid a 42-pixel centred row-number header, and stretches the last column to fill the
// width.
TGrid* MakeGrid(QWidget* parent, const char* name, int columns) {
  auto* g = new TGrid(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->SetSize(columns, 1);
  g->verticalHeader()->setFixedWidth(42);
  g->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  g->horizontalHeader()->setStretchLastSection(true);
  return g;
}

// Qt column indices from 0, which are TGrid columns from 1. Columns without a width keep the
// default width, and the last one stretches: the slave grid gets six widths for its seven columns.
void SetWidths(TGrid* g, std::initializer_list<int> widths) {
  int c = 0;
  for (int w : widths) g->setColumnWidth(c++, w);
}

// The answers the adding rule asks for: message 5421 and the device selection window.
class TMasterPrompt : public TEtherCATPrompt {
 public:
  TMasterPrompt(TAppContext& ctx, TFEtherCATMaster_SelectDev* selectDev) : ctx_(ctx), selectDev_(selectDev) {}
  // Only Yes confirms; No and Cancel both answer false.
  bool Confirm(int number) override {
    return ctx_.services.boxes->YesNoCancel(Msg(ctx_, number)) == TMessageBoxes::Yes;
  }
  int SelectDevice(const std::vector<TDeviceChoiceRow>& rows) override {
    // Without a selection dialog no device can be chosen, and -1 means none.
    if (!selectDev_) return -1;
    selectDev_->SetDevices(rows);
    if (ctx_.services.modal->Run(*selectDev_) != QDialog::Accepted) return -1;
    const int row = selectDev_->SelectedRow();
    // The dialog's row counts from 1 and is turned into an index from 0. With three rows, row 2
    // gives 1, while row 0 or row 4 gives -1.
    return row >= 1 && row <= static_cast<int>(rows.size()) ? row - 1 : -1;
  }

 private:
  TAppContext& ctx_;
  TFEtherCATMaster_SelectDev* selectDev_;
};

// True for the grid itself and for any widget inside it, such as its open cell editor.
bool Inside(const QWidget* w, const QWidget* grid) { return w && (w == grid || grid->isAncestorOf(w)); }

}  // namespace

TFEtherCATMaster::TFEtherCATMaster(TAppContext& ctx, QWidget* parent)
    : TFileEditorDialog(ctx, parent, QSize(kClientWidth, kClientHeight)) {
  setObjectName(QStringLiteral("FEtherCATMaster"));
  auto* lay = new QVBoxLayout(Body());
  lay->setContentsMargins(8, 0, 8, 2);
  lay->setSpacing(3);

  L_Devices = Caption(Body());
  EtherCAT_Devices = MakeGrid(Body(), "EtherCAT_Devices", kDevCols);
  // Column 1 is the Enable check box, which EtherCAT_DevicesExit reads back as Y or N.
  EtherCAT_Devices->SetColumnCheckBox(1, true);
  EtherCAT_Devices->SetColumnAlignment(1, Qt::AlignCenter);
  // A double click opens the slot window, so it does not start the cell editor.
  EtherCAT_Devices->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed);
  SetWidths(EtherCAT_Devices, {55, 300, 190, 110, 110, 100});
  lay->addWidget(L_Devices);
  lay->addWidget(EtherCAT_Devices, 4);

  PC_EtherCAT = new QTabWidget(Body());
  PC_EtherCAT->setObjectName(QStringLiteral("PC_EtherCAT"));
  TS_ProcessData = new QWidget;
  TS_ProcessData->setObjectName(QStringLiteral("TS_ProcessData"));
  TS_CoE = new QWidget;
  TS_CoE->setObjectName(QStringLiteral("TS_CoE"));
  PC_EtherCAT->addTab(TS_ProcessData, QString());
  PC_EtherCAT->addTab(TS_CoE, QString());
  {
    auto* v = new QVBoxLayout(TS_ProcessData);
    v->setContentsMargins(4, 4, 4, 4);
    L_ProcessData = Caption(TS_ProcessData);
    PC_ProcessData = new QTabWidget(TS_ProcessData);
    PC_ProcessData->setObjectName(QStringLiteral("PC_ProcessData"));
    TS_PD_Input = new QWidget;
    TS_PD_Output = new QWidget;
    ACG_EtherCATM_PD_Input = MakeGrid(TS_PD_Input, "ACG_EtherCATM_PD_Input", kPdCols);
    ACG_EtherCATM_PD_Output = MakeGrid(TS_PD_Output, "ACG_EtherCATM_PD_Output", kPdCols);
    // Both process-data pages get the same layout and the same widths.
    for (auto [page, grid] :
         {std::pair{TS_PD_Input, ACG_EtherCATM_PD_Input}, std::pair{TS_PD_Output, ACG_EtherCATM_PD_Output}}) {
      auto* pl = new QVBoxLayout(page);
      pl->setContentsMargins(0, 0, 0, 0);
      pl->addWidget(grid);
      SetWidths(grid, {45, 430, 110, 60, 70, 70});
    }
    PC_ProcessData->addTab(TS_PD_Input, QString());
    PC_ProcessData->addTab(TS_PD_Output, QString());
    v->addWidget(L_ProcessData);
    v->addWidget(PC_ProcessData, 1);
  }
  {
    auto* v = new QVBoxLayout(TS_CoE);
    v->setContentsMargins(4, 4, 4, 4);
    L_CoE = Caption(TS_CoE);
    ACG_EtherCATM_COE_Object = MakeGrid(TS_CoE, "ACG_EtherCATM_COE_Object", kCoECols);
    // CoE columns 1, 12, 13 and 14 are Y/N flags, the same check-box columns that Show_CoE fills
    // and Save_CoE reads.
    for (int c : {1, 12, 13, 14}) {
      ACG_EtherCATM_COE_Object->SetColumnCheckBox(c, true);
      ACG_EtherCATM_COE_Object->SetColumnAlignment(c, Qt::AlignCenter);
    }
    SetWidths(ACG_EtherCATM_COE_Object, {50, 60, 60, 230, 60, 50, 60, 65, 70, 65, 65, 65, 60, 60, 65});
    v->addWidget(L_CoE);
    v->addWidget(ACG_EtherCATM_COE_Object, 1);
  }
  lay->addWidget(PC_EtherCAT, 5);

  Btn_Add_EtherCAT_Slave = BarButton("Btn_Add_EtherCAT_Slave");
  Btn_Delete_EtherCAT_Slave = BarButton("Btn_Delete_EtherCAT_Slave");
  Btn_Slots_Conf_EtherCAT_Slave = BarButton("Btn_Slots_Conf_EtherCAT_Slave");
  Btn_PDO_Mapping_EtherCAT_Slave = BarButton("Btn_PDO_Mapping_EtherCAT_Slave");
  Btn_Move_Up = BarButton("Btn_Move_Up");
  Btn_Move_Down = BarButton("Btn_Move_Down");
  for (QPushButton* b : {Btn_Add_EtherCAT_Slave, Btn_Delete_EtherCAT_Slave, Btn_Slots_Conf_EtherCAT_Slave,
                         Btn_PDO_Mapping_EtherCAT_Slave, Btn_Move_Up, Btn_Move_Down})
    AddToButtonBar(b);
  Connect(Btn_Add_EtherCAT_Slave, [this] { Btn_Add_EtherCAT_SlaveClick(); });
  Connect(Btn_Delete_EtherCAT_Slave, [this] { Btn_Delete_EtherCAT_SlaveClick(); });
  Connect(Btn_Slots_Conf_EtherCAT_Slave, [this] { Btn_Slots_Conf_EtherCAT_SlaveClick(); });
  Connect(Btn_PDO_Mapping_EtherCAT_Slave, [this] { Btn_PDO_Mapping_EtherCAT_SlaveClick(); });
  Connect(Btn_Move_Up, [this] { Btn_Move_UpClick(); });
  Connect(Btn_Move_Down, [this] { Btn_Move_DownClick(); });
  // OK runs Btn_OKClick, which can refuse and keep the dialog open.
  SetOkHandler([this] { Btn_OKClick(); });

  // A slave chosen by mouse or keyboard; the window's own moves of the selection are silent.
  connect(EtherCAT_Devices, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previousRow, int) {
            // Only a change of row refreshes the lower grids; moving between cells of one row does
            // nothing.
            if (row != previousRow) Guard(&ctx_, [this] { EtherCAT_DevicesClick(); });
          });
  connect(EtherCAT_Devices, &QTableWidget::cellDoubleClicked, this,
          [this] { Guard(&ctx_, [this] { Slots_Config(); }); });
  // Grids commit their edits when the focus leaves them (a cell editor inside counts as the grid).
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget* old, QWidget* now) { Guard(&ctx_, [&] { FocusChanged(old, now); }); });

  // The window opens on the input page of the process data.
  PC_EtherCAT->setCurrentWidget(TS_ProcessData);
  PC_ProcessData->setCurrentWidget(TS_PD_Input);
  // Set_Lang also fills the hint lists that GridHint reads.
  Set_Lang();
}

TFEtherCATMaster::~TFEtherCATMaster() = default;

void TFEtherCATMaster::SetChildDialogs(TFEtherCATMaster_SelectDev* selectDev,
                                       TFEtherCATMaster_Slots* slotsDialog,
                                       TFEtherCATMaster_PDO_Mapping* pdoMapping,
                                       TFEtherCATMaster_PDO_Map_Insert* pdoMapInsert) {
  FSelectDev = selectDev;
  FSlots = slotsDialog;
  FPDO_Mapping = pdoMapping;
  FPDO_Map_Insert = pdoMapInsert;
  // The mapping dialog gets its insert dialog here, because both are passed in together.
  if (FPDO_Mapping) FPDO_Mapping->SetInsertDialog(pdoMapInsert);
}

void TFEtherCATMaster::Set_Lang() {
  setWindowTitle(Msg(ctx_, 5300));
  SetHeading(Msg(ctx_, 5301));
  L_Devices->setText(Msg(ctx_, 5302));
  PC_EtherCAT->setTabText(0, Msg(ctx_, 5303));
  PC_EtherCAT->setTabText(1, Msg(ctx_, 5304));
  L_ProcessData->setText(Msg(ctx_, 5305));
  L_CoE->setText(Msg(ctx_, 5306));
  PC_ProcessData->setTabText(0, Msg(ctx_, 5307));
  PC_ProcessData->setTabText(1, Msg(ctx_, 5308));
  // Each button takes its caption from message n and its hint from n + 1, for example 5309 and
  // 5310 for the add button.
  const std::pair<QPushButton*, int> buttons[] = {{Btn_Add_EtherCAT_Slave, 5309},
                                                  {Btn_Delete_EtherCAT_Slave, 5311},
                                                  {Btn_Slots_Conf_EtherCAT_Slave, 5313},
                                                  {Btn_OK, 5315},
                                                  {Btn_Cancel, 5317},
                                                  {Btn_Move_Up, 5424},
                                                  {Btn_Move_Down, 5426}};
  for (auto [b, n] : buttons) {
    b->setText(Msg(ctx_, n));
    b->setToolTip(Msg(ctx_, n + 1));
  }
  // The PDO button's caption is fixed text and is given no hint.
  Btn_PDO_Mapping_EtherCAT_Slave->setText(QStringLiteral("PDO Map"));

  // The hint lists are refilled, so that a change of language replaces them.
  auto range = [this](int from, int to) {
    QStringList l;
    for (int n = from; n <= to; ++n) l << Msg(ctx_, n);
    return l;
  };
  // The ranges are inclusive: 5335 to 5341 gives seven hints, one per slave column, and 5389 to
  // 5404 gives sixteen, one per CoE column.
  ECATM_Dev = range(5335, 5341);
  ECATM_PD_In = range(5350, 5356);
  ECATM_PD_Out = range(5365, 5371);
  ECATM_CoE = range(5389, 5404);
  SetCornerCaption(EtherCAT_Devices, Msg(ctx_, 5327));
  SetCornerCaption(ACG_EtherCATM_PD_Input, Msg(ctx_, 5342));
  SetCornerCaption(ACG_EtherCATM_PD_Output, Msg(ctx_, 5357));
  SetCornerCaption(ACG_EtherCATM_COE_Object, Msg(ctx_, 5372));
  const std::pair<TGrid*, int> grids[] = {{EtherCAT_Devices, 5328},
                                          {ACG_EtherCATM_PD_Input, 5343},
                                          {ACG_EtherCATM_PD_Output, 5358},
                                          {ACG_EtherCATM_COE_Object, 5373}};
  // Header c gets message first + c - 1 and entry c - 1 of the grid's hint list, from column 1
  // while c is below ColCount.
  for (auto [g, first] : grids)
    for (int c = 1; c < g->ColCount(); ++c) g->SetHeader(c, Msg(ctx_, first + c - 1), GridHint(g, c, 0));
}

QString TFEtherCATMaster::GridHint(const TGrid* grid, int col, int row) const {
  // Maps each grid to its hint list; any other grid has no hints.
  const QStringList* hints = grid == EtherCAT_Devices           ? &ECATM_Dev
                             : grid == ACG_EtherCATM_PD_Input   ? &ECATM_PD_In
                             : grid == ACG_EtherCATM_PD_Output  ? &ECATM_PD_Out
                             : grid == ACG_EtherCATM_COE_Object ? &ECATM_CoE
                                                                : nullptr;
  return hints ? rez::GridHint(*hints, col, row) : QString();
}

std::filesystem::path TFEtherCATMaster::ProjectFolder() const {
  // An empty path stands for no open project, and callers test it with empty().
  return ctx_.project.IsOpen() ? ctx_.project.folder : std::filesystem::path();
}

int TFEtherCATMaster::SelectedRow() const {
  // With no current row (currentRow -1) this gives 0. Otherwise it gives TGrid's CurrentRow, which
  // the callers treat as counting slaves from 1.
  return EtherCAT_Devices->currentRow() >= 0 ? EtherCAT_Devices->CurrentRow() : 0;
}

TESI_File* TFEtherCATMaster::SelectedSlave() {
  const int row = SelectedRow();
  // Row 1 is DevList[0]; row 0 or a row past the end gives null.
  return row >= 1 && row <= static_cast<int>(DevList.size()) ? &DevList[static_cast<size_t>(row - 1)]
                                                             : nullptr;
}

void TFEtherCATMaster::SelectRow(int row) {
  // Signals are blocked, so this move of the selection does not start EtherCAT_DevicesClick and
  // its Commit_Grids.
  const QSignalBlocker quiet(EtherCAT_Devices);
  if (row >= 1 && row <= static_cast<int>(DevList.size()))
    EtherCAT_Devices->setCurrentCell(row - 1, std::max(0, EtherCAT_Devices->currentColumn()));
  else
    EtherCAT_Devices->setCurrentCell(-1, -1);
}

// ---- Showing -------------------------------------------------------------------------------

bool TFEtherCATMaster::Reload() {
  // The state of the previous show is dropped first.
  pendingWarning_.clear();
  Ind_Server = -1;
  shownSlave_ = -1;
  // An editor left open from the last show would write its stale text into the reloaded rows.
  for (TGrid* g :
       {EtherCAT_Devices, ACG_EtherCATM_PD_Input, ACG_EtherCATM_PD_Output, ACG_EtherCATM_COE_Object})
    if (g->indexWidget(g->currentIndex())) g->reset();
  // Emptied before loading, so with no project open the editor starts with an empty list.
  Clear_Configuration(DevList);
  const std::filesystem::path folder = ProjectFolder();
  if (!folder.empty()) {
    // Made here, with a project open, so it always lands inside the project.
    std::error_code ec;
    std::filesystem::create_directories(ESIFilesFolder(folder), ec);
    TConfigurationLoad load = Load_Configuration(DevList, folder, &cache_);
    // For an unreadable file, the engineer can refuse, which keeps the window closed (false), or
    // accept setting the file aside and start with an empty list.
    if (load.status == XmlLoadResult::Unreadable) {
      const std::filesystem::path file = EtherCATMasterFile(folder);
      if (!ctx_.services.boxes->YesNo(Q(UnreadableFileQuestion(load.description, file)))) return false;
      if (auto err = SetUnreadableFileAside(file)) {
        // Not set aside, it would be replaced by the next OK: keep the window closed.
        ctx_.services.boxes->Error(Q(*err));
        return false;
      }
      // The list is emptied again, so the editor starts with no slaves.
      Clear_Configuration(DevList);
    } else if (load.dropped > 0) {
      // With two dropped slaves, the text starts "2 EtherCAT slave(s) of". The list shown holds
      // only the slaves that were loaded.
      pendingWarning_ = std::to_string(load.dropped) + " EtherCAT slave(s) of " + kEtherCATMasterFileName +
                        " could not be loaded (ESI file missing or unreadable in " + kESIFilesFolderName +
                        "). OK will save the list without them.";
    }
  }
  Show_Devices();
  // Selects the first slave, or clears the selection for an empty list, before the lower grids
  // read SelectedRow.
  SelectRow(DevList.empty() ? 0 : 1);
  Show_ProcessData();
  Show_CoE();
  Show_Button();
  return true;
}

// Refreshes every part after DevList has changed. Show_Devices keeps the current row where it
// still exists.
void TFEtherCATMaster::Show_Data() {
  Show_Devices();
  Show_ProcessData();
  Show_CoE();
  Show_Button();
}

void TFEtherCATMaster::Show_Devices() {
  // Remembers the Qt row, so the same position is selected again after the refill if it still
  // exists.
  const int keep = EtherCAT_Devices->currentRow();
  std::vector<TSlaveRow> rows;
  rows.reserve(DevList.size());
  for (const TESI_File& s : DevList) rows.push_back(SlaveRow(s));
  FillGrid(
      EtherCAT_Devices, kDevCols, static_cast<int>(rows.size()),
      [&](int r, int c) {
        const TSlaveRow& x = rows[static_cast<size_t>(r)];
        const std::string* v[] = {&x.Enable,         &x.DeviceName,  &x.VendorName, &x.ProductCode,
                                  &x.RevisionNumber, &x.NodeAddress, &x.Mnemonic};
        return Q(*v[c - 1]);
      },
      TFillColumns{{1}, {2, 3, 4, 5}});
  const QSignalBlocker quiet(EtherCAT_Devices);
  if (keep >= 0 && keep < static_cast<int>(DevList.size()))
    EtherCAT_Devices->setCurrentCell(keep, std::max(0, EtherCAT_Devices->currentColumn()));
}

void TFEtherCATMaster::Show_ProcessData() {
  TESI_File* slave = SelectedSlave();
  // A slave without a device shows empty grids, and shownSlave_ becomes -1, so nothing is written
  // back to it.
  const bool valid = slave && slave->HasDevice();
  // Reset, so that an edit begun for the previous slave is not saved by a later grid exit.
  Ind_Server = -1;
  shownSlave_ = valid ? SelectedRow() - 1 : -1;
  bool visible[2] = {false, false};
  for (bool input : {true, false}) {
    TGrid* grid = input ? ACG_EtherCATM_PD_Input : ACG_EtherCATM_PD_Output;
    std::vector<TProcessDataRow> rows;
    if (valid) rows = ProcessDataRows(*slave, input);
    // A side with no entries gets its tab hidden below.
    visible[input ? 0 : 1] = !rows.empty();
    FillGrid(
        grid, kPdCols, static_cast<int>(rows.size()),
        [&](int r, int c) {
          const TProcessDataRow& x = rows[static_cast<size_t>(r)];
          const std::string* v[] = {&x.Slot,     &x.Name,     &x.Type,    &x.Length,
                                    &x.Position, &x.StartBit, &x.Mnemonic};
          return Q(*v[c - 1]);
        },
        TFillColumns{{}, {1, 2, 3, 4}});
  }
  const bool wasOutput = PC_ProcessData->currentWidget() == TS_PD_Output;
  PC_ProcessData->setTabVisible(0, visible[0]);
  PC_ProcessData->setTabVisible(1, visible[1]);
  // The output tab stays current when it was current and is still visible. Otherwise the input tab
  // is chosen, or the output tab when it is the only visible one.
  if (visible[0] && (!visible[1] || !wasOutput))
    PC_ProcessData->setCurrentWidget(TS_PD_Input);
  else if (visible[1])
    PC_ProcessData->setCurrentWidget(TS_PD_Output);
}

void TFEtherCATMaster::Show_CoE() {
  // Reads shownSlave_, which Show_ProcessData sets, so Show_CoE must run after it.
  TESI_File* slave = shownSlave_ >= 0 ? &DevList[static_cast<size_t>(shownSlave_)] : nullptr;
  // An empty local list stands in when no slave is shown.
  const std::vector<TCOE_Object> none;
  const std::vector<TCOE_Object>& list = slave ? slave->COE_Objects_List : none;
  auto yn = [](bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); };
  FillGrid(
      ACG_EtherCATM_COE_Object, kCoECols, static_cast<int>(list.size()),
      [&](int r, int c) {
        const TCOE_Object& o = list[static_cast<size_t>(r)];
        switch (c) {
          case 1:
            return yn(o.Enable);
          case 2:
            return Q(o.Index_);
          case 3:
            return Q(o.SubIndex);
          case 4:
            return Q(o.Name);
          case 5:
            return Q(o.BitLength);
          case 6:
            return Q(o.Access);
          case 7:
            return Q(o.PositionRead);
          case 8:
            return Q(o.BitAddressRead);
          case 9:
            return Q(o.TimeRead);
          case 10:
            return Q(o.PositionWrite);
          case 11:
            return Q(o.BitAddressWrite);
          case 12:
            return yn(o.OnChangeWrite);
          case 13:
            return yn(o.OnCMDWrite);
          case 14:
            return yn(o.OnTimerWrite);
          case 15:
            return Q(o.TimeWrite);
          default:
            return Q(o.Mnemonic);
        }
      },
      TFillColumns{{1, 12, 13, 14}, {2, 3, 4, 5, 6}});
}

void TFEtherCATMaster::Show_Button() {
  const TESI_File* slave = SelectedSlave();
  // The slot button is enabled only for a selected slave that has slots.
  Btn_Slots_Conf_EtherCAT_Slave->setEnabled(slave && !slave->Slots_List.empty());
}

// ---- Committing the grids -----------------------------------------------------------------

void TFEtherCATMaster::EtherCAT_DevicesExit() {
  // Bounded by both the grid and DevList, so neither the empty placeholder row nor a grid out of
  // step with the list writes past the end of DevList.
  const int rows = std::min(EtherCAT_Devices->RowCount() - 1, static_cast<int>(DevList.size()));
  for (int r = 1; r <= rows; ++r) {
    TESI_File& s = DevList[static_cast<size_t>(r - 1)];
    // Only the editable columns are read back; column 1 is read as Y/N.
    s.Enable = EtherCAT_Devices->Value(1, r) == QLatin1String("Y");
    s.NodeAddress = ToStd(EtherCAT_Devices->Value(6, r));
    s.Mnemonic = ToStd(EtherCAT_Devices->Value(7, r));
  }
}

namespace {
void SaveProcessData(TESI_File& slave, bool input, const TGrid* grid) {
  for (int r = 1; r < grid->RowCount(); ++r) {
    // Stops at the first grid row that has no matching entry in the slave.
    TPD_Entry_Def* e = ProcessDataEntry(slave, input, r);
    if (!e) break;
    e->Position = ToStd(grid->Value(5, r));
    e->StartBit = ToStd(grid->Value(6, r));
    e->Mnemonic = ToStd(grid->Value(7, r));
  }
}
}  // namespace

void TFEtherCATMaster::Save_Process_Data_Input() {
  if (shownSlave_ >= 0)
    SaveProcessData(DevList[static_cast<size_t>(shownSlave_)], true, ACG_EtherCATM_PD_Input);
}

void TFEtherCATMaster::Save_Process_Data_Output() {
  if (shownSlave_ >= 0)
    SaveProcessData(DevList[static_cast<size_t>(shownSlave_)], false, ACG_EtherCATM_PD_Output);
}

void TFEtherCATMaster::Save_CoE() {
  if (shownSlave_ < 0) return;
  std::vector<TCOE_Object>& list = DevList[static_cast<size_t>(shownSlave_)].COE_Objects_List;
  const TGrid* g = ACG_EtherCATM_COE_Object;
  // Bounded by both the grid and the object list, as in EtherCAT_DevicesExit.
  const int rows = std::min(g->RowCount() - 1, static_cast<int>(list.size()));
  auto y = [g](int c, int r) { return g->Value(c, r) == QLatin1String("Y"); };
  auto t = [g](int c, int r) { return ToStd(g->Value(c, r)); };
  for (int r = 1; r <= rows; ++r) {
    TCOE_Object& o = list[static_cast<size_t>(r - 1)];
    o.Enable = y(1, r);
    o.PositionRead = t(7, r);
    o.BitAddressRead = t(8, r);
    o.TimeRead = t(9, r);
    o.PositionWrite = t(10, r);
    o.BitAddressWrite = t(11, r);
    o.OnChangeWrite = y(12, r);
    o.OnCMDWrite = y(13, r);
    o.OnTimerWrite = y(14, r);
    o.TimeWrite = t(15, r);
    o.Mnemonic = t(16, r);
  }
}

// Open editors are committed first, so the values read back include the last typing.
void TFEtherCATMaster::Commit_Grids() {
  for (TGrid* g :
       {EtherCAT_Devices, ACG_EtherCATM_PD_Input, ACG_EtherCATM_PD_Output, ACG_EtherCATM_COE_Object})
    CommitOpenEditor(g);
  EtherCAT_DevicesExit();
  // The process-data and CoE grids show shownSlave_ and nothing else: writing them back is
  // harmless when they were not edited.
  Save_Process_Data_Input();
  Save_Process_Data_Output();
  Save_CoE();
}

void TFEtherCATMaster::ACG_EtherCATM_PD_Enter(TGrid*) {
  const int row = SelectedRow();
  // An edit counts only when the selected slave is the one the grids show. Otherwise Ind_Server
  // stays -1 and the exit saves nothing.
  Ind_Server = row >= 1 && row <= static_cast<int>(DevList.size()) && row - 1 == shownSlave_ ? row - 1 : -1;
}

void TFEtherCATMaster::ACG_EtherCATM_PD_Exit(TGrid* grid) {
  // Saves only when entering and leaving agree on the shown slave. Any grid other than the two
  // process-data grids is treated as the CoE grid.
  if (Ind_Server >= 0 && Ind_Server == shownSlave_) {
    if (grid == ACG_EtherCATM_PD_Input)
      Save_Process_Data_Input();
    else if (grid == ACG_EtherCATM_PD_Output)
      Save_Process_Data_Output();
    else
      Save_CoE();
  }
  // Reset, so that a later exit without a matching enter saves nothing.
  Ind_Server = -1;
}

void TFEtherCATMaster::FocusChanged(QWidget* old, QWidget* now) {
  // Focus changes anywhere in the application arrive here; they are ignored while the window is
  // hidden.
  if (!isVisible()) return;
  if (Inside(old, EtherCAT_Devices) && !Inside(now, EtherCAT_Devices)) EtherCAT_DevicesExit();
  for (TGrid* g : {ACG_EtherCATM_PD_Input, ACG_EtherCATM_PD_Output, ACG_EtherCATM_COE_Object}) {
    if (Inside(old, g) && !Inside(now, g)) ACG_EtherCATM_PD_Exit(g);
    // Exit is handled before enter, so a move from one lower grid to another saves the first grid
    // before the second is tracked.
    if (!Inside(old, g) && Inside(now, g)) ACG_EtherCATM_PD_Enter(g);
  }
}

// ---- Events --------------------------------------------------------------------------------

void TFEtherCATMaster::EtherCAT_DevicesClick() {
  // The grids below still show the slave shown before the click: keep what was typed there.
  Commit_Grids();
  Show_ProcessData();
  Show_CoE();
  Show_Button();
}

void TFEtherCATMaster::Btn_Add_EtherCAT_SlaveClick() {
  const std::filesystem::path folder = ProjectFolder();
  // Without an open project there is no ESI folder to pick from.
  if (folder.empty()) {
    ctx_.services.boxes->Error(Msg(ctx_, 18));
    return;
  }
  Commit_Grids();
  const QString picked = ctx_.services.files->OpenFile(this, QString(), FromPath(ESIFilesFolder(folder)),
                                                       QStringLiteral("ESI File (*.xml)"));
  // An empty name adds nothing.
  if (picked.isEmpty()) return;
  TMasterPrompt prompt(ctx_, FSelectDev);
  const TAddSlaveResult result = Add_EtherCAT_Slave(DevList, folder, ToPath(picked), prompt, &cache_);
  switch (result.outcome) {
    case TAddSlaveResult::Added:
      Show_Data();
      // Refused carries a rule message and Failed a plain error text; NotAdded needs no message.
      break;
    case TAddSlaveResult::Refused:
      ShowMessage(ctx_, result.message);
      break;
    case TAddSlaveResult::Failed:
      ctx_.services.boxes->Error(Q(result.error));
      break;
    case TAddSlaveResult::NotAdded:
      break;
  }
}

void TFEtherCATMaster::Btn_Delete_EtherCAT_SlaveClick() {
  Commit_Grids();
  TMasterPrompt prompt(ctx_, FSelectDev);
  // Remove_EtherCAT_Slave gets the row counting from 1 and may ask through the prompt. The grids
  // are redrawn whatever it decided.
  Remove_EtherCAT_Slave(DevList, SelectedRow(), prompt);
  Show_Data();
}

void TFEtherCATMaster::Btn_Move_UpClick() {
  Commit_Grids();
  // A returned row of 0 means no move; any other value is the slave's new row, selected after the
  // refill.
  if (const int row = EtherCAT_Slave_Move_Up(DevList, SelectedRow())) {
    Show_Devices();
    SelectRow(row);
    Show_ProcessData();
    Show_CoE();
    Show_Button();
  }
}

void TFEtherCATMaster::Btn_Move_DownClick() {
  Commit_Grids();
  if (const int row = EtherCAT_Slave_Move_Down(DevList, SelectedRow())) {
    Show_Devices();
    SelectRow(row);
    Show_ProcessData();
    Show_CoE();
    Show_Button();
  }
}

void TFEtherCATMaster::Slots_Config() {
  Commit_Grids();
  const int row = SelectedRow();
  // A message from Slots_Config_Check stops here. Past this point, row - 1 is used as an index
  // into DevList.
  if (TEtherCATMessage m = Slots_Config_Check(DevList, row)) {
    ShowMessage(ctx_, m);
    return;
  }
  if (!FSlots) return;
  TESI_File& slave = DevList[static_cast<size_t>(row - 1)];
  // ESIFile points into DevList only while the dialog runs and is cleared right after it.
  FSlots->ESIFile = &slave;
  const bool ok = ctx_.services.modal->Run(*FSlots) == QDialog::Accepted;
  FSlots->ESIFile = nullptr;
  if (!ok) return;
  // The lower grids are redrawn only when Slots_Config_Apply reports a change.
  if (Slots_Config_Apply(slave, FSlots->CS_List())) {
    Show_ProcessData();
    Show_CoE();
  }
}

void TFEtherCATMaster::PDO_Mapping_Config() {
  Commit_Grids();
  TESI_File* slave = SelectedSlave();
  if (!slave) {
    // Message 5423, as a warning, when no slave is selected.
    ShowMessage(ctx_, TEtherCATMessage::Of(5423, TEtherCATMessage::Warning));
    return;
  }
  if (!FPDO_Mapping) return;
  // PDO_Mapping_Begin is paired with PDO_Mapping_Cancel on a cancel, or with PDO_Mapping_Commit on
  // acceptance. Device is set only while the dialog runs.
  PDO_Mapping_Begin(*slave);
  FPDO_Mapping->Device = slave;
  const bool ok = ctx_.services.modal->Run(*FPDO_Mapping) == QDialog::Accepted;
  FPDO_Mapping->Device = nullptr;
  if (!ok) {
    PDO_Mapping_Cancel(*slave);
    return;
  }
  // The process data is redrawn only when PDO_Mapping_Commit reports a change.
  if (PDO_Mapping_Commit(*slave)) Show_ProcessData();
}

void TFEtherCATMaster::Btn_OKClick() {
  const std::filesystem::path folder = ProjectFolder();
  if (folder.empty()) {
    ctx_.services.boxes->Error(Msg(ctx_, 18));
    return;
  }
  Commit_Grids();
  // The check runs before the save, so a rule message keeps the window open with nothing written.
  if (TEtherCATMessage m = Check_Configuration(DevList)) {
    ShowMessage(ctx_, m);
    return;
  }
  if (auto err = Save_Configuration(DevList, folder)) {
    ctx_.services.boxes->Error(Q(*err));
    return;
  }
  // The dialog closes only after a successful save.
  accept();
}

}  // namespace rez
