#pragma once
// A vertical group of collapsible category panels: a scroll area holding panels stacked top
// to bottom, each with a header (title, chevron at its right) that collapses and expands it.
// A window places its controls on a panel's Content() at absolute positions (y = 0 is just
// under the header) and sets the panel's expanded height, header included:
//
//   TCategoryPanelGroup* CPG = new TCategoryPanelGroup(parent);
//   TCategoryPanel* CP_NTP = CPG->AddPanel("CP_NTP");
//   CP_NTP->SetCaption("3. NTP (Network Time Protocol)");
//   auto* e = new QLineEdit(CP_NTP->Content());  e->setGeometry(191, 10, 238, 21);
//   CP_NTP->SetExpandedHeight(e->geometry().bottom() + 1 + CPG->HeaderHeight() + 12);
//
// The mouse wheel over the group scrolls it by lines (QApplication::wheelScrollLines per
// notch, LineStep() pixels a line) and is not passed on.
#include <QAbstractButton>
#include <QScrollArea>
#include <vector>

namespace rez {

class TCategoryPanelGroup;

// The clickable header of a panel: title on the left, chevron on the right.
class TCategoryPanelHeader : public QAbstractButton {
  Q_OBJECT
 public:
  explicit TCategoryPanelHeader(QWidget* parent);
  void SetCollapsed(bool collapsed);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool collapsed_ = false;
};

class TCategoryPanel : public QWidget {
  Q_OBJECT
 public:
  TCategoryPanel(TCategoryPanelGroup* group, int headerHeight);

  // The client area under the header; controls go here.
  QWidget* Content() const { return content_; }
  TCategoryPanelHeader* Header() const { return header_; }

  void SetCaption(const QString& caption);
  QString Caption() const;

  // Height when expanded, header included. A collapsed panel keeps it for when it reopens.
  void SetExpandedHeight(int height);
  int ExpandedHeight() const { return expandedHeight_; }

  bool Collapsed() const { return collapsed_; }
  void SetCollapsed(bool collapsed);

 signals:
  void collapsedChanged(bool collapsed);

 private:
  void ApplyHeight();
  TCategoryPanelHeader* header_;
  QWidget* content_;
  int headerHeight_;
  int expandedHeight_;
  bool collapsed_ = false;
};

class TCategoryPanelGroup : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr int kDefaultHeaderHeight = 24;
  static constexpr int kDefaultLineStep = 8;

  explicit TCategoryPanelGroup(QWidget* parent = nullptr);

  // Appends a panel below the others; objectName is the panel's name.
  TCategoryPanel* AddPanel(const QString& objectName);
  const std::vector<TCategoryPanel*>& Panels() const { return panels_; }

  int HeaderHeight() const { return headerHeight_; }
  int LineStep() const { return lineStep_; }
  void SetLineStep(int pixels) { lineStep_ = pixels; }

  // Scrolls by whole lines: negative up, positive down. Each line is one single step of the
  // vertical scroll bar, as the wheel does.
  void ScrollLines(int lines);

 protected:
  void wheelEvent(QWheelEvent* e) override;

 private:
  QWidget* stack_;
  std::vector<TCategoryPanel*> panels_;
  int headerHeight_ = kDefaultHeaderHeight;
  int lineStep_ = kDefaultLineStep;
  int wheelRemainder_ = 0;  // part of a notch not yet scrolled (high-resolution wheels)
};

}  // namespace rez
