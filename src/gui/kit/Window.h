#pragma once
#include <string>
// The common look of every window and the dialog base class.
//
// A dialog derives from TRezDialog, builds its controls on Body() (absolute positions or a
// layout, as it likes), fetches its texts in Set_Lang() and reacts to showing in FormShow():
//
//   class TFOpenConf : public TRezDialog {
//     TFOpenConf(TAppContext& ctx, QWidget* parent)
//         : TRezDialog(ctx, parent, QSize(377, 351)) {   // client size
//       ... build controls on Body() ...
//       Connect(Btn_OK, [this] { Btn_OKClick(); });      // guarded handler
//       Set_Lang();
//     }
//     void Set_Lang() override { setWindowTitle(Msg(ctx_, 200)); SetHeading(Msg(ctx_, 201)); ... }
//     void FormShow() override { ... }
//   };
//   ctx.services.modal->Run(dlg);   // shown modally (scriptable in tests)
//
// The title band shows the software code "REZ4410" in large grey type and the heading; the
// button bar at the bottom holds Btn_OK and Btn_Cancel (accept / reject unless the window
// connects its own handler via SetOkHandler). Handlers connected through Connect()/Guard() run
// inside the general error report: an exception is shown in an error box and the window stays
// usable.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <functional>

#include "gui/kit/AppContext.h"

class QAbstractButton;

namespace rez {

inline constexpr QRgb kWindowBackground = 0xF8F7ED;

// Background RGB F8F7ED and Verdana 8 pt (the closest available font where Verdana is absent).
void ApplyLook(QWidget* window);
QFont WindowFont();
// The software code at the top of a window: 20 pt bold, grey.
void StyleSoftwareCode(QLabel* label);

// The general error report: runs fn; an exception escaping it is shown in an error box (via
// the context's message boxes, or a plain box without a context) with its text.
void Guard(TAppContext* ctx, const std::function<void()>& fn);
// Reports an exception text the way Guard does (used by TRezApplication::notify as last net).
void ReportError(TAppContext* ctx, const QString& text);

// A label that reacts to a click (pictures and the maker's name); hand cursor.
class TClickLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TClickLabel(QWidget* parent = nullptr);
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
};

// A flat button with caption and hint, as the windows of the system use.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QRect& geometry);

// The title band: software code in large grey type and a one-line heading.
class TTitleBand : public QWidget {
 public:
  explicit TTitleBand(QWidget* parent);
  void SetHeading(const QString& text);
  QLabel* L_Code;
  QLabel* L_Heading;
};

class TRezDialog : public QDialog {
 public:
  TRezDialog(TAppContext& ctx, QWidget* parent, QSize clientSize);

  // Applies the window's texts from the message table (called at creation and on every
  // Change_Language).
  virtual void Set_Lang() {}
  // Runs each time the window is shown (before the user can act).
  virtual void FormShow() {}

  QWidget* Body() const { return body_; }
  TTitleBand* TitleBand() const { return band_; }
  void SetHeading(const QString& text) { band_->SetHeading(text); }
  // Hides the button bar's Cancel (windows with only OK).
  void SetCancelVisible(bool visible);
  // Replaces accept() on OK by a handler (validation); call accept() from it when done.
  void SetOkHandler(std::function<void()> handler);

  // Puts a widget at the left end of the button bar (OK and Cancel stay on the right).
  void AddToButtonBar(QWidget* widget);

  // Connects a button's click to a handler run inside the general error report.
  void Connect(QAbstractButton* button, std::function<void()> handler);

  TAppContext& Context() const { return ctx_; }

  QPushButton* Btn_OK;
  QPushButton* Btn_Cancel;

 protected:
  void showEvent(QShowEvent* e) override;
  TAppContext& ctx_;

 private:
  TTitleBand* band_;
  QWidget* body_;
  QWidget* buttonBar_;
  std::function<void()> okHandler_;
  int leftCount_ = 0;
};

// A window that reloads its project file every time it is shown. With exec() the file is read
// before the window appears, so declining an unreadable file never shows the window at all;
// shown without exec() (a test's modal runner), the window closes itself once the show has
// finished. A warning left in pendingWarning_ by Reload() is said once the window is up.
class TFileEditorDialog : public TRezDialog {
 public:
  using TRezDialog::TRezDialog;
  int exec() override;
  void FormShow() override;

 protected:
  // Reads the project file into the window; false when the window must stay closed.
  virtual bool Reload() = 0;
  std::string pendingWarning_;

 private:
  void ShowPendingWarning();
  bool preloaded_ = false;  // exec() already loaded for the show under way
  int showCount_ = 0;       // tells a queued close from a later show
};

}  // namespace rez
