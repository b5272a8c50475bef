/*
 * Builds a scrollable stack of collapsible panels. Each TCategoryPanel puts a clickable header and
 * a content surface in a zero-spacing vertical layout. A header click flips the panel's collapsed
 * state, which hides or shows the surface and fixes the panel's height at either the header height
 * or the stored expanded height. TCategoryPanelGroup is a scroll area whose inner stack ends in a
 * stretch, so panels added with AddPanel stay packed at the top. Wheel input becomes whole-notch
 * single steps of the vertical scroll bar instead of Qt's own wheel scrolling.
 */
#include "gui/params/CategoryPanelGroup.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace rez {

TCategoryPanelHeader::TCategoryPanelHeader(QWidget* parent) : QAbstractButton(parent) {
  // The header is a mouse target only; the keyboard moves between the panel's fields.
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
}

// Only the chevron's direction depends on this flag; the owning panel keeps the real state and
// calls this to repaint.
void TCategoryPanelHeader::SetCollapsed(bool collapsed) {
  collapsed_ = collapsed;
  update();
}

QSize TCategoryPanelHeader::sizeHint() const { return {200, TCategoryPanelGroup::kDefaultHeaderHeight}; }

void TCategoryPanelHeader::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect r = rect();
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  const QColor top = underMouse() ? QColor(0xFB, 0xFA, 0xF2) : QColor(0xF4, 0xF3, 0xE8);
  g.setColorAt(0, top);
  g.setColorAt(1, QColor(0xDD, 0xDB, 0xCB));
  p.fillRect(r, g);
  p.setPen(QColor(0xB8, 0xB5, 0xA2));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topLeft(), r.topRight());

  QFont f = font();
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0x30, 0x30, 0x30));
  const int chevronWidth = 12, pad = 8;
  // The title keeps pad pixels on the left and reserves pad * 2 + chevronWidth = 28 pixels on the
  // right, so an elided title never runs under the chevron.
  const QRect textRect = r.adjusted(pad, 0, -(pad * 2 + chevronWidth), 0);
  p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
             p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));

  // Double chevron: pointing up while expanded (click collapses), down while collapsed.
  QPen pen(QColor(0x50, 0x50, 0x50), 1.6);
  p.setPen(pen);
  // The chevron is centred 8 + 6 = 14 pixels in from the right edge. It has two strokes 5 pixels
  // apart, and tip is +2 when collapsed, so the middle point lies below the ends and the chevron
  // points down.
  const double cx = r.right() - pad - chevronWidth / 2.0, cy = r.center().y() + 0.5;
  const double hw = chevronWidth / 2.0 - 1, hh = 2.0;
  for (double dy : {-2.5, 2.5}) {
    const double y = cy + dy, tip = collapsed_ ? hh : -hh;
    QPainterPath path;
    path.moveTo(cx - hw, y - tip);
    path.lineTo(cx, y + tip);
    path.lineTo(cx + hw, y - tip);
    p.drawPath(path);
  }
}

TCategoryPanel::TCategoryPanel(TCategoryPanelGroup* group, int headerHeight)
    : QWidget(group), headerHeight_(headerHeight), expandedHeight_(headerHeight) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  header_ = new TCategoryPanelHeader(this);
  header_->setFixedHeight(headerHeight);
  content_ = new QWidget(this);
  content_->setObjectName(QStringLiteral("Surface"));
  lay->addWidget(header_);
  lay->addWidget(content_, 1);
  connect(header_, &QAbstractButton::clicked, this, [this] { SetCollapsed(!collapsed_); });
  ApplyHeight();
}

void TCategoryPanel::SetCaption(const QString& caption) { header_->setText(caption); }
QString TCategoryPanel::Caption() const { return header_->text(); }

void TCategoryPanel::SetExpandedHeight(int height) {
  // Clamped so that an expanded panel is never shorter than its own header.
  expandedHeight_ = std::max(height, headerHeight_);
  ApplyHeight();
}

void TCategoryPanel::SetCollapsed(bool collapsed) {
  // Returning early means collapsedChanged fires only on a real change, not on a repeated call
  // with the same value.
  if (collapsed == collapsed_) return;
  collapsed_ = collapsed;
  header_->SetCollapsed(collapsed);
  ApplyHeight();
  emit collapsedChanged(collapsed);
}

void TCategoryPanel::ApplyHeight() {
  // A collapsed panel hides its surface, so its fields can neither be seen nor take the focus.
  content_->setVisible(!collapsed_);
  // A fixed height, not a size hint, is what lets the stack's layout place the next panel directly
  // below the header of a collapsed one.
  setFixedHeight(collapsed_ ? headerHeight_ : expandedHeight_);
}

TCategoryPanelGroup::TCategoryPanelGroup(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  verticalScrollBar()->setTracking(true);
  verticalScrollBar()->setSingleStep(lineStep_);
  setWidgetResizable(true);
  viewport()->setBackgroundRole(QPalette::Window);
  stack_ = new QWidget;
  stack_->setObjectName(QStringLiteral("Stack"));
  stack_->setBackgroundRole(QPalette::Window);
  auto* lay = new QVBoxLayout(stack_);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->addStretch(1);
  setWidget(stack_);
}

TCategoryPanel* TCategoryPanelGroup::AddPanel(const QString& objectName) {
  auto* panel = new TCategoryPanel(this, headerHeight_);
  panel->setObjectName(objectName);
  auto* lay = static_cast<QVBoxLayout*>(stack_->layout());
  // The last layout item is the stretch added in the group's constructor. Inserting before it
  // keeps that stretch below every panel.
  lay->insertWidget(lay->count() - 1, panel);  // before the closing stretch
  panels_.push_back(panel);
  return panel;
}

void TCategoryPanelGroup::ScrollLines(int lines) {
  QScrollBar* bar = verticalScrollBar();
  // Set again on each call because SetLineStep only stores the value and does not touch the scroll
  // bar.
  bar->setSingleStep(lineStep_);
  const auto action = lines < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
  for (int i = 0; i < std::abs(lines); ++i) bar->triggerAction(action);
}

void TCategoryPanelGroup::wheelEvent(QWheelEvent* e) {
  // Whole notches only (a notch is 120); fine-grained wheels add up until a notch is reached.
  wheelRemainder_ += e->angleDelta().y();
  // Integer division truncates toward zero. For example, three fine steps of 40 reach 120, which
  // is one notch, and -130 gives -1 notch with -10 kept for later.
  const int notches = wheelRemainder_ / 120;
  wheelRemainder_ -= notches * 120;
  const int linesPerNotch = QApplication::wheelScrollLines();
  // A wheel turned away from the user gives a positive y, so the sign flip scrolls up. With a
  // lines-per-notch setting of 0, the notches are used up without scrolling.
  if (notches != 0 && linesPerNotch >= 1) ScrollLines(-notches * linesPerNotch);
  // Accepted in every case, so the wheel event never reaches the parent window.
  e->accept();
}

}  // namespace rez
