/*
 * TGrid is a QTableWidget addressed by 1-based (column, row) pairs, which map to Qt's item(row -
 * 1, col - 1). Per-column settings live in columns_, and StyleItem stamps them onto each item both
 * when the item is created and when a setting changes. The delegate reads the list and the length
 * back from item data roles to choose its editor, and Enter is routed through Jump_Next_Field.
 */
#include "gui/kit/Grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include "gui/kit/Window.h"

namespace rez {
namespace {

// Custom roles carry the column's list and maximum length on every item, because the delegate sees
// only the model index.
constexpr int kListRole = Qt::UserRole + 1;
constexpr int kMaxLenRole = Qt::UserRole + 2;

// Editors per column: a drop-down list that offers only its entries, or free text.
class TGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt,
                        const QModelIndex& idx) const override {
    const QStringList list = idx.data(kListRole).toStringList();
    // A non-empty list gives a fixed combo box, so only the listed entries can be chosen.
    if (!list.isEmpty()) {
      auto* cb = new QComboBox(parent);
      cb->setEditable(false);
      cb->addItems(list);
      return cb;
    }
    QWidget* w = QStyledItemDelegate::createEditor(parent, opt, idx);
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
      const int max = idx.data(kMaxLenRole).toInt();
      // A maximum of 0 means no limit.
      if (max > 0) le->setMaxLength(max);
    }
    return w;
  }
  void setEditorData(QWidget* editor, const QModelIndex& idx) const override {
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
      // Text that is not in the list makes findText return -1, which leaves the combo box without
      // a selection.
      cb->setCurrentIndex(cb->findText(idx.data(Qt::EditRole).toString()));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, idx);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& idx) const override {
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
      // With nothing selected, the cell keeps its old value.
      if (cb->currentIndex() >= 0) model->setData(idx, cb->currentText(), Qt::EditRole);
      return;
    }
    QStyledItemDelegate::setModelData(editor, model, idx);
  }
};

}  // namespace

TGrid::TGrid(QWidget* parent) : QTableWidget(parent) {
  setFont(WindowFont());
  setItemDelegate(new TGridDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  verticalHeader()->setDefaultSectionSize(20);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setHighlightSections(false);
  connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int section) {
    // section + 1 turns Qt's 0-based section into the grid's column number; with no options, the
    // first argument is false.
    if (Auto_Size_Wanted(options_ && options_->doubleClickAutoSize, 0, section + 1))
      AutoSizeColumn(section + 1);
  });
}

void TGrid::SetSize(int dataColumns, int dataRows) {
  const int oldRows = rowCount(), oldCols = columnCount();
  setColumnCount(dataColumns);
  setRowCount(dataRows);
  // Only new rows and columns, or missing cells, get fresh items, so existing cells keep their
  // text, flags and style. For example, growing from 2 columns by 3 rows to 4 by 3 creates items
  // only in columns 3 and 4.
  for (int r = 1; r <= dataRows; ++r)
    for (int c = 1; c <= dataColumns; ++c)
      if (r > oldRows || c > oldCols || !Item(c, r)) EnsureItem(c, r);
}

void TGrid::SetHeader(int col, const QString& caption, const QString& hint) {
  auto* h = horizontalHeaderItem(col - 1);
  if (!h) {
    h = new QTableWidgetItem;
    setHorizontalHeaderItem(col - 1, h);
  }
  h->setText(caption);
  h->setToolTip(hint);
}

QString TGrid::Header(int col) const {
  auto* h = horizontalHeaderItem(col - 1);
  return h ? h->text() : QString();
}

QString TGrid::HeaderHint(int col) const {
  auto* h = horizontalHeaderItem(col - 1);
  return h ? h->toolTip() : QString();
}

QTableWidgetItem* TGrid::Item(int col, int row) const { return item(row - 1, col - 1); }

QTableWidgetItem* TGrid::EnsureItem(int col, int row) {
  QTableWidgetItem* it = Item(col, row);
  if (!it) {
    it = new QTableWidgetItem;
    // A new item starts editable; StyleItem then turns it into a check-box cell or a text cell for
    // its column.
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    setItem(row - 1, col - 1, it);
    StyleItem(it, col);
  }
  return it;
}

