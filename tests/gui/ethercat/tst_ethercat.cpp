// The five EtherCAT windows on a temporary program folder with one open project, scripted
// message boxes, file picker and child windows: importing ESI files, device selection, slots,
// PDO mapping, validation, OK and Cancel, language texts.
#include <QHeaderView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <memory>

#include "core/app/Project.h"
#include "core/ethercat/EtherCAT_Master_File.h"
#include "gui/ethercat/EcGridParts.h"
#include "gui/ethercat/UEtherCATMaster.h"
#include "gui/ethercat/UEtherCATMaster_PDO_Map_Insert.h"
#include "gui/ethercat/UEtherCATMaster_PDO_Mapping.h"
#include "gui/ethercat/UEtherCATMaster_SelectDev.h"
#include "gui/ethercat/UEtherCATMaster_Slots.h"
#include "gui/kit/FakeServices.h"

using namespace rez;
namespace fs = std::filesystem;

namespace {

// Both folders come from build-defined macros. Tests that need the shared ESI files skip
// themselves when those files are absent.
const fs::path kData = fs::path(REZ_TEST_DATA) / "ecwin";
const fs::path kEsi = fs::path(REZ_ESI_DIR);

struct Fixture {
  QTemporaryDir dir;
  TFakeServices fake;
  // Declared after `dir` and `fake` so both exist when the context is built from them.
  TAppContext ctx{TProgramFolders::FromProgramFolder(ToPath(dir.path())), fake.Services()};
  // Created as the main window does, in its order, then linked.
  std::unique_ptr<TFEtherCATMaster> master;
  std::unique_ptr<TFEtherCATMaster_SelectDev> selectDev;
  std::unique_ptr<TFEtherCATMaster_Slots> slots_;
  std::unique_ptr<TFEtherCATMaster_PDO_Mapping> pdoMap;
  std::unique_ptr<TFEtherCATMaster_PDO_Map_Insert> insert;

  // The folders and project "Line" are created and opened before any window is built, so every
  // window starts with an open project.
  Fixture() {
    ctx.folders.CreateMissing();
    CreateNewProject(ctx.folders.projects, "Line");
    ctx.project.Open(ctx.folders.projects, "Line");
    master = std::make_unique<TFEtherCATMaster>(ctx, nullptr);
    selectDev = std::make_unique<TFEtherCATMaster_SelectDev>(ctx, nullptr);
    slots_ = std::make_unique<TFEtherCATMaster_Slots>(ctx, nullptr);
    pdoMap = std::make_unique<TFEtherCATMaster_PDO_Mapping>(ctx, nullptr);
    insert = std::make_unique<TFEtherCATMaster_PDO_Map_Insert>(ctx, nullptr);
    // Links the master to its four child windows. Adding, slots and PDO mapping go through these
    // instances.
    master->SetChildDialogs(selectDev.get(), slots_.get(), pdoMap.get(), insert.get());
  }
  // Hides every window before the pointers destroy them, insert first and master last.
  ~Fixture() {
    for (QDialog* d : std::initializer_list<QDialog*>{master.get(), selectDev.get(), slots_.get(),
                                                      pdoMap.get(), insert.get()})
      d->hide();
  }
  fs::path Project() const { return ctx.project.folder; }
  fs::path EsiFiles() const { return ESIFilesFolder(Project()); }
  // Showing the master loads the project's configuration.
  void Show() { master->show(); }
  // Picks `file` in the (scripted) open dialog and presses Add.
  void Add(const fs::path& file) {
    // The scripted file picker hands out queued answers in order, so each `Add` consumes one.
    fake.files.answers.push_back(FromPath(file));
    master->Btn_Add_EtherCAT_Slave->click();
  }
  // A copy of a fixture outside the project, as an engineer's download folder.
  fs::path Outside(const char* name) {
    // A folder outside the project, so importing copies the file into ESI_Files. Overwrite lets a
    // test import the same fixture twice.
    const fs::path folder = ToPath(dir.path()) / "downloads";
    fs::create_directories(folder);
    fs::copy_file(kData / name, folder / name, fs::copy_options::overwrite_existing);
    return folder / name;
  }
  void SelectSlave(int row) {
    // The widget row is one less than the slave number. The click handler is called explicitly
    // because `setCurrentCell` from code does not emit a click.
    master->EtherCAT_Devices->setCurrentCell(row - 1, 1);
    master->EtherCAT_DevicesClick();
  }
  QStringList Column(const TGrid* g, int col) const {
    QStringList l;
    // Row 0 is the header, so rows start at 1 and `RowCount` includes the header. A grid with only
    // its empty row has a count of 2.
    for (int r = 1; r < g->RowCount(); ++r) l << g->Value(col, r);
    return l;
  }
  QStringList Boxes() const { return fake.boxes.Texts(); }
};

}  // namespace

class TstEtherCAT : public QObject {
  Q_OBJECT
 private slots:
  void texts_and_layout();
  void esi_folder_made_on_show_only();
  void import_multi_device_file();
  void import_multi_device_cancelled();
  void import_with_missing_inforeference();
  void slots_place_and_clear_renumber_process_data();
  void slots_minimum_instances_and_refusals();
  void pdo_mapping_rules_and_ok();
  void pdo_mapping_cancel_leaves_everything();
  void pdo_mapping_ok_without_changes_keeps_placements();
  void validation_messages_data();
  void validation_messages();
  void grids_commit_when_focus_leaves();
  void ok_commits_open_editor_and_writes_file();
  void cancel_writes_nothing_and_show_reloads();
  void unreadable_file_data();
  void unreadable_file();
  void slaves_that_cannot_be_loaded_are_reported();
  void keyboard_selection_follows_and_keeps_edits();
  void delete_and_move();
  void language_change();
};

