#pragma once
// Small pieces the five EtherCAT windows share: painting suspended while a grid is filled,
// a caption on the corner above the row numbers, grids whose column 0 is a data column, the
// header hints kept in a list per grid (GridHint), showing a message the editing rules
// handed back, and committing an open cell editor.
#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/ethercat/EtherCAT_Message.h"
#include "gui/kit/AppContext.h"
#include "gui/kit/Grid.h"
#include "gui/kit/GridParts.h"

class QLabel;
class QTableView;

namespace rez {

// Painting and signals of a grid off while many cells change at once; one repaint afterwards.
class TSuspendedGrid {
 public:
  explicit TSuspendedGrid(TGrid* grid);
  ~TSuspendedGrid();
  TSuspendedGrid(const TSuspendedGrid&) = delete;
  TSuspendedGrid& operator=(const TSuspendedGrid&) = delete;

 private:
  TGrid* grid_;
  bool updates_;
  bool signals_;
};

// Shows `caption` on the corner button above the row numbers, drawn as a header section.

// A read-only grid with whole rows selected and no row-number column: the window's column c
// is the grid's column c + 1 (TGrid keeps column 0 for row numbers).
void MakeListGrid(TGrid* grid, int columns);

// How FillGrid makes the cells of a column.
struct TFillColumns {
  std::vector<int> checkBoxes;  // "Y"/"N" check-box columns (also set with TGrid::SetColumnCheckBox)
  std::vector<int> readOnly;    // columns the engineer cannot change
  bool allReadOnly = false;
};

inline const TFillColumns kListCells{{}, {}, true};  // a grid the engineer only selects in

// Fills `grid` in one pass: `rows` data rows of `columns` columns; cell(r, c) gives the text
// of data row r (from 0) and grid column c (from 1). Every cell is made complete before it
// enters the table and the table tells its view once, at the end, so tens of thousands of
// rows fill in a fraction of a second. With `atLeastOneRow`, an empty list leaves one empty
// data row (check boxes "N"), as the windows show an empty table.
void FillGridCells(TGrid* grid, int columns, int rows, const std::function<QString(int, int)>& cell,
                   const TFillColumns& kinds, bool atLeastOneRow);
template <class CellFn>
void FillGrid(TGrid* grid, int columns, int rows, CellFn cell, const TFillColumns& kinds = {},
              bool atLeastOneRow = true) {
  FillGridCells(grid, columns, rows, std::function<QString(int, int)>(cell), kinds, atLeastOneRow);
}

// Marks the cells of the given grid columns read-only in every data row.
void SetColumnsReadOnly(TGrid* grid, std::initializer_list<int> columns);

// Column headers from a hint list: header c (from 1) gets caption captions[c - 1] and the
// hint hints[c - 1] (none when the list is shorter).
void SetHeaders(TGrid* grid, const QStringList& captions, const QStringList& hints);

// The hint of a cell: for a header cell (row 0) of column c >= 1, entry c - 1 of the hint
// list; every other cell has none.
QString GridHint(const QStringList& hints, int col, int row);

// Shows a message of the editing rules: message table text with its numbers, or its fixed
// text, in an error or a warning box. Nothing when `m` holds no message.
void ShowMessage(TAppContext& ctx, const TEtherCATMessage& m);
QString MessageText(const TAppContext& ctx, const TEtherCATMessage& m);

// Writes an open cell editor's text into its cell and closes it (the engineer's last edit).
void CommitOpenEditor(TGrid* grid);

inline QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace rez
