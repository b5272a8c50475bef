/*
 * Implements the desktop services on Qt: message boxes with fixed English titles, the file-open
 * dialog, modal execution and URL opening, each a thin call into the matching Qt function. The
 * HTTP GET creates its own network manager and runs a local event loop per call. It therefore
 * returns only once the reply has finished, been aborted for exceeding the size cap, or timed out.
 * User input is held back during that wait.
 */
#include "gui/kit/Services.h"

#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace rez {

void TQtMessageBoxes::Error(const QString& text) {
  QMessageBox::critical(parent_, QStringLiteral("Error"), text, QMessageBox::Ok);
}
void TQtMessageBoxes::Warning(const QString& text) {
  QMessageBox::warning(parent_, QStringLiteral("Warning"), text, QMessageBox::Ok);
}
// No is the default button, so pressing Enter without choosing answers false.
bool TQtMessageBoxes::YesNo(const QString& text) {
  return QMessageBox::question(parent_, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}
TMessageBoxes::Answer TQtMessageBoxes::YesNoCancel(const QString& text) {
  auto r =
      QMessageBox::question(parent_, QStringLiteral("Confirm"), text,
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
  // Cancel is the default, and any result other than Yes or No counts as Cancel.
  return r == QMessageBox::Yes ? Yes : r == QMessageBox::No ? No : Cancel;
}

QString TQtFileDialogs::OpenFile(QWidget* parent, const QString& title, const QString& folder,
                                 const QString& filter) {
  return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

int TQtModalRunner::Run(QDialog& dialog) { return dialog.exec(); }

void TQtUrlOpener::Open(const QUrl& url) { QDesktopServices::openUrl(url); }

namespace {
// Cookies are off: the jar accepts none and offers none.
class TNoCookies : public QNetworkCookieJar {
 public:
  using QNetworkCookieJar::QNetworkCookieJar;
  QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
  bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};
}  // namespace

QByteArray TQtHttpClient::Get(const QUrl& url) {
  // The host is lower-cased so the reserved .invalid checks below match in any case.
  const QString host = url.host().toLower();
  // Invalid URLs, empty hosts and the .invalid domain are answered empty before any network
  // activity.
  if (!url.isValid() || host.isEmpty() || host == QLatin1String("invalid") ||
      host.endsWith(QLatin1String(".invalid")))
    return {};
  QNetworkAccessManager nam;
  // The cookie jar is parented to the manager, so both are destroyed when the function returns.
  nam.setCookieJar(new TNoCookies(&nam));
  // Redirects are not followed; a 3xx answer fails the 2xx check below and gives an empty result.
  nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  QNetworkRequest req(url);
  req.setRawHeader("Accept", kVersionAccept);
  req.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  req.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // The transfer timeout aborts a stalled transfer; the timer below bounds the request as a whole.
  req.setTransferTimeout(static_cast<int>(timeout_.count()));

  QNetworkReply* reply = nam.get(req);
  QByteArray body;
  bool tooLong = false;
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    // Reads at most one byte past the cap so an overrun is detectable: with maxBytes 65536 and
    // 65000 already read, up to 537 more are taken.
    body += reply->read(maxBytes_ + 1 - body.size());
    if (body.size() > maxBytes_) {
      tooLong = true;
      reply->abort();
    }
  });
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer deadline;
  deadline.setSingleShot(true);
  // Aborting the reply makes it emit finished, which ends the loop.
  QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
  deadline.start(timeout_);
  // The loop is skipped when the reply has already finished.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  // Takes data still buffered after the last readyRead, only up to the cap.
  if (!tooLong && reply->error() == QNetworkReply::NoError) body += reply->read(maxBytes_ - body.size());
  // The status is 0 when no HTTP answer arrived, which fails the range test.
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
  delete reply;
  // An answer longer than the cap is kept to its first maxBytes (the version is at its front).
  if (tooLong) return body.left(maxBytes_);
  return ok ? body : QByteArray();
}

}  // namespace rez