void TstEtherCAT::texts_and_layout() {
  Fixture f;
  TFEtherCATMaster& m = *f.master;
  QCOMPARE(m.windowTitle(), QString("EtherCAT Master Access"));
  QCOMPARE(m.size(), QSize(1150, 660));
  QCOMPARE(f.selectDev->size(), QSize(1000, 337));
  QCOMPARE(f.slots_->size(), QSize(1160, 337));
  QCOMPARE(f.pdoMap->size(), QSize(960, 337));
  QCOMPARE(f.insert->size(), QSize(660, 337));
  QCOMPARE(m.EtherCAT_Devices->ColCount(), 8);
  QCOMPARE(m.ACG_EtherCATM_PD_Input->ColCount(), 8);
  QCOMPARE(m.ACG_EtherCATM_COE_Object->ColCount(), 17);
  QCOMPARE(CornerCaption(m.EtherCAT_Devices), QString("N"));
  QCOMPARE(m.EtherCAT_Devices->Header(6), QString("Node Address"));
  QCOMPARE(m.EtherCAT_Devices->HeaderHint(6), QString("Insert the Node Address of EtherCAT Slave"));
  QCOMPARE(m.ACG_EtherCATM_PD_Output->HeaderHint(5),
           QString("Insert the Position where read the data in internal array"));
  QCOMPARE(m.ACG_EtherCATM_COE_Object->Header(16), QString("Mnemonic"));
  QCOMPARE(m.ACG_EtherCATM_COE_Object->HeaderHint(16), QString("Insert a Description of CoE Object"));
  // GridHint: header cells of columns from 1 only.
  QCOMPARE(m.GridHint(m.EtherCAT_Devices, 1, 0), QString("Enable/Disable EtherCAT Slave selected"));
  // Hints are given only for header cells from column 1 on. Column 0 and data rows get none.
  QCOMPARE(m.GridHint(m.EtherCAT_Devices, 0, 0), QString());
  QCOMPARE(m.GridHint(m.EtherCAT_Devices, 1, 1), QString());
  QCOMPARE(m.Btn_PDO_Mapping_EtherCAT_Slave->text(), QString("PDO Map"));
  QCOMPARE(m.Btn_Move_Down->toolTip(), QString("Move the selected EtherCAT Slave down in the list"));
  QCOMPARE(m.PC_EtherCAT->currentWidget(), m.TS_ProcessData);
  QCOMPARE(f.slots_->ACG_Slots->Header(3), QString("Module Ident"));
  QCOMPARE(f.slots_->L_Modules->text(), QString("List of  available Module for the Selected Slot"));
  QCOMPARE(f.pdoMap->ACG_PDO_Map->Header(4), QString("Editable"));
  QCOMPARE(f.insert->ACG_PDO_Insert->Header(5), QString("Data Type"));
  QCOMPARE(f.selectDev->ACG->Header(4), QString("Revision Number"));
}

// ESI_Files is made on the first show, not when the project is created. With the project closed, a
// show loads nothing and creates no folder anywhere.
void TstEtherCAT::esi_folder_made_on_show_only() {
  Fixture f;
  QVERIFY(!fs::exists(f.EsiFiles()));
  f.Show();
  QVERIFY(fs::is_directory(f.EsiFiles()));
  // Without a project nothing is made anywhere, and the list is empty.
  f.master->hide();
  f.ctx.project.Close();
  f.Show();
  QVERIFY(f.master->DevList.empty());
  QVERIFY(!fs::exists(f.ctx.folders.program / kESIFilesFolderName));
}

// The file holds four devices. Picking the second one (widget row 1) gives `DeviceIndex` 1, an
// enabled slave named after that device, and a copy of the file in ESI_Files.
void TstEtherCAT::import_multi_device_file() {
  const fs::path file = kEsi / "NI9144.xml";
  if (!fs::exists(file)) QSKIP("shared ESI files absent");
  Fixture f;
  f.Show();
  QStringList shownRows;
  f.fake.modal.SetScript("TFEtherCATMaster_SelectDev", [&](QDialog& d) {
    auto& s = static_cast<TFEtherCATMaster_SelectDev&>(d);
    for (int r = 1; r < s.ACG->RowCount(); ++r) shownRows << s.ACG->Value(3, r);
    s.ACG->setCurrentCell(1, 0);  // row 2
    s.Btn_OK->click();
  });
  f.Add(file);
  QCOMPARE(f.fake.modal.runs, QStringList{"TFEtherCATMaster_SelectDev"});
  QCOMPARE(shownRows.size(), 4);
  QVERIFY2(shownRows.at(0).startsWith("#x"), qPrintable(shownRows.at(0)));  // the file's own notation
  QCOMPARE(f.master->DevList.size(), size_t(1));
  const TESI_File& slave = f.master->DevList[0];
  QCOMPARE(slave.DeviceIndex, 1);
  QVERIFY(slave.Enable);
  QCOMPARE(f.master->EtherCAT_Devices->Value(2, 1), QString::fromStdString(std::string(slave.Device().Name)));
  QCOMPARE(f.master->EtherCAT_Devices->Value(1, 1), QString("Y"));
  QVERIFY(fs::exists(f.EsiFiles() / "NI9144.xml"));
  QVERIFY(f.Boxes().isEmpty());
}

