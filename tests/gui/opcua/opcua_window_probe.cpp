// Hand-run check of the OPC UA variable window (not part of the test run):
//  - the time from show() until a full 250-row OPC_UA_Server.xml is loaded, filled and painted,
//    next to the time core alone needs to load the same file into an in-memory table;
//  - PNG pictures of the window with a few rows filled, for a look at it.
//
//   QT_QPA_PLATFORM=offscreen opcua_window_probe <out-folder>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "core/opcua/OPC_UA_Server.h"
#include "core/opcua/OPC_UA_Table.h"
#include "gui/kit/FakeServices.h"
#include "gui/opcua/UOPC_UA_Server_Access.h"

using namespace rez;
namespace fs = std::filesystem;

namespace {

void WriteRows(const fs::path& file, int count) {
  static const char* types[] = {"Boolean", "Int16",  "UInt32", "Float",
                                "String",  "Double", "Byte",   "ByteString"};
  std::ofstream f(file);
  f << "<OPC_UA_Server>\n\t<OPC_UA_Server_Variables>\n";
  for (int i = 0; i < count; ++i) {
    const char* t = types[i % 8];
    f << "\t\t<row Enable=\"" << (i % 5 == 4 ? "N" : "Y") << "\" NodeType=\""
      << (i % 3 ? "Numeric" : "String") << "\" Type=\"" << t << "\" Position=\"" << i * 8 << "\" StartBit=\""
      << i % 8 << "\" Length=\"" << (i % 8 == 4 ? "32" : FindOpcUaVarType(t)->length) << "\" Name=\"Var_"
      << i + 1 << "\" ReadWrite=\"" << (i % 2 ? "Read Only" : "Read/Write") << "\" Swap=\""
      << (i % 2 ? "Y" : "N") << "\" SwapWord=\"" << (i % 3 ? "N" : "Y") << "\" SwapAll=\"N\" Mnemonic=\"Tag "
      << i + 1 << " of line 1\"/>\n";
  }
  f << "\t</OPC_UA_Server_Variables>\n</OPC_UA_Server>\n<!--SW_VERSION = 1.000-->\n";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  QTemporaryDir dir;
  TFakeServices fake;
  TAppContext ctx(TProgramFolders::FromProgramFolder(ToPath(dir.path())), fake.Services());
  fs::create_directories(ctx.folders.projects / "Line 1");
  ctx.project.Open(ctx.folders.projects, "Line 1");
  const fs::path file = ctx.project.File(kOPCUAServerFile);

  TFOPC_UA_Server_Access w(ctx, nullptr);

  // Full table: show (load, fill, first paint) timed over several shows.
  WriteRows(file, 250);
  std::vector<double> showMs, coreMs;
  for (int i = 0; i < 15; ++i) {
    QElapsedTimer t;
    t.start();
    TOPC_UA_Table table;
    Load_OPC_UA_Server(file, table);
    coreMs.push_back(t.nsecsElapsed() / 1e6);

    w.hide();
    QApplication::processEvents();
    t.restart();
    w.show();
    w.repaint();
    QApplication::processEvents();
    showMs.push_back(t.nsecsElapsed() / 1e6);
  }
  std::printf(
      "250-row file: show+fill+paint median %.1f ms (first %.1f, max %.1f); core load alone median %.2f ms\n",
      Median(showMs), showMs.front(), *std::max_element(showMs.begin(), showMs.end()), Median(coreMs));
  std::printf("rows shown: %s ... %s\n", w.ASG->Text(Col_Name, 1).c_str(),
              w.ASG->Text(Col_Name, 250).c_str());
  w.hide();

  // A few rows, as an engineer would have them.
  WriteRows(file, 6);
  w.show();
  w.ASG->setCurrentCell(2, Col_Name - 1);
  QApplication::processEvents();
  const QPixmap shot = w.grab();
  bool ok = shot.save(QDir(out).filePath("TFOPC_UA_Server_Access.png"), "PNG");
  // The top left of the table three times enlarged, to judge check boxes and header.
  ok &= shot.copy(0, 50, 420, 150)
            .scaled(1260, 450)
            .save(QDir(out).filePath("TFOPC_UA_Server_Access_zoom.png"), "PNG");
  // The same with the Type drop-down of row 4 open for editing.
  w.ASG->setCurrentCell(3, Col_Type - 1);
  w.ASG->edit(w.ASG->currentIndex());
  QApplication::processEvents();
  ok &= w.grab().save(QDir(out).filePath("TFOPC_UA_Server_Access_editing.png"), "PNG");
  std::printf("%s pictures in %s\n", ok ? "wrote" : "FAILED to write", qPrintable(out));
  return ok ? 0 : 1;
}
