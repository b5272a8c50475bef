#pragma once
// Additions a table window attaches to its TGrid where it needs them: check boxes drawn and hit
// in the middle of their cell, a drop-down choice reported the moment it is made (the
// combo-change event of the table), and a caption on the corner above the row numbers.
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

class QAbstractButton;
class QTableView;

namespace rez {

// Check-box cells with the box centred. A read-only cell (no ItemIsUserCheckable) ignores
// clicks and Space; otherwise a click on the box or Space toggles it.
class TCenteredCheckDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 private:
  QRect CheckRect(const QStyleOptionViewItem& option) const;
};

// Wraps the view's own delegate for one column. Whenever the user picks an entry in that
// column's drop-down editor (the same entry again included), the choice is written into the
// cell at once and comboChanged(col, row) follows, in the table's indices (row 0 and column 0
// are the header row and the row-number column). Everything else is left to the wrapped one.
class TComboChangeDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  TComboChangeDelegate(QAbstractItemDelegate* base, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

 signals:
  void comboChanged(int col, int row);

 private:
  QAbstractItemDelegate* base_;
};

// Shows `caption` on the corner button of the table (above the row numbers), drawn as a
// header section. Returns false when the table has no corner button.
bool SetCornerCaption(QTableView* table, const QString& caption);
QString CornerCaption(const QTableView* table);

}  // namespace rez