// The selection window is cancelled, so nothing is added and the master keeps its single empty
// row.
void TstEtherCAT::import_multi_device_cancelled() {
  const fs::path file = kEsi / "NI9144.xml";
  if (!fs::exists(file)) QSKIP("shared ESI files absent");
  Fixture f;
  f.Show();
  f.Add(file);  // the selection window is not scripted: it is cancelled
  QCOMPARE(f.fake.modal.runs, QStringList{"TFEtherCATMaster_SelectDev"});
  QVERIFY(f.master->DevList.empty());
  QCOMPARE(f.master->EtherCAT_Devices->RowCount(), 2);  // one empty row
  QCOMPARE(f.master->EtherCAT_Devices->Value(2, 1), QString());
}

void TstEtherCAT::import_with_missing_inforeference() {
  Fixture f;
  f.Show();
  f.Add(f.Outside("missing_inforef.xml"));
  // The file names a module file that cannot be found, so decoding fails with one error box even
  // though the copy was already made.
  QCOMPARE(f.Boxes(), QStringList{"Error!! File Malformed or No All Reference Files Found"});
  QCOMPARE(f.fake.boxes.shown.at(0).kind, TFakeMessageBoxes::KError);
  QVERIFY(f.master->DevList.empty());
  QVERIFY(fs::exists(f.EsiFiles() / "missing_inforef.xml"));  // the copy stays
  // Picked where it already lies: used in place, the module file is not looked for.
  f.fake.boxes.shown.clear();
  f.Add(f.EsiFiles() / "missing_inforef.xml");
  QVERIFY(f.Boxes().isEmpty());
  QCOMPARE(f.master->DevList.size(), size_t(1));
}

namespace {
// Adds the modular fixture (one device: no selection window) and selects it.
void AddModular(Fixture& f) {
  f.Show();
  f.Add(f.Outside("modular_window.xml"));
  QCOMPARE(f.master->DevList.size(), size_t(1));
  f.SelectSlave(1);
}
}  // namespace

// The modular fixture has slots Chan_0 and Chan_1, each offering "One input" (ident 1) and "Two
// inputs" (ident 2). Filling both slots with two inputs adds four Slot rows after the one status
// row.
void TstEtherCAT::slots_place_and_clear_renumber_process_data() {
  Fixture f;
  AddModular(f);
  TFEtherCATMaster& m = *f.master;
  QVERIFY(m.Btn_Slots_Conf_EtherCAT_Slave->isEnabled());
  const QStringList before = f.Column(m.ACG_EtherCATM_PD_Input, 2);
  QVERIFY2(before.size() >= 1 && before.at(0).endsWith("_Status_Status word"), qPrintable(before.join('|')));

  // Place "Two inputs" into both instances.
  QStringList slotNames;
  f.fake.modal.SetScript("TFEtherCATMaster_Slots", [&](QDialog& d) {
    auto& s = static_cast<TFEtherCATMaster_Slots&>(d);
    slotNames = f.Column(s.ACG_Slots, 1);
    for (int row : {1, 2}) {
      s.ACG_Slots->setCurrentCell(row - 1, 0);
      // Selecting a slot fills the module list for it.
      s.ACG_SlotsClickCell(row);
      QCOMPARE(f.Column(s.ACG_Modules, 2), (QStringList{"One input", "Two inputs"}));
      QCOMPARE(f.Column(s.ACG_Modules, 1), (QStringList{"1", "2"}));
      // Widget row 1 is "Two inputs".
      s.ACG_Modules->setCurrentCell(1, 0);
      s.Btn_SelectModule->click();
      QCOMPARE(s.ACG_Slots->Value(2, row), QString("Two inputs"));
    }
    s.Btn_OK->click();
  });
  m.Btn_Slots_Conf_EtherCAT_Slave->click();
  QCOMPARE(slotNames, (QStringList{"Chan_0", "Chan_1"}));
  QStringList slotCol = f.Column(m.ACG_EtherCATM_PD_Input, 1);
  QCOMPARE(slotCol.count("Slot"), 4);
  QCOMPARE(m.ACG_EtherCATM_PD_Input->RowCount() - 1, 1 + 4);
  // The row label is read from the header item if one is set, and from the model otherwise. Index
  // 4 is the fifth row, labelled "5".
  QCOMPARE(m.ACG_EtherCATM_PD_Input->verticalHeaderItem(4)
               ? m.ACG_EtherCATM_PD_Input->verticalHeaderItem(4)->text()
               : m.ACG_EtherCATM_PD_Input->model()->headerData(4, Qt::Vertical).toString(),
           QString("5"));

  // Clear the first instance: its two rows go, the rows after it move up.
  f.fake.modal.SetScript("TFEtherCATMaster_Slots", [&](QDialog& d) {
    auto& s = static_cast<TFEtherCATMaster_Slots&>(d);
    s.ACG_Slots->setCurrentCell(0, 0);
    s.Btn_ClestSlot->click();
    QCOMPARE(s.ACG_Slots->Value(2, 1), QString());
    QCOMPARE(s.ACG_Slots->Value(1, 1), QString("Chan_0"));
    s.Btn_OK->click();
  });
  m.Btn_Slots_Conf_EtherCAT_Slave->click();
  // One status row plus the two entries of the second instance, which moved up and keep their _V1
  // and _V2 names.
  QCOMPARE(m.ACG_EtherCATM_PD_Input->RowCount() - 1, 1 + 2);
  const QStringList names = f.Column(m.ACG_EtherCATM_PD_Input, 2);
  QVERIFY2(names.at(1).endsWith("_V1") && names.at(2).endsWith("_V2"), qPrintable(names.join('|')));
  // The cleared instance has no module ident left.
  QCOMPARE(m.DevList[0].Slots_List[0].Select_Module[0].ModuleIdent, std::string());
}