void TGrid::StyleItem(QTableWidgetItem* it, int col) {
  // operator[] creates default settings for a column that has none.
  const Column& c = columns_[col];
  // The read-only state is taken from the flags before they are rebuilt, so restyling never makes
  // a locked cell editable, or an editable cell locked.
  const bool readOnly = !(it->flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
  Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (c.checkBox) {
    if (!it->data(Qt::CheckStateRole).isValid()) it->setCheckState(Qt::Unchecked);
    // Check-box cells show no text; their value is the check state.
    it->setText(QString());
    if (!readOnly) f |= Qt::ItemIsUserCheckable;
  } else {
    // Leaving check-box mode drops the check state, so no box is drawn.
    if (it->data(Qt::CheckStateRole).isValid()) it->setData(Qt::CheckStateRole, QVariant());
    if (!readOnly) f |= Qt::ItemIsEditable;
  }
  it->setFlags(f);
  it->setBackground(c.color.isValid() ? QBrush(c.color) : QBrush());
  it->setTextAlignment(c.alignment);
  it->setData(kListRole, c.list);
  it->setData(kMaxLenRole, c.maxLength);
}

void TGrid::RestyleColumn(int col) {
  for (int r = 1; r < RowCount(); ++r)
    if (auto* it = Item(col, r)) StyleItem(it, col);
}

void TGrid::SetColumnCheckBox(int col, bool checkBox) {
  Col(col).checkBox = checkBox;
  RestyleColumn(col);
}
void TGrid::SetColumnColor(int col, const QColor& color) {
  Col(col).color = color;
  RestyleColumn(col);
}
void TGrid::SetColumnAlignment(int col, Qt::Alignment alignment) {
  Col(col).alignment = alignment;
  RestyleColumn(col);
}
void TGrid::SetColumnText(int col, int maxLength) {
  // Clearing the list turns the column back into free text.
  Col(col).list.clear();
  Col(col).maxLength = maxLength;
  RestyleColumn(col);
}
void TGrid::SetColumnList(int col, const QStringList& entries) {
  Col(col).list = entries;
  RestyleColumn(col);
}
QStringList TGrid::ColumnList(int col) const {
  auto it = columns_.find(col);
  return it == columns_.end() ? QStringList() : it->second.list;
}

QString TGrid::Value(int col, int row) const {
  // Check-box cells read as "Y" or "N", mirroring SetValue, where only exactly "Y" checks the box.
  if (IsCheckBox(col, row)) return Checked(col, row) ? QStringLiteral("Y") : QStringLiteral("N");
  auto* it = Item(col, row);
  return it ? it->text() : QString();
}

void TGrid::SetValue(int col, int row, const QString& value) {
  if (IsCheckBox(col, row))
    SetChecked(col, row, value == QLatin1String("Y"));
  else
    EnsureItem(col, row)->setText(value);
}

void TGrid::CommitEdit() {
  if (!IsEditing()) return;
  // The open editor is found as the index widget or, failing that, the focused widget; committing
  // it before closing writes its text into the cell.
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) editor = focusWidget();
  if (editor) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void TGrid::AutoSizeColumn(int col) { resizeColumnToContents(col - 1); }

bool TGrid::IsCheckBox(int col, int row) const {
  auto it = columns_.find(col);
  // A cell counts as a check box only when its column is marked and its item exists.
  return it != columns_.end() && it->second.checkBox && Item(col, row);
}

bool TGrid::Checked(int col, int row) const {
  auto* it = Item(col, row);
  return it && it->checkState() == Qt::Checked;
}

void TGrid::SetChecked(int col, int row, bool checked) {
  // Only check-box cells carry a check state; a text cell is left alone.
  if (IsCheckBox(col, row)) Item(col, row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

std::string TGrid::Text(int col, int row) const {
  auto* it = Item(col, row);
  return it ? it->text().toStdString() : std::string();
}

void TGrid::SetText(int col, int row, const std::string& text) {
  EnsureItem(col, row)->setText(QString::fromStdString(text));
}

bool TGrid::ReadOnly(int col, int row) const {
  auto* it = Item(col, row);
  // A missing item counts as read-only.
  return !it || !(it->flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
}

void TGrid::SetReadOnly(int col, int row, bool readOnly) {
  QTableWidgetItem* it = EnsureItem(col, row);
  Qt::ItemFlags f = it->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
  // Making a cell writable restores the flag that fits its kind: checkable for check boxes,
  // editable for text.
  if (!readOnly) f |= IsCheckBox(col, row) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
  it->setFlags(f);
}

void TGrid::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    int key = kKeyEnter, col = CurrentCol(), row = CurrentRow();
    // When Jump_Next_Field takes the key, the cell it returns becomes current if it is a real
    // cell, and the key is consumed; otherwise the table handles Enter itself.
    if (Jump_Next_Field(options_ && options_->enableJumpFieldTables, key, col, row, ColCount(), RowCount())) {
      if (col >= 1 && row >= 1) setCurrentCell(row - 1, col - 1);
      e->accept();
      return;
    }
  }
  QTableWidget::keyPressEvent(e);
}

}  // namespace rez
