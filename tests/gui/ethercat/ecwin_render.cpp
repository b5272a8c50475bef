// Renders the five EtherCAT windows with real slaves loaded to PNG files and times showing the
// master window (file load, decode through the cache, grid fill) on the largest shared ESI
// file and on a project of 100 slaves. Hand-run; figures are printed, never asserted.
//
//   QT_QPA_PLATFORM=offscreen ecwin_render /tmp/ecwin_png
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "core/app/Project.h"
#include "core/ethercat/EtherCAT_Master_File.h"
#include "core/ethercat/PDO_Mapping.h"
#include "gui/ethercat/UEtherCATMaster.h"
#include "gui/ethercat/UEtherCATMaster_PDO_Map_Insert.h"
#include "gui/ethercat/UEtherCATMaster_PDO_Mapping.h"
#include "gui/ethercat/UEtherCATMaster_SelectDev.h"
#include "gui/ethercat/UEtherCATMaster_Slots.h"
#include "gui/kit/FakeServices.h"

using namespace rez;
namespace fs = std::filesystem;

namespace {

void Save(QWidget* w, const QString& folder, const QString& name) {
  w->show();
  QApplication::processEvents();
  const QString file = QDir(folder).filePath(name + ".png");
  std::printf("%s %s\n", w->grab().save(file, "PNG") ? "wrote" : "FAILED", qPrintable(file));
  w->hide();
}

// Shows the master window (FormShow reloads the project file) and returns the milliseconds
// until it has been painted once.
double TimeShow(TFEtherCATMaster& m) {
  m.hide();
  QElapsedTimer t;
  t.start();
  m.show();
  QApplication::processEvents();
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// The core part of a show alone (file read, ESI trees from a warm cache, derived lists), as
// the baseline the window's own share is measured against in the same run.
double TimeCoreLoad(const fs::path& project, ESI_DecodeCache& cache) {
  TDevList list;
  QElapsedTimer t;
  t.start();
  Load_Configuration(list, project, &cache);
  return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

size_t Entries(const TESI_File& s) {
  size_t n = s.COE_Objects_List.size();
  for (const auto* l : {&s.PD_In_List, &s.PD_Out_List, &s.PD_In_Slot_List, &s.PD_Out_Slot_List})
    for (const TPD_Def& pd : *l) n += pd.Entry_List.size();
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("ecwin_png");
  QDir().mkpath(out);
  const fs::path esi(REZ_ESI_DIR);
  QTemporaryDir programDir;
  TFakeServices fake;
  TAppContext ctx(TProgramFolders::FromProgramFolder(ToPath(programDir.path())), fake.Services());
  ctx.folders.CreateMissing();
  CreateNewProject(ctx.folders.projects, "Plant North");
  ctx.project.Open(ctx.folders.projects, "Plant North");

  TFEtherCATMaster master(ctx, nullptr);
  TFEtherCATMaster_SelectDev selectDev(ctx, nullptr);
  TFEtherCATMaster_Slots slotsDlg(ctx, nullptr);
  TFEtherCATMaster_PDO_Mapping pdoMap(ctx, nullptr);
  TFEtherCATMaster_PDO_Map_Insert insert(ctx, nullptr);
  master.SetChildDialogs(&selectDev, &slotsDlg, &pdoMap, &insert);
  master.show();

  // ---- The largest shared file: which device has the most entries ----
  const fs::path largest = esi / "Beckhoff ELM37xx.xml";
  QElapsedTimer t;
  t.start();
  fake.files.answers.push_back(FromPath(largest));
  master.Btn_Add_EtherCAT_Slave->click();
  const double addMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
  if (master.DevList.empty()) {
    std::printf("could not add %s\n", largest.string().c_str());
    return 1;
  }
  std::printf("add %s: %.1f ms, %zu entries (process data + CoE objects)\n",
              largest.filename().string().c_str(), addMs, Entries(master.DevList[0]));
  if (auto err = Save_Configuration(master.DevList, ctx.project.folder))
    std::printf("save failed: %s\n", err->c_str());
  {
    ESI_DecodeCache warm;
    TimeCoreLoad(ctx.project.folder, warm);
    for (int i = 0; i < 3; ++i) {
      const double core = TimeCoreLoad(ctx.project.folder, warm);
      std::printf("show, 1 slave (%s): %.1f ms; core load alone %.1f ms\n",
                  largest.filename().string().c_str(), TimeShow(master), core);
    }
  }
  master.PC_EtherCAT->setCurrentWidget(master.TS_CoE);
  Save(&master, out, "ethercat_master_coe");
  master.PC_EtherCAT->setCurrentWidget(master.TS_ProcessData);
  master.show();

  // PDO mapping and insertion on the same slave.
  TESI_File& big = master.DevList[0];
  PDO_Mapping_Begin(big);
  pdoMap.Device = &big;
  pdoMap.show();
  pdoMap.ACG_PDO_Map->setCurrentCell(0, 1);
  pdoMap.ACG_PDO_MapClickCell(1);
  Save(&pdoMap, out, "ethercat_pdo_mapping");
  std::vector<std::shared_ptr<const TPDOMapVar>> candidates(big.List_In_Elemnts_PDO.begin(),
                                                            big.List_In_Elemnts_PDO.end());
  insert.SetCandidates(candidates);
  Save(&insert, out, "ethercat_pdo_map_insert");
  PDO_Mapping_Cancel(big);
  pdoMap.Device = nullptr;

  // A modular slave for the master and slot windows, added next to the big one.
  fake.modal.SetScript("TFEtherCATMaster_SelectDev",
                       [](QDialog& d) { static_cast<TFEtherCATMaster_SelectDev&>(d).Btn_OK->click(); });
  fake.files.answers.push_back(FromPath(esi / "INOVANCE_GL20_RTU_ECT32_3.1.2.0.xml"));
  master.Btn_Add_EtherCAT_Slave->click();
  master.EtherCAT_Devices->setCurrentCell(static_cast<int>(master.DevList.size()) - 1, 1);
  master.EtherCAT_DevicesClick();
  Save(&master, out, "ethercat_master");
  slotsDlg.ESIFile = &master.DevList.back();
  slotsDlg.show();
  slotsDlg.ACG_Slots->setCurrentCell(0, 0);
  slotsDlg.ACG_SlotsClickCell(1);
  Save(&slotsDlg, out, "ethercat_slots");
  slotsDlg.ESIFile = nullptr;

  // Device selection as it shows for a file with several devices.
  {
    std::string error;
    auto info = DecodeESIFile(esi / "Somanet_CiA402-multi.xml", esi, &error);
    if (info) {
      std::vector<TDeviceChoiceRow> rows;
      for (const TDevice& d : info->Descriptions->Devices)
        rows.push_back({std::string(d.Name), info->Vendor ? std::string(info->Vendor->Name) : std::string(),
                        std::string(d.DeviceType.ProductCode), std::string(d.DeviceType.RevisionNo)});
      selectDev.SetDevices(rows);
      Save(&selectDev, out, "ethercat_select_device");
    }
  }

  // ---- A project of 100 slaves (terminals of three kinds) ----
  master.hide();
  {
    TDevList list;
    ESI_DecodeCache cache;
    const std::pair<const char*, int> kinds[] = {
        {"Beckhoff EL1xxx.xml", 5}, {"Beckhoff EL7xxx.xml", 3}, {"Beckhoff EL9xxx.xml", 2}};
    for (auto [file, device] : kinds)
      fs::copy_file(esi / file, ESIFilesFolder(ctx.project.folder) / file,
                    fs::copy_options::overwrite_existing);
    size_t entries = 0;
    for (int i = 0; i < 100; ++i) {
      auto [file, device] = kinds[i % 3];
      TESI_File s;
      s.SetDecodedESI(
          cache.Get(ESIFilesFolder(ctx.project.folder) / file, ESIFilesFolder(ctx.project.folder)), file);
      s.DeviceIndex = device;
      s.PrepareDevice();
      s.NodeAddress = std::to_string(i + 1);
      entries += Entries(s);
      list.push_back(std::move(s));
    }
    if (auto err = Save_Configuration(list, ctx.project.folder))
      std::printf("save failed: %s\n", err->c_str());
    std::printf("100-slave project: %zu entries in all\n", entries);
  }
  {
    ESI_DecodeCache warm;
    TimeCoreLoad(ctx.project.folder, warm);
    for (int i = 0; i < 3; ++i) {
      const double core = TimeCoreLoad(ctx.project.folder, warm);
      std::printf("show, 100 slaves: %.1f ms; core load alone %.1f ms\n", TimeShow(master), core);
    }
  }
  Save(&master, out, "ethercat_master_100");

  // A small project confirmed with OK, kept in <png folder>/project for rez4410-cli ethercat-show.
  {
    const fs::path projects = ToPath(out) / "project";
    fs::remove_all(projects);  // a project left by an earlier run
    fs::create_directories(projects);
    CreateNewProject(projects, "Shown");
    ctx.project.Open(projects, "Shown");
    master.hide();
    master.show();
    fake.files.answers.push_back(FromPath(fs::path(REZ_TEST_DATA) / "ecwin" / "modular_window.xml"));
    master.Btn_Add_EtherCAT_Slave->click();
    master.EtherCAT_Devices->setCurrentCell(0, 1);
    master.EtherCAT_DevicesClick();
    master.EtherCAT_Devices->SetValue(6, 1, "1001");
    master.EtherCAT_Devices->SetValue(7, 1, "left coupler");
    for (TGrid* g : {master.ACG_EtherCATM_PD_Input, master.ACG_EtherCATM_PD_Output})
      for (int r = 1; r < g->RowCount(); ++r) {
        g->SetValue(5, r, QString::number(100 + r));
        g->SetValue(6, r, "0");
        g->SetValue(7, r, QStringLiteral("var%1").arg(r));
      }
    master.Btn_OK->click();
    for (const QString& t : fake.boxes.Texts()) std::printf("box: %s\n", qPrintable(t));
    std::printf("OK %s: %s\n", master.result() == QDialog::Accepted ? "accepted" : "refused",
                EtherCATMasterFile(ctx.project.folder).string().c_str());
  }
  return 0;
}
