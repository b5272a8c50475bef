/*
 * Implements the shared window look and the dialog base classes. Every dialog is a vertical stack
 * of title band, body and button bar. Button handlers and FormShow run through Guard, so an
 * exception becomes an error box instead of escaping into the event loop. TFileEditorDialog
 * coordinates exec() and FormShow: exec() loads the file first and sets preloaded_, so the show
 * that follows skips a second load. A show without exec() loads for itself and queues a close when
 * loading fails.
 */
#include "gui/kit/Window.h"

#include <utility>

#include <QTimer>

#include <QBoxLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QShowEvent>
#include <exception>

#include "core/common/ProductInfo.h"

namespace rez {

void StyleSoftwareCode(QLabel* label) {
  QFont big = WindowFont();
  big.setPointSize(20);
  big.setBold(true);
  label->setFont(big);
  QPalette grey = label->palette();
  grey.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  label->setPalette(grey);
}

QFont WindowFont() {
  // Verdana where installed; otherwise the closest wide sans family available.
  static const QString family = [] {
    const QStringList have = QFontDatabase::families();
    for (const char* f :
         {"Verdana", "DejaVu Sans", "Bitstream Vera Sans", "Tahoma", "Liberation Sans", "Arial"})
      if (have.contains(QString::fromLatin1(f), Qt::CaseInsensitive)) return QString::fromLatin1(f);
    return QString();
  }();
  QFont font;
  if (!family.isEmpty()) font.setFamily(family);
  // 8 pt is applied whether or not one of the listed families was found.
  font.setPointSize(8);
  return font;
}

void ApplyLook(QWidget* window) {
  QPalette pal = window->palette();
  pal.setColor(QPalette::Window, QColor(kWindowBackground));
  window->setPalette(pal);
  // Without auto-fill the Window colour set in the palette would not be painted behind the
  // children.
  window->setAutoFillBackground(true);
  window->setFont(WindowFont());
}

void ReportError(TAppContext* ctx, const QString& text) {
  // Without a context or its message-box service, a parentless plain Qt box is shown.
  if (ctx && ctx->services.boxes)
    ctx->services.boxes->Error(text);
  else
    QMessageBox::critical(nullptr, QStringLiteral("Error"), text);
}

void Guard(TAppContext* ctx, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    ReportError(ctx, QString::fromUtf8(e.what()));
  } catch (...) {
    ReportError(ctx, QStringLiteral("Unexpected error"));
  }
}

TClickLabel::TClickLabel(QWidget* parent) : QLabel(parent) { setCursor(Qt::PointingHandCursor); }

void TClickLabel::mouseReleaseEvent(QMouseEvent* e) {
  QLabel::mouseReleaseEvent(e);
  // Emits only when the left button is released inside the label, so dragging off the label before
  // releasing gives no click.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QRect& geometry) {
  auto* b = new QPushButton(parent);
  b->setObjectName(name);
  b->setGeometry(geometry);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

TTitleBand::TTitleBand(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("P_Title"));
  setFixedHeight(56);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(16, 4, 16, 4);
  lay->setSpacing(0);
  L_Code = new QLabel(QString::fromLatin1(kSoftwareCode), this);
  L_Code->setObjectName(QStringLiteral("L_Code"));
  StyleSoftwareCode(L_Code);
  L_Heading = new QLabel(this);
  L_Heading->setObjectName(QStringLiteral("L_Heading"));
  QFont bold = WindowFont();
  bold.setBold(true);
  L_Heading->setFont(bold);
  lay->addWidget(L_Code);
  lay->addWidget(L_Heading);
}

void TTitleBand::SetHeading(const QString& text) { L_Heading->setText(text); }