void TstEtherCAT::slots_minimum_instances_and_refusals() {
  Fixture f;
  AddModular(f);
  TFEtherCATMaster& m = *f.master;
  const QStringList before = f.Column(m.ACG_EtherCATM_PD_Input, 2);
  // Clearing every instance of a slot with MinInstances 1: refused, the window stays open.
  bool stayedOpen = false;
  f.fake.modal.SetScript("TFEtherCATMaster_Slots", [&](QDialog& d) {
    auto& s = static_cast<TFEtherCATMaster_Slots&>(d);
    // Clears both instances of the slot, widget rows 0 and 1.
    for (int row : {0, 1}) {
      s.ACG_Slots->setCurrentCell(row, 0);
      s.Btn_ClestSlot->click();
    }
    // OK is refused with one box while the slot has fewer modules than its minimum. The test then
    // records that the window stayed open and cancels it.
    s.Btn_OK->click();
    stayedOpen = s.isVisible();
    s.Btn_Cancel->click();
  });
  m.Btn_Slots_Conf_EtherCAT_Slave->click();
  QVERIFY(stayedOpen);
  QCOMPARE(f.Boxes(), QStringList{"Error!! the Minimun Modules selected mus be 1"});
  QCOMPARE(f.Column(m.ACG_EtherCATM_PD_Input, 2), before);  // Cancel applied nothing

  // No slave selected: 5423 from the button and from a double click; a slave without slots: 5422.
  f.fake.boxes.shown.clear();
  // (-1, -1) leaves no current row. The slots handler and the PDO button then warn with the same
  // text.
  m.EtherCAT_Devices->setCurrentCell(-1, -1);
  m.Slots_Config();
  m.Btn_PDO_Mapping_EtherCAT_Slave->click();
  QCOMPARE(f.Boxes(), (QStringList{"Select a EtherCAT Slave device!", "Select a EtherCAT Slave device!"}));
  QCOMPARE(f.fake.boxes.shown.at(0).kind, TFakeMessageBoxes::KWarning);
  // A slave with no slots, added second through a scripted selection window.
  const fs::path simple = kEsi / "SMC EX260-SECx_V11.xml";
  if (fs::exists(simple)) {
    f.fake.modal.SetScript("TFEtherCATMaster_SelectDev",
                           [](QDialog& d) { static_cast<TFEtherCATMaster_SelectDev&>(d).Btn_OK->click(); });
    f.Add(simple);
    QCOMPARE(m.DevList.size(), size_t(2));
    f.SelectSlave(2);
    // The slots button is disabled for this slave. A double click still reaches the handler, which
    // reports that the slave has no slots.
    QVERIFY(!m.Btn_Slots_Conf_EtherCAT_Slave->isEnabled());
    f.fake.boxes.shown.clear();
    // Widget row 1 is slave 2.
    emit m.EtherCAT_Devices->cellDoubleClicked(1, 2);
    QCOMPARE(f.Boxes(), QStringList{"No Slots present in this EtherCAT Slave device!"});
  }
}

