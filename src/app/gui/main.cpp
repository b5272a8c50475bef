// Tesselon_EtherCAT_Master: the configurator's desktop program. It runs from a portable program
// folder: the settings file and the MASTER, PROJECTS and LANGUAGE folders sit beside it.
#include "core/app/Start_Program.h"
#include "gui/app/UTesseloneFirmWare.h"
#include "gui/app/UpdateCheck.h"
#include "gui/kit/Application.h"

int main(int argc, char** argv) {
  rez::TRezApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(true);

  rez::TQtMessageBoxes boxes;
  rez::TQtFileDialogs files;
  rez::TQtModalRunner modal;
  rez::TQtUrlOpener urls;
  rez::TQtHttpClient http;
  rez::TSystemProgramLauncher launcher;
  rez::TAppContext ctx(
      rez::TProgramFolders::FromProgramFolder(rez::ToPath(QCoreApplication::applicationDirPath())),
      rez::TServices{&boxes, &files, &modal, &urls, &http, &launcher});
  ctx.makerHost = rez::MakerHost();
  app.SetContext(&ctx);

  rez::TFTesseloneFirmWare window(ctx);
  window.show();
  return app.exec();
}