TRezDialog::TRezDialog(TAppContext& ctx, QWidget* parent, QSize clientSize) : QDialog(parent), ctx_(ctx) {
  setObjectName(QString());
  ApplyLook(this);
  // A fixed-size dialog with title, system menu and close button; no minimize or maximize hints
  // are given.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(clientSize);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  band_ = new TTitleBand(this);
  body_ = new QWidget(this);
  body_->setObjectName(QStringLiteral("P_Body"));
  buttonBar_ = new QWidget(this);
  buttonBar_->setObjectName(QStringLiteral("P_Buttons"));
  buttonBar_->setFixedHeight(40);
  auto* bar = new QHBoxLayout(buttonBar_);
  bar->setContentsMargins(8, 4, 8, 8);
  bar->addStretch();
  Btn_OK = new QPushButton(buttonBar_);
  Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
  Btn_OK->setText(QStringLiteral("OK"));
  Btn_OK->setMinimumWidth(80);
  // With autoDefault off neither button becomes the default, so Enter in a field does not press OK
  // or Cancel.
  Btn_OK->setAutoDefault(false);
  Btn_Cancel = new QPushButton(buttonBar_);
  Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
  Btn_Cancel->setText(QStringLiteral("Cancel"));
  Btn_Cancel->setMinimumWidth(80);
  Btn_Cancel->setAutoDefault(false);
  bar->addWidget(Btn_OK);
  bar->addWidget(Btn_Cancel);
  lay->addWidget(band_);
  lay->addWidget(body_, 1);
  lay->addWidget(buttonBar_);
  // OK runs the handler from SetOkHandler when one is set and accepts otherwise; both run inside
  // Guard through Connect.
  Connect(Btn_OK, [this] {
    if (okHandler_)
      okHandler_();
    else
      accept();
  });
  Connect(Btn_Cancel, [this] { reject(); });
}

void TRezDialog::AddToButtonBar(QWidget* widget) {
  widget->setParent(buttonBar_);
  // leftCount_ counts the widgets added so far, so each new one goes right after the previous and
  // before the stretch; the first gets index 0.
  static_cast<QHBoxLayout*>(buttonBar_->layout())->insertWidget(leftCount_++, widget);
}

void TRezDialog::SetCancelVisible(bool visible) { Btn_Cancel->setVisible(visible); }

void TRezDialog::SetOkHandler(std::function<void()> handler) { okHandler_ = std::move(handler); }

void TRezDialog::Connect(QAbstractButton* button, std::function<void()> handler) {
  // The connection's context is the dialog, so it ends when the dialog is destroyed.
  QObject::connect(button, &QAbstractButton::clicked, this,
                   [this, h = std::move(handler)] { Guard(&ctx_, h); });
}

void TRezDialog::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, such as restoring a minimised window;
  // only shows requested by the program run FormShow.
  if (!e->spontaneous()) Guard(&ctx_, [this] { FormShow(); });
}

int TFileEditorDialog::exec() {
  bool loaded = false;
  // An exception from Reload is reported and leaves loaded false, so the window is never shown.
  Guard(&ctx_, [&] { loaded = Reload(); });
  if (!loaded) {
    // Sets the result so result() agrees with the Rejected returned.
    setResult(QDialog::Rejected);
    return QDialog::Rejected;
  }
  // Tells the FormShow raised by QDialog::exec that this show is already loaded.
  preloaded_ = true;
  const int result = QDialog::exec();
  preloaded_ = false;
  return result;
}

void TFileEditorDialog::FormShow() {
  // Each show gets a number so a queued close can tell whether a newer show has begun since.
  const int show = ++showCount_;
  // exchange reads and clears the flag in one step, so only the first show after exec() skips the
  // load.
  if (std::exchange(preloaded_, false)) {
    ShowPendingWarning();
    return;
  }
  if (!Reload()) {
    // The rejection is queued rather than done inside the show event, and runs only if this is
    // still the latest show and the window is still visible.
    QTimer::singleShot(0, this, [this, show] {
      if (show == showCount_ && isVisible()) reject();
    });
    return;
  }
  ShowPendingWarning();
}

void TFileEditorDialog::ShowPendingWarning() {
  if (pendingWarning_.empty()) return;
  const QString text = QString::fromStdString(pendingWarning_);
  // Cleared before the box appears, so the warning is said once even if the window is shown again.
  pendingWarning_.clear();
  ctx_.services.boxes->Warning(text);
}

}  // namespace rez
