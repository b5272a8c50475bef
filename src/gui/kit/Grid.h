#pragma once
// The table of the configurator's windows: a QTableWidget that also is the core TRowGrid, so
// the row operations of core/common/RowOps.h work on it directly.
//
// Indices are those of the system's tables: row 0 is the header row (the horizontal header)
// and column 0 the row-number column (the vertical header, numbered 1..n); data cells are
// columns 1..ColCount()-1, rows 1..RowCount()-1.
//
//   TGrid* g = new TGrid(parent);
//   g->SetSize(6, 100);                          // 6 data columns, 100 data rows
//   g->SetHeader(1, Msg(ctx, 4501), Msg(ctx, 4520));   // caption and hint
//   g->SetColumnCheckBox(1, true);               // column 1: check boxes ("Y"/"N")
//   g->SetColumnList(2, {"BOOL", "BYTE"});       // drop-down offering only these entries
//   g->SetColumnColor(3, QColor(0xE0,0xE0,0xE0)); g->SetColumnAlignment(3, Qt::AlignRight);
//   g->SetValue(2, 5, "BYTE");  g->Value(1, 5) == "Y";  g->SetReadOnly(4, 5, true);
//   Delete_Row(g->currentRow() + 1, *g, true);  // any RowOps operation
//   g->SetOptions(&ctx.settings);                // Enter-jump and header double-click auto-size
#include <QColor>
#include <QStringList>
#include <QTableWidget>
#include <map>

#include "core/app/Settings.h"
#include "core/common/RowOps.h"

namespace rez {

class TGrid : public QTableWidget, public TRowGrid {
 public:
  explicit TGrid(QWidget* parent = nullptr);

  // Data columns and rows (header row and row-number column not counted). Existing cells keep
  // their values; new cells follow their column's settings.
  void SetSize(int dataColumns, int dataRows);
  void SetHeader(int col, const QString& caption, const QString& hint = QString());
  QString Header(int col) const;
  QString HeaderHint(int col) const;

  void SetColumnCheckBox(int col, bool checkBox);
  void SetColumnColor(int col, const QColor& color);
  void SetColumnAlignment(int col, Qt::Alignment alignment);
  // Free-text editor (the default); maxLength 0 means no limit.
  void SetColumnText(int col, int maxLength = 0);
  // Drop-down editor that offers only `entries`.
  void SetColumnList(int col, const QStringList& entries);
  QStringList ColumnList(int col) const;

  // A cell's value as the files store it: text, or "Y"/"N" for a check-box cell.
  QString Value(int col, int row) const;
  void SetValue(int col, int row, const QString& value);

  // Consulted by the Enter-jump and auto-size behaviours (the two table options).
  void SetOptions(const TSettings* settings) { options_ = settings; }
  void AutoSizeColumn(int col);
  // True while a cell editor is open.
  bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
  // Writes an open cell editor's value into its cell and closes it (call before reading the
  // grid on OK, so the value being typed is not lost).
  void CommitEdit();
  // The grid-index cell that is current (0, 0 when none).
  int CurrentCol() const { return currentColumn() + 1; }
  int CurrentRow() const { return currentRow() + 1; }

  // TRowGrid
  int ColCount() const override { return columnCount() + 1; }
  int RowCount() const override { return rowCount() + 1; }
  bool IsCheckBox(int col, int row) const override;
  bool Checked(int col, int row) const override;
  void SetChecked(int col, int row, bool checked) override;
  std::string Text(int col, int row) const override;
  void SetText(int col, int row, const std::string& text) override;
  bool ReadOnly(int col, int row) const override;
  void SetReadOnly(int col, int row, bool readOnly) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  struct Column {
    bool checkBox = false;
    QColor color;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStringList list;
    int maxLength = 0;
  };
  QTableWidgetItem* Item(int col, int row) const;  // grid indices; creates nothing
  QTableWidgetItem* EnsureItem(int col, int row);
  void StyleItem(QTableWidgetItem* item, int col);
  void RestyleColumn(int col);
  Column& Col(int col) { return columns_[col]; }

  std::map<int, Column> columns_;
  const TSettings* options_ = nullptr;
};

}  // namespace rez
