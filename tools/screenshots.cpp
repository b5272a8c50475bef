// Renders every window of the configurator, with representative content, to PNG files.
// Runs on a temporary program folder with scripted services: nothing is shown, opened or sent.
//
//   QT_QPA_PLATFORM=offscreen rez4410-screenshots docs/screenshots
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>

#include "gui/app/UAbout.h"
#include "gui/app/UNew_Project.h"
#include "gui/app/UOpenConf.h"
#include "gui/app/USoftOptions.h"
#include "gui/app/UTesseloneFirmWare.h"
#include "gui/kit/FakeServices.h"

using namespace rez;

namespace {

bool Save(QWidget* w, const QString& folder, const QString& name) {
  w->show();
  QApplication::processEvents();
  const QString file = QDir(folder).filePath(name + ".png");
  const bool ok = w->grab().save(file, "PNG");
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(file));
  return ok;
}

// A small flag picture (three vertical bands), as a language file's .bmp would be.
void WriteFlag(const QString& file, QColor a, QColor b, QColor c) {
  QImage img(48, 32, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(0, 0, 16, 32, a);
  p.fillRect(16, 0, 16, 32, b);
  p.fillRect(32, 0, 16, 32, c);
  p.end();
  img.save(file, "BMP");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(out);
  QTemporaryDir programDir;
  const QDir dir(programDir.path());

  // A program folder with a few projects and language files.
  for (const char* p : {"Plant North", "Boiler House", "Line 2"}) dir.mkpath(QStringLiteral("PROJECTS/") + p);
  dir.mkpath("LANGUAGE");
  for (const char* l : {"English", "Italiano", "Deutsch", "Français", "Español", "Polski", "Nederlands"})
    std::ofstream(ToPath(dir.filePath(QStringLiteral("LANGUAGE/") + l + ".lng"))) << "// " << l << "\n";
  WriteFlag(dir.filePath("LANGUAGE/Italiano.bmp"), QColor(0, 146, 70), Qt::white, QColor(206, 43, 55));
  WriteFlag(dir.filePath("LANGUAGE/Deutsch.bmp"), Qt::black, QColor(221, 0, 0), QColor(255, 206, 0));
  WriteFlag(dir.filePath("LANGUAGE/DefaultFlag.bmp"), QColor(0x80, 0x80, 0x80), QColor(0xC0, 0xC0, 0xC0),
            QColor(0x80, 0x80, 0x80));
  {
    std::ofstream s(ToPath(dir.filePath("Tesselon.xml")));
    s << "<Tesselon><lastproj><projectname>Plant North</projectname></lastproj></Tesselon>\n";
  }

  TFakeServices fake;
  TAppContext ctx(TProgramFolders::FromProgramFolder(ToPath(dir.path())), fake.Services());
  ctx.makerHost = "www.maker.invalid";
  fake.http.answer = "VER. 1.001";

  TFTesseloneFirmWare main(ctx);
  bool ok = Save(&main, out, "main_window");
  // The same window with the update link that a newer version brings.
  ctx.makerHost = "127.0.0.1:9";  // never contacted: the fake HTTP client answers
  main.Timer_UpdateTimer();
  main.Timer_Update->stop();
  ok &= Save(&main, out, "main_window_update");
  main.hide();

  // Every dialog of the main window, in creation order, as it looks when shown.
  for (QDialog* d : main.Dialogs()) {
    QString name = QString::fromLatin1(d->metaObject()->className()).section("::", -1);
    if (auto* o = qobject_cast<TFSoftOptions*>(d)) {
      o->show();
      ok &= Save(d, out, name + "_language");
      o->Btn_NextClick(true);
      ok &= Save(d, out, name + "_language_page2");
      o->PC_Options->setCurrentWidget(o->TS_Connection);
      o->CB_En_Con->setChecked(true);
      o->CB_Update->setChecked(true);
      o->Update_CheckBox();
      o->Btn_Check_UpdateClick();
      ok &= Save(d, out, name + "_connection");
      d->hide();
      continue;
    }
    if (auto* n = qobject_cast<TFNew_Project*>(d)) {
      n->show();
      n->E_New_Proj->setText("Plant South");
    }
    ok &= Save(d, out, name);
    d->hide();
  }
  return ok ? 0 : 1;
}
