/*
 * Grid helpers shared by the EtherCAT windows. TSuspendedGrid saves a grid's update and signal
 * state and restores it around bulk changes. FillGridCells runs under it, rewrites cells in place
 * and tells the view once at the end. The remaining functions set headers, look up header hints,
 * turn a TEtherCATMessage into text or a box, and force an open cell editor to commit.
 */
#include "gui/ethercat/EcGridParts.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTableView>
#include <algorithm>

namespace rez {

// The state before the suspension is kept, so a nested suspension that finds updates already off
// leaves them off when it ends.
TSuspendedGrid::TSuspendedGrid(TGrid* grid)
    : grid_(grid), updates_(grid->updatesEnabled()), signals_(grid->signalsBlocked()) {
  grid_->setUpdatesEnabled(false);
  grid_->blockSignals(true);
}

TSuspendedGrid::~TSuspendedGrid() {
  grid_->blockSignals(signals_);
  grid_->setUpdatesEnabled(updates_);
  // Repaints only when updates were on before; an outer suspension still in force does its own
  // repaint.
  if (updates_) grid_->viewport()->update();
}

void MakeListGrid(TGrid* grid, int columns) {
  grid->verticalHeader()->hide();
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->SetSize(columns, 1);
}

void FillGridCells(TGrid* grid, int columns, int rows, const std::function<QString(int, int)>& cell,
                   const TFillColumns& kinds, bool atLeastOneRow) {
  TSuspendedGrid pause(grid);
  // With rows 0 and atLeastOneRow, one empty row is shown; with rows 0 and no atLeastOneRow, none.
  const int shown = rows == 0 && atLeastOneRow ? 1 : rows;
  if (grid->indexWidget(grid->currentIndex())) grid->reset();  // an open editor belongs to the old rows
  // Only a change in the column count clears all rows. Otherwise the existing items are reused
  // below.
  if (grid->columnCount() != columns) {
    grid->setRowCount(0);
    grid->setColumnCount(columns);
  }
  // Cells of rows that stay are rewritten in place: freeing and making tens of thousands of
  // cells again costs more than the rewrite.
  grid->setRowCount(shown);
  auto has = [](const std::vector<int>& v, int c) { return std::find(v.begin(), v.end(), c) != v.end(); };
  // Indexed by grid column from 1, so element 0 stays unused.
  std::vector<char> check(static_cast<size_t>(columns) + 1), locked(static_cast<size_t>(columns) + 1);
  for (int c = 1; c <= columns; ++c) {
    check[static_cast<size_t>(c)] = has(kinds.checkBoxes, c);
    // With rows == 0, the single placeholder row is locked, so nothing can be typed or checked
    // into it.
    locked[static_cast<size_t>(c)] = kinds.allReadOnly || has(kinds.readOnly, c) || rows == 0;
  }
  // The view was told about the rows above; the cells change silently and it repaints once.
  QAbstractItemModel* model = grid->model();
  const bool quiet = model->blockSignals(true);
  for (int r = 0; r < shown; ++r)
    for (int c = 1; c <= columns; ++c) {
      QTableWidgetItem* it = grid->item(r, c - 1);
      const bool fresh = !it;
      if (fresh) it = new QTableWidgetItem;
      Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
      // Rows past the data, such as the placeholder, get an empty value, which leaves a check box
      // unchecked.
      const QString v = r < rows ? cell(r, c) : QString();
      if (check[static_cast<size_t>(c)]) {
        it->setCheckState(v == QLatin1String("Y") ? Qt::Checked : Qt::Unchecked);
        // A reused item may still hold text from a fill in which this column was a text column.
        if (!fresh) it->setText(QString());
        it->setTextAlignment(Qt::AlignCenter);
        if (!locked[static_cast<size_t>(c)]) f |= Qt::ItemIsUserCheckable;
      } else {
        // Clearing the check-state role removes a check box left from an earlier fill.
        if (!fresh && it->data(Qt::CheckStateRole).isValid()) it->setData(Qt::CheckStateRole, QVariant());
        it->setText(v);
        it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (!locked[static_cast<size_t>(c)]) f |= Qt::ItemIsEditable;
      }
      it->setFlags(f);
      // A new item enters the table only once its text and flags are complete.
      if (fresh) grid->setItem(r, c - 1, it);
    }
  model->blockSignals(quiet);
  // One dataChanged over the whole filled block stands in for all the per-cell signals suppressed
  // above.
  if (shown > 0) emit model->dataChanged(model->index(0, 0), model->index(shown - 1, columns - 1));
}

void SetColumnsReadOnly(TGrid* grid, std::initializer_list<int> columns) {
  TSuspendedGrid pause(grid);
  // Row 0 is the header row, so the data rows start at 1.
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c : columns) grid->SetReadOnly(c, r, true);
}

void SetHeaders(TGrid* grid, const QStringList& captions, const QStringList& hints) {
  for (int c = 1; c <= captions.size(); ++c)
    grid->SetHeader(c, captions[c - 1], c - 1 < hints.size() ? hints[c - 1] : QString());
}

QString GridHint(const QStringList& hints, int col, int row) {
  // Only header cells have hints. col counts from 1 into the list, so col 1 reads hints[0].
  if (row != 0 || col < 1 || col - 1 >= hints.size()) return {};
  return hints[col - 1];
}

QString MessageText(const TAppContext& ctx, const TEtherCATMessage& m) {
  // Number 0 marks a fixed text instead of a table message.
  if (m.Number == 0) return Q(m.FixedText);
  switch (m.ArgCount) {
    case 0:
      return Msg(ctx, m.Number);
    case 1:
      return MsgF(ctx, m.Number, {m.Args[0]});
    case 2:
      return MsgF(ctx, m.Number, {m.Args[0], m.Args[1]});
    // Three or more arguments: only the first three are passed on.
    default:
      return MsgF(ctx, m.Number, {m.Args[0], m.Args[1], m.Args[2]});
  }
}

void ShowMessage(TAppContext& ctx, const TEtherCATMessage& m) {
  if (!m) return;
  const QString text = MessageText(ctx, m);
  // Any box kind other than Warning is shown as an error.
  if (m.Box == TEtherCATMessage::Warning)
    ctx.services.boxes->Warning(text);
  else
    ctx.services.boxes->Error(text);
}

void CommitOpenEditor(TGrid* grid) {
  if (!grid->indexWidget(grid->currentIndex())) return;  // no editor open
  // Leaving the current cell makes the view write the editor's text into it and close it.
  const QSignalBlocker quiet(grid);  // the selection only passes by
  const QModelIndex cur = grid->currentIndex();
  // Clearing the current index and then restoring it makes the view leave the cell and return to
  // it. The blocked signals keep currentCellChanged handlers from reacting to that.
  grid->setCurrentIndex(QModelIndex());
  grid->setCurrentIndex(cur);
}

}  // namespace rez
