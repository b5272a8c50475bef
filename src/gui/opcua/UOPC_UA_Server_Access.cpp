#include "gui/opcua/UOPC_UA_Server_Access.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QTimer>
#include <utility>

#include "core/app/Project.h"
#include "core/common/XmlFile.h"
#include "core/opcua/OPC_UA_Table.h"
#include "gui/kit/GridParts.h"

namespace rez {
namespace {

// Painting off while many cells change at once; a single repaint afterwards.
class TSuspendedUpdates {
 public:
  explicit TSuspendedUpdates(QAbstractScrollArea* table) : table_(table), was_(table->updatesEnabled()) {
    table_->setUpdatesEnabled(false);
  }
  ~TSuspendedUpdates() {
    table_->setUpdatesEnabled(was_);
    if (was_) table_->viewport()->update();
  }
  TSuspendedUpdates(const TSuspendedUpdates&) = delete;
  TSuspendedUpdates& operator=(const TSuspendedUpdates&) = delete;

 private:
  QAbstractScrollArea* table_;
  bool was_;
};

QStringList ToQStringList(const std::vector<std::string>& v) {
  QStringList l;
  for (const std::string& s : v) l << QString::fromStdString(s);
  return l;
}

QPushButton* RowButton(const char* name) {
  auto* b = new QPushButton;
  b->setObjectName(QString::fromLatin1(name));
  b->setMinimumWidth(90);
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

TFOPC_UA_Server_Access::TFOPC_UA_Server_Access(TAppContext& ctx, QWidget* parent)
    : TFileEditorDialog(ctx, parent, QSize(kClientWidth, kClientHeight)) {
  auto* lay = new QVBoxLayout(Body());
  lay->setContentsMargins(8, 0, 8, 2);
  ASG = new TGrid(Body());
  ASG->setObjectName(QStringLiteral("ASG"));
  lay->addWidget(ASG);

  // The bar reads OK, Cancel, Delete Row, Insert Row, Copy Row, Paste Row from the left: the
  // kit's OK and Cancel leave their right-hand place and lead the row buttons.
  for (QPushButton* b : {Btn_OK, Btn_Cancel}) {
    b->parentWidget()->layout()->removeWidget(b);
    AddToButtonBar(b);
  }
  Btn_DelRow = RowButton("Btn_DelRow");
  Btn_InsRow = RowButton("Btn_InsRow");
  Btn_CopyRow = RowButton("Btn_CopyRow");
  Btn_PasteRow = RowButton("Btn_PasteRow");
  for (QPushButton* b : {Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow}) AddToButtonBar(b);

  SetOkHandler([this] { Btn_OKClick(); });
  Connect(Btn_DelRow, [this] { Btn_DelRowClick(); });
  Connect(Btn_InsRow, [this] { Btn_InsRowClick(); });
  Connect(Btn_CopyRow, [this] { Btn_CopyRowClick(); });
  Connect(Btn_PasteRow, [this] { Btn_PasteRowClick(); });

  Init_Table();
  Set_Lang();
}

void TFOPC_UA_Server_Access::Init_Table() {
  const auto& columns = OpcUaColumns();
  ASG->SetSize(kOpcUaColumns - 1, kOpcUaDataRows);
  // No SetOptions: this table takes neither the Enter jump nor the header double-click auto-size.
  ASG->verticalHeader()->setFixedWidth(columns[Col_N].width);
  ASG->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  auto* checks = new TCenteredCheckDelegate(ASG);
  for (int c = 1; c < kOpcUaColumns; ++c) {
    const TOpcUaColumn& col = columns[c];
    ASG->setColumnWidth(c - 1, col.width);
    if (col.background != kNoBackground) ASG->SetColumnColor(c, QColor(QRgb(col.background)));
    switch (col.editor) {
      case TOpcUaEditor::CheckBox:
        ASG->SetColumnCheckBox(c, true);
        ASG->SetColumnAlignment(c, Qt::AlignCenter);
        ASG->setItemDelegateForColumn(c - 1, checks);
        break;
      case TOpcUaEditor::List:
        ASG->SetColumnList(c, ToQStringList(OpcUaColumnList(c)));
        break;
      default:  // free text; the Length cell is locked per row by the Type rule
        ASG->SetColumnText(c);
        break;
    }
  }
  // Every list column reports its choice at once; only the Type acts on it.
  for (int c = 1; c < kOpcUaColumns; ++c) {
    if (columns[c].editor != TOpcUaEditor::List) continue;
    auto* d = new TComboChangeDelegate(ASG->itemDelegate(), ASG);
    ASG->setItemDelegateForColumn(c - 1, d);
    connect(d, &TComboChangeDelegate::comboChanged, this,
            [this](int col, int row) { Guard(&ctx_, [&] { ASGComboChange(col, row); }); });
  }
  {
    TSuspendedUpdates pause(ASG);
    Reset_Table(*ASG);
  }
  ASG->setCurrentCell(0, 0);
}

void TFOPC_UA_Server_Access::Set_Lang() {
  setWindowTitle(Msg(ctx_, 4500));
  SetHeading(Msg(ctx_, 4501));
  Btn_OK->setText(Msg(ctx_, 4502));
  Btn_Cancel->setText(Msg(ctx_, 4503));
  Btn_DelRow->setText(Msg(ctx_, 4504));
  Btn_InsRow->setText(Msg(ctx_, 4505));
  Btn_CopyRow->setText(Msg(ctx_, 4506));
  Btn_PasteRow->setText(Msg(ctx_, 4507));
  Btn_DelRow->setToolTip(Msg(ctx_, 4510));
  Btn_InsRow->setToolTip(Msg(ctx_, 4511));
  Btn_CopyRow->setToolTip(Msg(ctx_, 4512));
  Btn_PasteRow->setToolTip(Msg(ctx_, 4513));
  const auto& columns = OpcUaColumns();
  SetCornerCaption(ASG, Msg(ctx_, columns[Col_N].headerMessage));
  for (int c = 1; c < kOpcUaColumns; ++c) ASG->SetHeader(c, Msg(ctx_, columns[c].headerMessage));
}

std::filesystem::path TFOPC_UA_Server_Access::FileName() const {
  if (!ctx_.project.IsOpen()) return {};
  return ctx_.project.File(kOPCUAServerFile);
}

void TFOPC_UA_Server_Access::Fill(const TOPC_UA_Table& table) {
  TSuspendedUpdates pause(ASG);
  // CopyTo sets every data cell, read-only flags included, so the blank read-only row an
  // earlier Delete Row left is cleared as well.
  Reset_Table(*ASG);
  table.CopyTo(*ASG);
}

bool TFOPC_UA_Server_Access::Reload() {
  pendingWarning_.clear();
  Do_Copy = false;
  if (ASG->indexWidget(ASG->currentIndex())) {
    // An editor left open from the last show would write its stale text over the reloaded cell.
    const int row = ASG->currentRow(), col = ASG->currentColumn();
    ASG->reset();
    ASG->setCurrentCell(row, col);
  }
  TOPC_UA_Table staged;
  const std::filesystem::path path = FileName();
  if (!path.empty()) {
    TOPC_UA_Load info = Load_OPC_UA_Server(path, staged);
    if (info.result.status == XmlLoadResult::Unreadable) {
      const std::string question = UnreadableFileQuestion(info.result.description, path);
      if (!ctx_.services.boxes->YesNo(QString::fromStdString(question))) return false;
      if (auto err = SetUnreadableFileAside(path)) {
        // Not set aside, it would be replaced by the next OK: keep the window closed.
        ctx_.services.boxes->Error(QString::fromStdString(*err));
        return false;
      }
      Reset_Table(staged);
    } else if (info.rowsNotLoaded > 0) {
      pendingWarning_ = RowsNotLoadedWarning(info.rowsNotLoaded, path);
    }
  }
  Fill(staged);
  return true;
}

void TFOPC_UA_Server_Access::ASGComboChange(int col, int row) {
  if (col == Col_Type) VarSetLength(*ASG, row);
}

void TFOPC_UA_Server_Access::Btn_OKClick() {
  const std::filesystem::path path = FileName();
  if (path.empty()) {
    ctx_.services.boxes->Error(Msg(ctx_, 18));
    return;
  }
  if (auto failure = Controllo_dati(*ASG)) {
    ctx_.services.boxes->Error(MsgF(ctx_, failure->message, {failure->row, failure->limit}));
    return;
  }
  if (auto err = Save_OPC_UA_Server(*ASG, path)) {
    ctx_.services.boxes->Error(QString::fromStdString(*err));
    return;
  }
  accept();
}

void TFOPC_UA_Server_Access::Btn_DelRowClick() {
  const int row = ASG->CurrentRow();
  if (row < 1) return;
  if (!ctx_.services.boxes->YesNo(MsgF(ctx_, kMsgConfirmDeleteRow, {row}))) return;
  TSuspendedUpdates pause(ASG);
  Delete_Row(row, *ASG, true);
}

void TFOPC_UA_Server_Access::Btn_InsRowClick() {
  const int row = ASG->CurrentRow();
  if (row < 1) return;
  TSuspendedUpdates pause(ASG);
  Insert_Row(row, *ASG, true);
}

void TFOPC_UA_Server_Access::Btn_CopyRowClick() {
  const int row = ASG->CurrentRow();
  if (row < 1) return;
  Copy_Row(*ASG, row, ctx_.clipboard);
  Do_Copy = true;
}

void TFOPC_UA_Server_Access::Btn_PasteRowClick() {
  const int row = ASG->CurrentRow();
  if (row < 1) return;
  TContextRowPrompt prompt(ctx_);
  Paste_Row_OPC_UA(*ASG, row, Do_Copy, ctx_.clipboard, prompt);
}

}  // namespace rez
