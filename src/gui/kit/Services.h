#pragma once
// The services a window needs from the desktop: message boxes, the file-open dialog, running a
// modal child window, opening a URL or document, and the HTTP GET of the update check.
// Windows call them through TAppContext::services, never QMessageBox & co. directly, so tests
// replace them by the scripted fakes of gui/kit/FakeServices.h (record what was shown, give the
// scripted answer, open nothing).
//
//   ctx.services.boxes->Error(Msg(ctx, 18));
//   if (ctx.services.boxes->YesNo(text)) ...
//   if (ctx.services.modal->Run(*dialog) == QDialog::Accepted) ...
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>

class QDialog;
class QWidget;

namespace rez {

class TProgramLauncher;

class TMessageBoxes {
 public:
  enum Answer { Yes, No, Cancel };
  virtual ~TMessageBoxes() = default;
  virtual void Error(const QString& text) = 0;    // error icon, OK button
  virtual void Warning(const QString& text) = 0;  // warning icon, OK button
  virtual bool YesNo(const QString& text) = 0;    // true only for Yes
  virtual Answer YesNoCancel(const QString& text) = 0;
};

class TFileDialogs {
 public:
  virtual ~TFileDialogs() = default;
  // The chosen file, or empty when cancelled. filter as in QFileDialog ("ESI (*.xml)").
  virtual QString OpenFile(QWidget* parent, const QString& title, const QString& folder,
                           const QString& filter) = 0;
};

// Shows a window modally and returns QDialog::Accepted or QDialog::Rejected.
class TModalRunner {
 public:
  virtual ~TModalRunner() = default;
  virtual int Run(QDialog& dialog) = 0;
};

class TUrlOpener {
 public:
  virtual ~TUrlOpener() = default;
  virtual void Open(const QUrl& url) = 0;  // the shell's "open" of a link or document
};

// One GET, waited for in place. Any failure gives an empty answer.
class THttpClient {
 public:
  virtual ~THttpClient() = default;
  virtual QByteArray Get(const QUrl& url) = 0;
};

// Non-owning: whoever builds the context owns the service objects.
struct TServices {
  TMessageBoxes* boxes = nullptr;
  TFileDialogs* files = nullptr;
  TModalRunner* modal = nullptr;
  TUrlOpener* urls = nullptr;
  THttpClient* http = nullptr;
  TProgramLauncher* launcher = nullptr;
};

// ---- Production implementations ----

class TQtMessageBoxes : public TMessageBoxes {
 public:
  explicit TQtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  void Error(const QString& text) override;
  void Warning(const QString& text) override;
  bool YesNo(const QString& text) override;
  Answer YesNoCancel(const QString& text) override;

 private:
  QWidget* parent_;
};

class TQtFileDialogs : public TFileDialogs {
 public:
  QString OpenFile(QWidget* parent, const QString& title, const QString& folder,
                   const QString& filter) override;
};

class TQtModalRunner : public TModalRunner {
 public:
  int Run(QDialog& dialog) override;  // QDialog::exec
};

class TQtUrlOpener : public TUrlOpener {
 public:
  void Open(const QUrl& url) override;  // QDesktopServices::openUrl
};

// QNetworkAccessManager GET, cookies off, with the Accept header of the version check. Qt
// speaks HTTP/1.1 only (the original asked for 1.0; the servers answer both alike). Waits at
// most `timeout` and keeps at most `maxBytes` of the answer, so a silent or endless server
// cannot freeze the window. A host under ".invalid" is answered as unreachable at once, with
// no name lookup.
class TQtHttpClient : public THttpClient {
 public:
  explicit TQtHttpClient(std::chrono::milliseconds timeout = std::chrono::seconds(10),
                         qint64 maxBytes = 64 * 1024)
      : timeout_(timeout), maxBytes_(maxBytes) {}
  QByteArray Get(const QUrl& url) override;

 private:
  std::chrono::milliseconds timeout_;
  qint64 maxBytes_;
};

inline constexpr const char* kVersionAccept =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";

}  // namespace rez
