#pragma once
// The application object of the configurator. Its notify() is the last net of the general
// error report: an exception that escapes an event handler not wrapped by Guard() is shown in
// an error box with its text, and the program goes on. Set the context once it exists:
//
//   TRezApplication app(argc, argv);
//   app.SetContext(&ctx);
#include <QApplication>

namespace rez {

struct TAppContext;

class TRezApplication : public QApplication {
 public:
  TRezApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  void SetContext(TAppContext* ctx) { ctx_ = ctx; }
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  TAppContext* ctx_ = nullptr;
};

}  // namespace rez
