// Tesselon_EtherCAT_Master: the configurator's desktop program.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label("REZ4410");
  label.show();
  return app.exec();
}
