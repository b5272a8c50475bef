#pragma once
// Scripted stand-ins for the desktop services, for tests (and the screenshot tool): they record
// what a window showed and give the answers the test queued. Nothing is displayed or opened.
//
//   TFakeServices fake;                       // fake.Services() goes into the TAppContext
//   fake.boxes.answers = {TMessageBoxes::Yes};
//   fake.modal.SetScript("TFNew_Project", [](QDialog& d) { ...; d.accept(); });
//   ... act ...
//   QCOMPARE(fake.boxes.shown.at(0).text, QString("Error! Project not Valid"));
#include <QDialog>
#include <QMap>
#include <deque>
#include <functional>
#include <vector>

#include "core/app/Start_Program.h"
#include "gui/kit/Services.h"

namespace rez {

class TFakeMessageBoxes : public TMessageBoxes {
 public:
  enum Kind { KError, KWarning, KYesNo, KYesNoCancel };
  struct Shown {
    Kind kind;
    QString text;
  };
  std::vector<Shown> shown;
  std::deque<Answer> answers;  // consumed by YesNo / YesNoCancel; when empty: No / Cancel

  void Error(const QString& t) override { shown.push_back({KError, t}); }
  void Warning(const QString& t) override { shown.push_back({KWarning, t}); }
  bool YesNo(const QString& t) override {
    shown.push_back({KYesNo, t});
    return Next(No) == Yes;
  }
  Answer YesNoCancel(const QString& t) override {
    shown.push_back({KYesNoCancel, t});
    return Next(Cancel);
  }
  QStringList Texts() const {
    QStringList l;
    for (const auto& s : shown) l << s.text;
    return l;
  }

 private:
  Answer Next(Answer def) {
    if (answers.empty()) return def;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
};

class TFakeFileDialogs : public TFileDialogs {
 public:
  std::deque<QString> answers;  // empty: cancelled
  QStringList titles;
  QString OpenFile(QWidget*, const QString& title, const QString&, const QString&) override {
    titles << title;
    if (answers.empty()) return {};
    QString a = answers.front();
    answers.pop_front();
    return a;
  }
};

// Shows the dialog without a nested event loop, runs the script registered for its class
// (QMetaObject class name) or object name, and returns the dialog's result. A dialog still
// visible after its script is rejected; an unscripted dialog is shown and rejected.
class TFakeModalRunner : public TModalRunner {
 public:
  using Script = std::function<void(QDialog&)>;
  QStringList runs;  // class names, in order of showing
  void SetScript(const QString& name, Script s) { scripts_[name] = std::move(s); }
  int Run(QDialog& d) override {
    const QString cls = QString::fromLatin1(d.metaObject()->className()).section(QLatin1String("::"), -1);
    runs << cls;
    d.setResult(QDialog::Rejected);
    d.show();
    auto it = scripts_.find(cls);
    if (it == scripts_.end()) it = scripts_.find(d.objectName());
    if (it != scripts_.end()) it.value()(d);
    if (d.isVisible()) d.reject();
    return d.result();
  }

 private:
  QMap<QString, Script> scripts_;
};

class TFakeUrlOpener : public TUrlOpener {
 public:
  QList<QUrl> opened;
  void Open(const QUrl& url) override { opened << url; }
};

class TFakeHttpClient : public THttpClient {
 public:
  QByteArray answer;
  QList<QUrl> requested;
  QByteArray Get(const QUrl& url) override {
    requested << url;
    return answer;
  }
};

class TFakeLauncher : public TProgramLauncher {
 public:
  struct Launch {
    std::string program, parameters;
    bool hidden;
  };
  std::vector<Launch> launches;
  void Start_Program(const std::string& p, const std::string& a, bool hidden) override {
    launches.push_back({p, a, hidden});
  }
};

struct TFakeServices {
  TFakeMessageBoxes boxes;
  TFakeFileDialogs files;
  TFakeModalRunner modal;
  TFakeUrlOpener urls;
  TFakeHttpClient http;
  TFakeLauncher launcher;
  TServices Services() { return {&boxes, &files, &modal, &urls, &http, &launcher}; }
};

}  // namespace rez
