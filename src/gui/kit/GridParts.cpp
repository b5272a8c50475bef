/*
 * Implements the three table additions declared alongside. The first is a delegate that paints
 * check boxes centred in their cell and toggles them. The second is a wrapper delegate that
 * forwards every call to the view's own delegate but reports a drop-down pick the moment it is
 * made. The third is a corner caption drawn by an event filter on the table's corner button. The
 * check delegate's painting and hit test share CheckRect, so the box is clicked exactly where it
 * is drawn. The caption is kept as a dynamic property on the corner button, which also records
 * that the painting filter is already installed.
 */
#include "gui/kit/GridParts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTableView>

namespace rez {

// ---- TCenteredCheckDelegate ----

QRect TCenteredCheckDelegate::CheckRect(const QStyleOptionViewItem& option) const {
  // Uses the widget's style when the option carries a widget and the application style otherwise,
  // matching the style paint draws with.
  const QWidget* w = option.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  QStyleOptionViewItem probe(option);
  // The check feature is forced on so the indicator is measured as for a check-box item, even when
  // the option passed in lacks it.
  probe.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QSize size = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &probe, w).size();
  // Centres the indicator's size in the cell: a 13x13 box in a 60x20 cell starts 23 px in and 3 px
  // down.
  return QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
}

void TCenteredCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QStyleOptionViewItem opt(option);
  // initStyleOption fills the check state, features and text from the model for this index.
  initStyleOption(&opt, index);
  const QWidget* w = opt.widget;
  QStyle* style = w ? w->style() : QApplication::style();
  const bool hasCheck = opt.features & QStyleOptionViewItem::HasCheckIndicator;
  // The check state is kept before the feature flag is cleared below, because the box is drawn
  // separately afterwards.
  const Qt::CheckState state = opt.checkState;
  // Background, selection and focus as any cell, without the style's own (left-hand) box.
  opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
  // With the text cleared, this delegate draws no cell text, only background, selection, focus and
  // the box.
  opt.text.clear();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
  if (!hasCheck) return;
  QStyleOptionViewItem box(opt);
  // Computed from the untouched option, the same way editorEvent hit-tests clicks.
  box.rect = CheckRect(option);
  // Focus is taken off the box itself; the cell's focus was already drawn by the control above.
  box.state = box.state & ~QStyle::State_HasFocus;
  // Maps checked, partially checked and unchecked onto the style's on, no-change and off states.
  box.state |= state == Qt::Checked            ? QStyle::State_On
               : state == Qt::PartiallyChecked ? QStyle::State_NoChange
                                               : QStyle::State_Off;
  style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
}

bool TCenteredCheckDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                         const QStyleOptionViewItem& option, const QModelIndex& index) {
  // Returning false leaves the event to the view: read-only or disabled cells and cells without a
  // check state are never toggled here.
  const Qt::ItemFlags flags = model->flags(index);
  const QVariant value = index.data(Qt::CheckStateRole);
  if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) || !value.isValid()) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      // Only a left click inside the centred box counts; clicks elsewhere in the cell go on to
      // normal selection.
      if (me->button() != Qt::LeftButton || !CheckRect(option).contains(me->position().toPoint()))
        return false;
      // Press and double-click are swallowed so that only the release toggles, once.
      if (event->type() != QEvent::MouseButtonRelease) return true;
      break;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Space or Select toggles whatever the pointer position.
      if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
      break;
    }
    default:
      return false;
  }
  // Checked becomes unchecked and anything else, partially checked included, becomes checked;
  // setData's result tells whether the event was consumed.
  const auto state = static_cast<Qt::CheckState>(value.toInt());
  return model->setData(index, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

// ---- TComboChangeDelegate ----

TComboChangeDelegate::TComboChangeDelegate(QAbstractItemDelegate* base, QObject* parent)
    : QStyledItemDelegate(parent), base_(base) {}

QWidget* TComboChangeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
  // The editor comes from the wrapped delegate; only a combo box gets the extra connection.
  QWidget* editor = base_->createEditor(parent, option, index);
  if (auto* cb = qobject_cast<QComboBox*>(editor)) {
    // A persistent index follows row moves and turns invalid if the row is removed while the
    // editor is open, which the handler checks first.
    const QPersistentModelIndex where(index);
    // The signals are emitted from a const override, so the delegate is reached through a
    // non-const pointer.
    auto* self = const_cast<TComboChangeDelegate*>(this);
    // activated fires on every user pick, the current entry picked again included.
    connect(cb, &QComboBox::activated, self, [self, cb, where] {
      if (!where.isValid()) return;
      // The cell takes the choice now, so the handler sees it (the view calls setModelData).
      emit self->commitData(cb);
      // Model indices are zero-based from the first data cell; model column 2, row 4 is reported
      // as col 3, row 5.
      emit self->comboChanged(where.column() + 1, where.row() + 1);
    });
  }
  return editor;
}

// This and the following overrides forward unchanged to the wrapped delegate, so its editors,
// painting and sizes stay as they were.
void TComboChangeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  base_->setEditorData(editor, index);
}

void TComboChangeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                        const QModelIndex& index) const {
  base_->setModelData(editor, model, index);
}

void TComboChangeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  base_->paint(painter, option, index);
}

QSize TComboChangeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  return base_->sizeHint(option, index);
}

void TComboChangeDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const {
  base_->updateEditorGeometry(editor, option, index);
}

// ---- corner caption ----

namespace {

// Dynamic property holding the caption; its presence also marks the painting filter as installed.
constexpr const char* kCaptionProperty = "rezCornerCaption";

// Paints the corner button as a header section carrying the caption.
class TCornerPainter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only paint events are replaced; clicks and other events still reach the button.
    if (event->type() != QEvent::Paint) return false;
    auto* button = static_cast<QAbstractButton*>(watched);
    QStyleOptionHeader opt;
    // initFrom copies state, palette and direction from the button, so the section follows its
    // enabled state.
    opt.initFrom(button);
    opt.state |= QStyle::State_Raised;
    opt.rect = button->rect();
    opt.position = QStyleOptionHeader::OnlyOneSection;
    opt.text = button->property(kCaptionProperty).toString();
    opt.textAlignment = Qt::AlignCenter;
    QStylePainter painter(button);
    painter.drawControl(QStyle::CE_Header, opt);
    // Returning true keeps the button's own painting from running.
    return true;
  }
};

QAbstractButton* CornerButton(const QTableView* table) {
  // The corner button is the view's only direct QAbstractButton child.
  return table->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
}

}  // namespace

bool SetCornerCaption(QTableView* table, const QString& caption) {
  QAbstractButton* button = CornerButton(table);
  if (!button) return false;
  // The filter is installed only on the first call and is parented to the button, so it is deleted
  // with it.
  if (!button->property(kCaptionProperty).isValid()) button->installEventFilter(new TCornerPainter(button));
  button->setProperty(kCaptionProperty, caption);
  // Schedules a repaint so a changed caption shows at once.
  button->update();
  return true;
}

QString CornerCaption(const QTableView* table) {
  const QAbstractButton* button = CornerButton(table);
  // Empty when the table has no corner button or no caption was set.
  return button ? button->property(kCaptionProperty).toString() : QString();
}

}  // namespace rez