namespace {
// Scripts the PDO mapping window: `act` runs on it, then OK or Cancel.
void ScriptPdoMap(Fixture& f, std::function<void(TFEtherCATMaster_PDO_Mapping&)> act, bool ok) {
  // `act` is copied into the script because the script outlives this function's parameter.
  f.fake.modal.SetScript("TFEtherCATMaster_PDO_Mapping", [act, ok](QDialog& d) {
    auto& p = static_cast<TFEtherCATMaster_PDO_Mapping&>(d);
    act(p);
    (ok ? p.Btn_OK : p.Btn_Cancel)->click();
  });
}
void ClickPdo(TFEtherCATMaster_PDO_Mapping& p, int row) {
  p.ACG_PDO_Map->setCurrentCell(row - 1, 1);
  // Selecting a PDO row fills its entry list in `ACG_Desc_PDO` and enables or disables Add and
  // Delete.
  p.ACG_PDO_MapClickCell(row);
}
void SetChecked(TGrid* g, int row, bool on) {
  // The widget item at (row - 1, 0) is the cell the grid reads back as column 1 of that row, as
  // the Y/N checks after each call show.
  g->item(row - 1, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}
}  // namespace

void TstEtherCAT::pdo_mapping_rules_and_ok() {
  Fixture f;
  AddModular(f);
  TFEtherCATMaster& m = *f.master;
  QStringList pdoNames, ioCol, editable, descAfterRemove, descAfterAdd, offered;
  bool fixedButtons = true;
  ScriptPdoMap(
      f,
      [&](TFEtherCATMaster_PDO_Mapping& p) {
        // The five PDOs start with Status and Control selected. Only Status is not editable.
        TGrid* g = p.ACG_PDO_Map;
        pdoNames = f.Column(g, 2);
        ioCol = f.Column(g, 3);
        editable = f.Column(g, 4);
        QCOMPARE(f.Column(g, 1), (QStringList{"Y", "N", "N", "N", "Y"}));
        ClickPdo(p, 1);  // the fixed status PDO
        // The fixed status PDO allows neither adding nor deleting entries.
        fixedButtons = p.Btn_AddPDO->isEnabled() || p.Btn_DeletePDO->isEnabled();
        SetChecked(g, 2, true);  // OptA: accepted
        QCOMPARE(g->Value(1, 2), QString("Y"));
        SetChecked(g, 3, true);  // OptB: OptA excludes it
        QCOMPARE(g->Value(1, 3), QString("N"));
        SetChecked(g, 4, true);  // OptC: #x6001:1 is used by OptA
        QCOMPARE(g->Value(1, 4), QString("N"));
        ClickPdo(p, 2);
        QVERIFY(p.Btn_DeletePDO->isEnabled());
        // Widget row 1 is E2, the entry removed from OptA.
        p.ACG_Desc_PDO->setCurrentCell(1, 0);  // E2
        p.Btn_DeletePDO->click();
        descAfterRemove = f.Column(p.ACG_Desc_PDO, 1);
        // The insert window's script must be set before Add is clicked. Capturing by reference is
        // safe because it runs during this call.
        f.fake.modal.SetScript("TFEtherCATMaster_PDO_Map_Insert", [&](QDialog& d) {
          auto& ins = static_cast<TFEtherCATMaster_PDO_Map_Insert&>(d);
          offered = f.Column(ins.ACG_PDO_Insert, 1);
          // The first offered candidate, "Extra in A", is inserted.
          ins.ACG_PDO_Insert->setCurrentCell(0, 0);
          ins.Btn_OK->click();
        });
        p.Btn_AddPDO->click();
        descAfterAdd = f.Column(p.ACG_Desc_PDO, 1);
      },
      true);
  m.Btn_PDO_Mapping_EtherCAT_Slave->click();
  QCOMPARE(pdoNames, (QStringList{"Status", "OptA", "OptB", "OptC", "Control"}));
  QCOMPARE(ioCol, (QStringList{"Input", "Input", "Input", "Input", "Output"}));
  QCOMPARE(editable, (QStringList{"False", "True", "True", "True", "True"}));
  QVERIFY(!fixedButtons);
  QCOMPARE(f.Boxes(), (QStringList{"It is not possible to select this PDO for exclude rules",
                                   "It is not possible to select this PDO for Index/SubIndex already used"}));
  QCOMPARE(descAfterRemove, (QStringList{"E1", "E3"}));
  QCOMPARE(offered, (QStringList{"Extra in A", "Extra in B"}));
  QCOMPARE(descAfterAdd, (QStringList{"E1", "E3", "Extra in A"}));
  // OK: the process data are rebuilt with the mapped PDOs.
  const QStringList names = f.Column(m.ACG_EtherCATM_PD_Input, 2);
  // OK rebuilds the input rows from OptA's edited entries, following the status row.
  QVERIFY2(names.size() >= 4 && names.at(1).endsWith("_OptA_E1") && names.at(2).endsWith("_OptA_E3") &&
               names.at(3).endsWith("_OptA_Extra in A"),
           qPrintable(names.join('|')));
}

// Every change in a cancelled run is undone. The process data stay as they were, and the next run
// shows the original selection and all three OptA entries.
void TstEtherCAT::pdo_mapping_cancel_leaves_everything() {
  Fixture f;
  AddModular(f);
  TFEtherCATMaster& m = *f.master;
  const QStringList before = f.Column(m.ACG_EtherCATM_PD_Input, 2);
  ScriptPdoMap(
      f,
      [&](TFEtherCATMaster_PDO_Mapping& p) {
        SetChecked(p.ACG_PDO_Map, 2, true);
        SetChecked(p.ACG_PDO_Map, 1, false);
        ClickPdo(p, 2);
        p.ACG_Desc_PDO->setCurrentCell(0, 0);
        p.Btn_DeletePDO->click();
      },
      false);
  m.Btn_PDO_Mapping_EtherCAT_Slave->click();
  QCOMPARE(f.Column(m.ACG_EtherCATM_PD_Input, 2), before);
  QStringList again, optA;
  ScriptPdoMap(
      f,
      [&](TFEtherCATMaster_PDO_Mapping& p) {
        again = f.Column(p.ACG_PDO_Map, 1);
        ClickPdo(p, 2);
        optA = f.Column(p.ACG_Desc_PDO, 1);
      },
      false);
  m.Btn_PDO_Mapping_EtherCAT_Slave->click();
  QCOMPARE(again, (QStringList{"Y", "N", "N", "N", "Y"}));
  QCOMPARE(optA, (QStringList{"E1", "E2", "E3"}));
}

void TstEtherCAT::pdo_mapping_ok_without_changes_keeps_placements() {
  Fixture f;
  AddModular(f);
  TFEtherCATMaster& m = *f.master;
  // A position and mnemonic typed into the first input row must survive an OK that maps nothing
  // new.
  m.ACG_EtherCATM_PD_Input->SetValue(5, 1, "12");
  m.ACG_EtherCATM_PD_Input->SetValue(7, 1, "state");
  ScriptPdoMap(
      f, [](TFEtherCATMaster_PDO_Mapping& p) { ClickPdo(p, 2); }, true);
  m.Btn_PDO_Mapping_EtherCAT_Slave->click();  // commits the grid first, then maps nothing
  QCOMPARE(m.ACG_EtherCATM_PD_Input->Value(5, 1), QString("12"));
  QCOMPARE(m.ACG_EtherCATM_PD_Input->Value(7, 1), QString("state"));
  // The typed position also reached the slave's data, not just the grid.
  QCOMPARE(m.DevList[0].PD_In_List.at(0).Entry_List.at(0).Position, std::string("12"));
}

void TstEtherCAT::validation_messages_data() {
  // Rows and columns are grid coordinates, with row 1 the first data row, and they refer to slave
  // 2. Positions must be 0 to 1999 and start bits 0 to 7, but the CoE write start bit allows 0 to
  // 8, so 8 passes.
  QTest::addColumn<int>("grid");  // 0 slaves, 1 input, 2 output, 3 CoE
  QTest::addColumn<int>("col");
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("message");
  QTest::newRow("node address") << 0 << 6 << 2 << "x"
                                << "Node Address Error!!! EtherCAT Master Devices List Row 2, the Node "
                                   "Address must be between 0 and 65535";
  QTest::newRow("input position, slot entry") << 1 << 5 << 2 << "2000"
                                              << "EtherCAT Master Devices List Row 2. Process Data Input Row "
                                                 "2. Position Error!!! Position must be between 0 and 1999";
  QTest::newRow("input start bit 8") << 1 << 6 << 1 << "8"
                                     << "EtherCAT Master Devices List Row 2. Process Data Input Row 1. Start "
                                        "Bit Error!!! Start Bit must be between 0 and 7";
  QTest::newRow("output position") << 2 << 5 << 1 << ""
                                   << "EtherCAT Master Devices List Row 2. Process Data Output Row 1. "
                                      "Position Error!!! Position must be between 0 and 1999";
  QTest::newRow("CoE write start bit 9") << 3 << 11 << 3 << "9"
                                         << "EtherCAT Master Devices List Row 2. CoE Object Row 3. Start Bit "
                                            "Write Error!!! Start Bit Write must be between 0 and 8";
  QTest::newRow("CoE write start bit 8 passes") << 3 << 11 << 3 << "8"
                                                << "";
}

void TstEtherCAT::validation_messages() {
  QFETCH(int, grid);
  QFETCH(int, col);
  QFETCH(int, row);
  QFETCH(QString, value);
  QFETCH(QString, message);
  Fixture f;
  f.Show();
  // Two copies of the modular slave. Importing the same file twice adds two slaves.
  f.Add(f.Outside("modular_window.xml"));
  f.Add(f.Outside("modular_window.xml"));
  TFEtherCATMaster& m = *f.master;
  // Slave 1 disabled with a bad node address: never checked. Slave 2 valid everywhere...
  m.EtherCAT_Devices->SetValue(1, 1, "N");
  m.EtherCAT_Devices->SetValue(6, 1, "bad");
  m.EtherCAT_Devices->SetValue(6, 2, "7");
  f.SelectSlave(2);
  for (TGrid* g : {m.ACG_EtherCATM_PD_Input, m.ACG_EtherCATM_PD_Output})
    for (int r = 1; r < g->RowCount(); ++r) {
      // Gives each row a distinct position r, starting at 1, within 0 to 1999.
      g->SetValue(5, r, QString::number(r));
      g->SetValue(6, r, "0");
    }
  TGrid* coe = m.ACG_EtherCATM_COE_Object;
  for (int r = 1; r < coe->RowCount(); ++r) {
    // Enables every CoE object and zeroes the numeric columns that must be valid.
    coe->SetValue(1, r, "Y");
    for (int c : {7, 8, 9, 10, 11, 15}) coe->SetValue(c, r, "0");
  }
  // ... but for the one cell of this case.
  TGrid* target[] = {m.EtherCAT_Devices, m.ACG_EtherCATM_PD_Input, m.ACG_EtherCATM_PD_Output, coe};
  target[grid]->SetValue(col, row, value);
  m.Btn_OK->click();
  if (message.isEmpty()) {
    QVERIFY2(f.Boxes().isEmpty(), qPrintable(f.Boxes().join('\n')));
    QCOMPARE(m.result(), int(QDialog::Accepted));
  } else {
    // A refused OK shows exactly one box, keeps the window open and writes no file.
    QCOMPARE(f.Boxes(), QStringList{message});
    QVERIFY(m.isVisible());
    QVERIFY(!fs::exists(EtherCATMasterFile(f.Project())));
  }
}

void TstEtherCAT::grids_commit_when_focus_leaves() {
  Fixture f;
  AddModular(f);
  TFEtherCATMaster& m = *f.master;
  // Focus changes only take effect in the active window, so the test waits for it.
  QVERIFY(QTest::qWaitForWindowActive(&m));
  TGrid* in = m.ACG_EtherCATM_PD_Input;
  in->setFocus();
  // `Ind_Server` is 0 while the input grid has the focus and -1 once it has left.
  QCOMPARE(m.Ind_Server, 0);
  in->SetValue(7, 1, "typed");
  m.EtherCAT_Devices->setFocus();  // leaving the grid stores its cells into the slave
  QCOMPARE(m.Ind_Server, -1);
  QCOMPARE(m.DevList[0].PD_In_List.at(0).Entry_List.at(0).Mnemonic, std::string("typed"));
  m.EtherCAT_Devices->SetValue(7, 1, "node");
  in->setFocus();
  // Leaving the slave grid likewise stores its mnemonic into the slave.
  QCOMPARE(m.DevList[0].Mnemonic, std::string("node"));
}

void TstEtherCAT::ok_commits_open_editor_and_writes_file() {
  Fixture f;
  AddModular(f);
  TFEtherCATMaster& m = *f.master;
  m.EtherCAT_Devices->SetValue(6, 1, "3");
  for (TGrid* g : {m.ACG_EtherCATM_PD_Input, m.ACG_EtherCATM_PD_Output})
    for (int r = 1; r < g->RowCount(); ++r) {
      // Positions 10 + r give 11 for the first row, as read back below.
      g->SetValue(5, r, QString::number(10 + r));
      g->SetValue(6, r, "0");
    }
  // The engineer is still typing the mnemonic when pressing OK.
  m.EtherCAT_Devices->setCurrentCell(0, 6);
  // Widget column 6 is grid column 7, the mnemonic. An editor is opened on it and typed into but
  // not closed.
  m.EtherCAT_Devices->editItem(m.EtherCAT_Devices->item(0, 6));
  auto* editor =
      qobject_cast<QLineEdit*>(m.EtherCAT_Devices->indexWidget(m.EtherCAT_Devices->currentIndex()));
  QVERIFY(editor);
  editor->setText("Coupler left");
  m.Btn_OK->click();
  QVERIFY2(f.Boxes().isEmpty(), qPrintable(f.Boxes().join('\n')));
  QCOMPARE(m.result(), int(QDialog::Accepted));
  QVERIFY(!m.isVisible());
  TDevList back;
  // The file is read back independently of the window to check what was saved.
  QCOMPARE(Load_Configuration(back, f.Project()).status, XmlLoadResult::Ok);
  QCOMPARE(back.size(), size_t(1));
  QCOMPARE(back[0].Mnemonic, std::string("Coupler left"));
  QCOMPARE(back[0].NodeAddress, std::string("3"));
  QCOMPARE(back[0].PD_In_List.at(0).Entry_List.at(0).Position, std::string("11"));
  // Shown again: the saved list.
  f.Show();
  QCOMPARE(m.EtherCAT_Devices->Value(7, 1), QString("Coupler left"));
  QCOMPARE(m.ACG_EtherCATM_PD_Input->Value(5, 1), QString("11"));
}

void TstEtherCAT::cancel_writes_nothing_and_show_reloads() {
  Fixture f;
  AddModular(f);
  TFEtherCATMaster& m = *f.master;
  m.Btn_Cancel->click();
  QCOMPARE(m.result(), int(QDialog::Rejected));
  // Cancel writes no configuration file, and the next show reloads the empty list.
  QVERIFY(!fs::exists(EtherCATMasterFile(f.Project())));
  f.Show();
  QVERIFY(m.DevList.empty());
  QVERIFY(fs::exists(f.EsiFiles() / "modular_window.xml"));  // copies stay
  // With no slave, both process data tabs are hidden and the grids keep one read-only empty row.
  QCOMPARE(m.PC_ProcessData->isTabVisible(0), false);
  QCOMPARE(m.PC_ProcessData->isTabVisible(1), false);
  QCOMPARE(m.ACG_EtherCATM_COE_Object->RowCount(), 2);  // one empty row
  QCOMPARE(m.ACG_EtherCATM_COE_Object->Value(12, 1), QString("N"));
  QVERIFY(m.EtherCAT_Devices->ReadOnly(6, 1));  // the empty row takes no entries
  // The rows filled again over the empty one are editable where the engineer may type.
  f.Add(f.Outside("modular_window.xml"));
  f.SelectSlave(1);
  // After re-adding, the enable and node address cells are editable, the device name is not, and
  // the CoE enable cell is a check box.
  QVERIFY(!m.EtherCAT_Devices->ReadOnly(1, 1));
  QVERIFY(!m.EtherCAT_Devices->ReadOnly(6, 1));
  QVERIFY(m.EtherCAT_Devices->ReadOnly(2, 1));
  QVERIFY(!m.ACG_EtherCATM_COE_Object->ReadOnly(12, 1));
  QVERIFY(m.ACG_EtherCATM_COE_Object->IsCheckBox(12, 1));
  QVERIFY(m.ACG_EtherCATM_COE_Object->ReadOnly(4, 1));
  QVERIFY(!m.ACG_EtherCATM_PD_Input->ReadOnly(5, 1));
}

void TstEtherCAT::unreadable_file_data() {
  QTest::addColumn<bool>("startEmpty");
  QTest::newRow("declined: the window closes") << false;
  QTest::newRow("accepted: kept aside, empty list") << true;
}

void TstEtherCAT::unreadable_file() {
  QFETCH(bool, startEmpty);
  Fixture f;
  const fs::path file = EtherCATMasterFile(f.Project());
  // An unclosed XML document, so the configuration file cannot be parsed.
  const std::string broken = "<EtherCAT_Master><EtherCAT_List_Devices>";
  std::ofstream(file, std::ios::binary) << broken;
  // No closes the window and leaves the file in place. Yes renames it with .unreadable and starts
  // with an empty list.
  f.fake.boxes.answers = {startEmpty ? TMessageBoxes::Yes : TMessageBoxes::No};
  f.Show();
  // Runs queued events before visibility and files are checked.
  QCoreApplication::processEvents();
  QCOMPARE(f.fake.boxes.shown.size(), size_t(1));
  QCOMPARE(f.fake.boxes.shown.at(0).kind, TFakeMessageBoxes::KYesNo);
  QVERIFY(f.Boxes().at(0).contains("EtherCAT_Master.xml"));
  QCOMPARE(f.master->isVisible(), startEmpty);
  fs::path aside = file;
  aside += ".unreadable";
  QCOMPARE(fs::exists(aside), startEmpty);
  QCOMPARE(fs::exists(file), !startEmpty);
  QVERIFY(f.master->DevList.empty());
}

void TstEtherCAT::slaves_that_cannot_be_loaded_are_reported() {
  Fixture f;
  AddModular(f);
  // Valid values so that OK saves the slave.
  f.master->EtherCAT_Devices->SetValue(6, 1, "1");
  for (TGrid* g : {f.master->ACG_EtherCATM_PD_Input, f.master->ACG_EtherCATM_PD_Output})
    for (int r = 1; r < g->RowCount(); ++r) {
      g->SetValue(5, r, "0");
      g->SetValue(6, r, "0");
    }
  f.master->Btn_OK->click();
  QCOMPARE(f.master->result(), int(QDialog::Accepted));
  // Removing the ESI copy leaves a saved slave whose file is gone. The next show warns with the
  // count of such slaves and loads none.
  fs::remove(f.EsiFiles() / "modular_window.xml");
  f.Show();
  QCOMPARE(f.fake.boxes.shown.size(), size_t(1));
  QCOMPARE(f.fake.boxes.shown.at(0).kind, TFakeMessageBoxes::KWarning);
  QVERIFY2(f.Boxes().at(0).startsWith("1 EtherCAT slave(s)"), qPrintable(f.Boxes().at(0)));
  QVERIFY(f.master->DevList.empty());
}

void TstEtherCAT::keyboard_selection_follows_and_keeps_edits() {
  Fixture f;
  AddModular(f);
  f.Add(f.Outside("modular_window.xml"));
  TFEtherCATMaster& m = *f.master;
  f.SelectSlave(1);
  m.ACG_EtherCATM_PD_Input->SetValue(7, 1, "first slave");
  // The Down key moves to slave 2, which shows its own empty mnemonic. Going back up shows the
  // first slave's text again, and slave 2 was not changed by it.
  QTest::keyClick(m.EtherCAT_Devices, Qt::Key_Down);
  QCOMPARE(m.SelectedRow(), 2);
  QCOMPARE(m.ACG_EtherCATM_PD_Input->Value(7, 1), QString());
  QTest::keyClick(m.EtherCAT_Devices, Qt::Key_Up);
  QCOMPARE(m.ACG_EtherCATM_PD_Input->Value(7, 1), QString("first slave"));
  QCOMPARE(m.DevList[1].PD_In_List.at(0).Entry_List.at(0).Mnemonic, std::string());
}

void TstEtherCAT::delete_and_move() {
  Fixture f;
  AddModular(f);
  TFEtherCATMaster& m = *f.master;
  f.Add(f.Outside("modular_window.xml"));
  m.EtherCAT_Devices->SetValue(7, 1, "first");
  m.EtherCAT_Devices->SetValue(7, 2, "second");
  f.SelectSlave(1);
  // Move Up on the first row and Move Down on the last change nothing. Moving down swaps the rows
  // and keeps the moved slave selected.
  m.Btn_Move_Up->click();  // first row: nothing
  QCOMPARE(f.Column(m.EtherCAT_Devices, 7), (QStringList{"first", "second"}));
  m.Btn_Move_Down->click();
  QCOMPARE(f.Column(m.EtherCAT_Devices, 7), (QStringList{"second", "first"}));
  QCOMPARE(m.SelectedRow(), 2);
  m.Btn_Move_Down->click();  // last row: nothing
  QCOMPARE(m.SelectedRow(), 2);
  // Delete asks 5421 with Yes/No/Cancel; only Yes removes.
  f.fake.boxes.answers = {TMessageBoxes::Cancel, TMessageBoxes::Yes};
  m.Btn_Delete_EtherCAT_Slave->click();
  QCOMPARE(m.DevList.size(), size_t(2));
  m.Btn_Delete_EtherCAT_Slave->click();
  QCOMPARE(f.Boxes(), (QStringList{"Do you really want to remove the selected Device?",
                                   "Do you really want to remove the selected Device?"}));
  QCOMPARE(f.fake.boxes.shown.at(0).kind, TFakeMessageBoxes::KYesNoCancel);
  QCOMPARE(f.Column(m.EtherCAT_Devices, 7), QStringList{"second"});
}

void TstEtherCAT::language_change() {
  Fixture f;
  // Puts replacement texts into the language table by number. `Set_Lang` then reads them into
  // headers, hints and buttons, while numbers left unset keep their English text.
  f.ctx.table.Put(5329, "Gerätename");
  f.ctx.table.Put(5336, "Name des Slaves");
  f.ctx.table.Put(5606, "Modul wählen");
  f.ctx.table.Put(5710, "Gewählt");
  f.ctx.table.Put(5806, "Bezeichnung");
  f.ctx.table.Put(5506, "Gerät");
  for (TRezDialog* d : std::initializer_list<TRezDialog*>{f.master.get(), f.selectDev.get(), f.slots_.get(),
                                                          f.pdoMap.get(), f.insert.get()})
    d->Set_Lang();
  QCOMPARE(f.master->EtherCAT_Devices->Header(2), QString("Gerätename"));
  QCOMPARE(f.master->EtherCAT_Devices->HeaderHint(2), QString("Name des Slaves"));
  // The slave grid's hint list takes the same text as its header hint.
  QCOMPARE(f.master->ECATM_Dev.at(1), QString("Name des Slaves"));
  QCOMPARE(f.slots_->Btn_SelectModule->text(), QString("Modul wählen"));
  QCOMPARE(f.slots_->ACG_Slots->Header(4), QString("Module Class"));
  QCOMPARE(f.pdoMap->ACG_PDO_Map->Header(1), QString("Gewählt"));
  QCOMPARE(f.insert->ACG_PDO_Insert->Header(1), QString("Bezeichnung"));
  QCOMPARE(f.selectDev->ACG->Header(1), QString("Gerät"));
}

// Creates the application object, then runs every slot of the test class.
QTEST_MAIN(TstEtherCAT)
#include "tst_ethercat.moc"
