// The application shell on a temporary program folder with scripted services: start-up,
// step dispatch, projects, options, update check and about box.
#include <QCheckBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>

#include "core/app/Settings.h"
#include "gui/app/UAbout.h"
#include "gui/app/UNew_Project.h"
#include "gui/app/UOpenConf.h"
#include "gui/app/USoftOptions.h"
#include "gui/app/UTesseloneFirmWare.h"
#include "gui/app/UpdateCheck.h"
#include "gui/kit/Application.h"
#include "gui/kit/FakeServices.h"

using namespace rez;
namespace fs = std::filesystem;

namespace {

// A program folder, the fakes and a context; the main window is made on demand so a test can
// prepare the folder first.
struct Shell {
  // The temporary folder is declared first because members are built in declaration order and
  // `ctx` derives its program folders from `dir.path()`. If it were declared after `ctx`, that
  // path would be read before the folder exists.
  QTemporaryDir dir;
  TFakeServices fake;
  // The context gets the fakes' services. Message boxes, modal runs, HTTP requests and opened URLs
  // from the shell therefore land in `fake`, where each test inspects them.
  TAppContext ctx{TProgramFolders::FromProgramFolder(ToPath(dir.path())), fake.Services()};
  // Stays null until `Start`. The window acts on the stored settings and project folders when it
  // is built, as the start-up tests show, so settings and folders must be prepared before calling
  // `Start`.
  std::unique_ptr<TFTesseloneFirmWare> main;

  // A host under the reserved .invalid domain, so an update check through an untouched context
  // cannot reach a real server. Tests that want answers replace it with a local host.
  Shell() { ctx.makerHost = "www.maker.invalid"; }
  fs::path Root() const { return ctx.folders.program; }
  // Creates the parent folders first, so a path such as LANGUAGE/x.lng works on an empty program
  // folder. The stream is a temporary, so the text is flushed and the file closed at the end of
  // the statement.
  void Write(const fs::path& rel, const std::string& text) {
    fs::create_directories((Root() / rel).parent_path());
    std::ofstream(Root() / rel) << text;
  }
  // Writes the settings file before `Start` so the window starts from it. `Save_Setting` returns
  // an empty or false result on success, which the negation checks. A failing QVERIFY here returns
  // only from this helper.
  void StoreSettings(const std::string& project, const std::string& language = "English") {
    TSettings s;
    s.projectName = project;
    s.language = language;
    QVERIFY(!Save_Setting(s, ctx.SettingsFile()));
  }
  // Replaces any earlier window. The returned reference stays valid as long as the shell keeps
  // `main`.
  TFTesseloneFirmWare& Start() {
    main = std::make_unique<TFTesseloneFirmWare>(ctx);
    return *main;
  }
};

// A one-request-at-a-time HTTP server on 127.0.0.1 that answers with a fixed body (or stays
// silent), and keeps the last request.
class LocalHttp : public QObject {
 public:
  // Sent as-is after the headers, with `Content-Length` set to its size.
  QByteArray body;
  // When set, a complete request is read but never answered and the socket stays open, so the
  // client has to give up on its own.
  bool silent = false;
  // Collects every byte from every connection and is never cleared, so it holds the whole request
  // stream seen so far.
  QByteArray lastRequest;
  LocalHttp() {
    // Port 0 lets the system pick a free port. `Host` reads the chosen port back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      // Drains every pending connection, not just one, in case several arrive before the signal is
      // handled.
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] {
          lastRequest += s->readAll();
          // A GET carries no body, so the blank line ending the headers marks a complete request.
          // Partial reads just return and wait for more.
          if (!lastRequest.contains("\r\n\r\n") || silent) return;
          // `Content-Length` and `Connection: close` tell the client where the body ends. This
          // matters for the 100000-byte body in the size-limit test.
          s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                   QByteArray::number(body.size()) + "\r\n\r\n" + body);
          s->disconnectFromHost();
        });
        // Answered sockets are freed once they close. Sockets kept open in silent mode are
        // children of `server_` and go when it is destroyed.
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(server_.serverPort()); }

 private:
  QTcpServer server_;
};

// Clicks a check box on its box (its geometry is wider than the part that reacts).
void Tick(QCheckBox* cb) { QTest::mouseClick(cb, Qt::LeftButton, {}, QPoint(6, cb->height() / 2)); }

}  // namespace

class TstApp : public QObject {
  Q_OBJECT

 private slots:
  void firstStartWithoutSettingsFile() {
    Shell sh;
    auto& w = sh.Start();
    for (const char* d : {"MASTER", "PROJECTS", "LANGUAGE"}) QVERIFY(fs::is_directory(sh.Root() / d));
    // The title is compared exactly, including its trailing space.
    QCOMPARE(w.windowTitle(), QString("Orvane - Configurator REZ4410 - EtherCAT Master / OPC UA Server "));
    QCOMPARE(w.size(), QSize(694, 440));
    QCOMPARE(w.Btn_Update_Device->pos(), QPoint(80, 288));
    QCOMPARE(w.Separator->geometry(), QRect(10, 339, 674, 1));
    QCOMPARE(w.L_Conf_1->text(), QString("None Configuration Opened "));
    QCOMPARE(w.L_Conf_2->text(), QString("Use Step1 to open or create new configuration"));
    // Without both the internet and update flags the timer is not started. Its interval is in
    // milliseconds, so 60000 is one minute.
    QVERIFY(!w.Timer_Update->isActive());
    QCOMPARE(w.Timer_Update->interval(), 60000);
    QStringList created;  // every dialog once, in the documented creation order
    // `className` carries the namespace prefix, which is removed so the list reads as plain class
    // names.
    for (QDialog* d : w.Dialogs()) created << QString(d->metaObject()->className()).remove("rez::");
    QCOMPARE(created, (QStringList{"TFNew_Project", "TFOpenConf", "TFAbout", "TFSoftOptions", "TFEtherCATMaster",
                                   "TFEtherCATMaster_SelectDev", "TFParGen", "TFBoot", "TFOPC_UA_Server_Access",
                                   "TFEtherCATMaster_Slots", "TFEtherCATMaster_PDO_Mapping",
                                   "TFEtherCATMaster_PDO_Map_Insert"}));

    // These four steps need an open project. The box list is cleared before each click, so each
    // button is checked to show exactly one error box.
    for (QPushButton* b : {w.Btn_Set_Communication, w.Btn_EtherCAT_Set_Access, w.Btn_OPC_UA_Server_Access,
                           w.Btn_Update_Device}) {
      sh.fake.boxes.shown.clear();
      QTest::mouseClick(b, Qt::LeftButton);
      QCOMPARE(sh.fake.boxes.Texts(), QStringList{"Error! Project not Valid"});
      QCOMPARE(sh.fake.boxes.shown[0].kind, TFakeMessageBoxes::KError);
    }
    sh.fake.boxes.shown.clear();
    // These four steps need no project. Their dialogs go to the fake modal runner, which records
    // each class name. No script is set, so each run ends without any action.
    for (QPushButton* b : {w.Btn_New_Project, w.Btn_Open_Project, w.Btn_Information, w.Btn_Options})
      QTest::mouseClick(b, Qt::LeftButton);
    QVERIFY(sh.fake.boxes.shown.empty());
    QCOMPARE(sh.fake.modal.runs, (QStringList{"TFNew_Project", "TFOpenConf", "TFAbout", "TFSoftOptions"}));
    // Nothing has written the settings yet; only the close below does.
    QVERIFY(!fs::exists(sh.ctx.SettingsFile()));
    w.show();
    QTest::mouseClick(w.Btn_Close, Qt::LeftButton);  // closing always writes the settings
    QVERIFY(!w.isVisible());
    QVERIFY(fs::exists(sh.ctx.SettingsFile()));
  }

  // The settings name a project whose folder is missing, so nothing is opened. The stored name is
  // still written back unchanged on close.
  void storedProjectWhoseFolderWasDeleted() {
    Shell sh;
    sh.StoreSettings("Plant");
    auto& w = sh.Start();
    QVERIFY(!sh.ctx.project.IsOpen());
    QCOMPARE(w.L_Conf_1->text(), QString("None Configuration Opened "));
    QTest::mouseClick(w.Btn_Set_Communication, Qt::LeftButton);
    QCOMPARE(sh.fake.boxes.Texts(), QStringList{"Error! Project not Valid"});
    w.close();
    QCOMPARE(ReadSettings(sh.ctx.SettingsFile()).projectName, std::string("Plant"));
  }

  void storedProjectIsOpenedAtStart() {
    Shell sh;
    sh.StoreSettings("Plant");
    // With the folder present, the stored project is opened during start-up.
    fs::create_directories(sh.Root() / "PROJECTS" / "Plant");
    auto& w = sh.Start();
    QVERIFY(sh.ctx.project.IsOpen());
    QCOMPARE(w.L_Conf_1->text(), QString("Opened Configuration of the Converter : "));
    QCOMPARE(w.L_Conf_2->text(), QString("Plant"));
    // `File` resolves a project file name inside the open project's folder.
    QCOMPARE(sh.ctx.project.File(kOPCUAServerFile), sh.Root() / "PROJECTS" / "Plant" / "OPC_UA_Server.xml");
  }

  // A malformed ParGen.xml makes the build stop with one box and no bank files. Once the file is
  // removed, defaults are used and all three banks appear.
  void updateDeviceBuildsTheImageOfTheOpenProject() {
    Shell sh;
    sh.StoreSettings("Plant");
    const fs::path project = sh.Root() / "PROJECTS" / "Plant";
    sh.Write("PROJECTS/Plant/ParGen.xml", "<ParGen><unclosed>");
    fs::create_directories(project / "bin");
    auto& w = sh.Start();
    // Counts how many of the three image files exist: 0 means nothing was built, 3 means a full
    // image.
    auto banks = [&] {
      int n = 0;
      for (const char* b : {"bank1.bin", "bank2.bin", "bank3.bin"}) n += fs::exists(project / "bin" / b);
      return n;
    };
    QTest::mouseClick(w.Btn_Update_Device, Qt::LeftButton);
    QCOMPARE(sh.fake.boxes.shown.size(), size_t(1));  // the compiler's reason, naming the file
    QVERIFY(sh.fake.boxes.shown[0].text.contains("ParGen.xml"));
    QCOMPARE(banks(), 0);

    fs::remove(project / "ParGen.xml");  // an editor that never saved: defaults
    sh.fake.boxes.shown.clear();
    QTest::mouseClick(w.Btn_Update_Device, Qt::LeftButton);
    QCOMPARE(sh.fake.boxes.Texts(), QStringList());
    // All three banks are written, and no box was shown.
    QCOMPARE(banks(), 3);
  }

  // The `bin` folder is prepared before `Start`. Each step then opens its editor through the modal
  // runner, in click order, with no box shown.
  void stepsOpenTheirEditorsWhenAProjectIsOpen() {
    Shell sh;
    sh.StoreSettings("Plant");
    fs::create_directories(sh.Root() / "PROJECTS" / "Plant" / "bin");
    auto& w = sh.Start();
    for (QPushButton* b : {w.Btn_Set_Communication, w.Btn_EtherCAT_Set_Access, w.Btn_OPC_UA_Server_Access,
                           w.Btn_Update_Device})
      QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(sh.fake.modal.runs,
             (QStringList{"TFParGen", "TFEtherCATMaster", "TFOPC_UA_Server_Access", "TFBoot"}));
    QVERIFY(fs::is_directory(sh.Root() / "PROJECTS" / "Plant" / "ESI_Files"));  // made on show, not at start
    QCOMPARE(sh.fake.boxes.Texts(), QStringList());
  }

  // A folder "Plant" already exists. So "PLANT" collides regardless of letter case, "" gets the
  // empty-name message, and "a?b", ".." and "CON" get the generic one, one box each.
  void newProjectRefusesBadNamesAndStaysOpen() {
    Shell sh;
    fs::create_directories(sh.Root() / "PROJECTS" / "Plant");
    auto& w = sh.Start();
    QStringList focusedAndEmpty;
    // The script runs in place of the dialog's modal loop. It records "text|focus", where a true
    // focus check formats as 1, before trying the names.
    sh.fake.modal.SetScript("TFNew_Project", [&](QDialog& d) {
      auto& n = static_cast<TFNew_Project&>(d);
      focusedAndEmpty << QString("%1|%2").arg(n.E_New_Proj->text()).arg(n.focusWidget() == n.E_New_Proj);
      for (const char* name : {"", "PLANT", "a?b", "..", "CON"}) {
        n.E_New_Proj->setText(QString::fromUtf8(name));
        QTest::mouseClick(n.Btn_OK, Qt::LeftButton);
        // After a refused name the dialog is still shown and the test can type again.
        QVERIFY(n.isVisible());
        QCOMPARE(n.E_New_Proj->text(), QString::fromUtf8(name));  // the typed name stays
      }
      n.E_New_Proj->setText("Plant 2");
      QTest::keyClick(n.E_New_Proj, Qt::Key_Return);  // Enter confirms like OK
    });
    sh.fake.modal.runs.clear();
    QTest::mouseClick(w.Btn_New_Project, Qt::LeftButton);
    QCOMPARE(sh.fake.boxes.Texts(),
             (QStringList{"Error! Name Project is not valid",
                          "Error! Name project is not valid because directory already exists",
                          "Error! Name project is not valid", "Error! Name project is not valid",
                          "Error! Name project is not valid"}));
    // An accepted name gets its folder and `bin` subfolder and becomes the open project.
    QVERIFY(fs::is_directory(sh.Root() / "PROJECTS" / "Plant 2" / "bin"));
    QVERIFY(!fs::exists(sh.Root() / "PROJECTS" / "a?b"));
    QCOMPARE(w.L_Conf_2->text(), QString("Plant 2"));
    // The project context now points at the new folder.
    QCOMPARE(sh.ctx.project.File(kParGenFile), sh.Root() / "PROJECTS" / "Plant 2" / "ParGen.xml");

    // Shown again: the field is emptied and has the focus.
    sh.fake.modal.SetScript("TFNew_Project", [&](QDialog& d) {
      auto& n = static_cast<TFNew_Project&>(d);
      // The second script never presses OK, so this run ends as Cancel.
      focusedAndEmpty << QString("%1|%2").arg(n.E_New_Proj->text()).arg(n.focusWidget() == n.E_New_Proj);
    });
    QTest::mouseClick(w.Btn_New_Project, Qt::LeftButton);
    // Both runs found the field empty and focused: once on first show, once after an accepted
    // name.
    QCOMPARE(focusedAndEmpty, (QStringList{"|1", "|1"}));
    QCOMPARE(w.L_Conf_2->text(), QString("Plant 2"));  // Cancel changes nothing
  }

  // There are no project folders, so the open dialog has an empty list. Pressing OK there closes
  // the project that was open, clears its name and restores the "none opened" labels.
  void openWithNoProjectsLeavesNoProjectOpen() {
    Shell sh;
    sh.StoreSettings("Gone");
    auto& w = sh.Start();
    // Marks the project as open although its folder does not exist.
    sh.ctx.project.Open(sh.ctx.folders.projects, "Gone");  // as if it had been open
    sh.fake.modal.SetScript("TFOpenConf", [&](QDialog& d) {
      auto& o = static_cast<TFOpenConf&>(d);
      QCOMPARE(o.LB_Conf->count(), 0);
      QVERIFY(o.Name_Conf.empty());
      QTest::mouseClick(o.Btn_OK, Qt::LeftButton);
    });
    QTest::mouseClick(w.Btn_Open_Project, Qt::LeftButton);
    QVERIFY(!sh.ctx.project.IsOpen());
    QVERIFY(sh.ctx.project.name.empty());
    QCOMPARE(w.L_Conf_1->text(), QString("None Configuration Opened "));
    QCOMPARE(w.L_Conf_2->text(), QString("Use Step1 to open or create new configuration"));
  }

  // Entries are listed sorted without regard to case (Alpha, beta, PLANT). The open project
  // "Plant" matches "PLANT" in a different case and is pre-selected.
  void openPreselectsTheActiveProjectInAnyLetterCase() {
    Shell sh;
    for (const char* p : {"beta", "PLANT", "Alpha"}) fs::create_directories(sh.Root() / "PROJECTS" / p);
    auto& w = sh.Start();
    sh.ctx.project.Open(sh.ctx.folders.projects, "Plant");
    QString selected;
    sh.fake.modal.SetScript("TFOpenConf", [&](QDialog& d) {
      auto& o = static_cast<TFOpenConf&>(d);
      QStringList items;
      for (int i = 0; i < o.LB_Conf->count(); ++i) items << o.LB_Conf->item(i)->text();
      QCOMPARE(items, (QStringList{"Alpha", "beta", "PLANT"}));
      selected = o.LB_Conf->currentItem()->text();
      QCOMPARE(QString::fromStdString(o.Name_Conf), selected);
      // Row 1 counts from zero, so it is "beta", which OK then opens.
      o.LB_Conf->setCurrentRow(1);  // choosing another entry
      QTest::mouseClick(o.Btn_OK, Qt::LeftButton);
    });
    QTest::mouseClick(w.Btn_Open_Project, Qt::LeftButton);
    QCOMPARE(selected, QString("PLANT"));
    QCOMPARE(sh.ctx.project.name, std::string("beta"));
    QCOMPARE(w.L_Conf_2->text(), QString("beta"));

    // After the active project's folder was deleted, the first entry is pre-selected.
    fs::remove_all(sh.Root() / "PROJECTS" / "beta");
    // This script presses nothing, so the run counts as Cancel and the open project stays "beta".
    sh.fake.modal.SetScript("TFOpenConf", [&](QDialog& d) {
      selected = static_cast<TFOpenConf&>(d).LB_Conf->currentItem()->text();
    });
    QTest::mouseClick(w.Btn_Open_Project, Qt::LeftButton);
    QCOMPARE(selected, QString("Alpha"));
    QCOMPARE(sh.ctx.project.name, std::string("beta"));  // cancelled: unchanged
  }

  // Seven language files at six per page give two pages. Page 1 shows A to F with only Next; page
  // 2 shows G alone with only Previous.
  void optionsLanguagePagesOfSix() {
    Shell sh;
    for (const char* l : {"A", "B", "C", "D", "E", "F", "G"})
      sh.Write(fs::path("LANGUAGE") / (std::string(l) + ".lng"), "");
    sh.Start();
    // The options dialog is shown directly rather than through the modal runner, so the test
    // drives the live window and must hide it afterwards.
    TFSoftOptions& o = *sh.main->FSoftOptions;
    o.show();
    auto shownSlots = [&] {
      QStringList l;
      for (auto* s : o.L_Lang)
        if (!s->isHidden()) l << s->text();
      return l;
    };
    QCOMPARE(o.L_Page->text(), QString("Page 1 / 2"));
    QCOMPARE(shownSlots(), (QStringList{"A", "B", "C", "D", "E", "F"}));
    QVERIFY(o.Btn_Previous->isHidden());
    QVERIFY(!o.Btn_Next->isHidden());
    QTest::mouseClick(o.Btn_Next, Qt::LeftButton);
    QCOMPARE(o.L_Page->text(), QString("Page 2 / 2"));
    QCOMPARE(shownSlots(), QStringList{"G"});
    QVERIFY(!o.Btn_Previous->isHidden());
    QVERIFY(o.Btn_Next->isHidden());
    for (auto* img : o.Img_Lang) QVERIFY(img->isHidden());  // no flag and no DefaultFlag.bmp
    o.hide();
  }

  void languageChosenThenCancelKeepsStoredLanguage() {
    Shell sh;
    // Two translated texts, under the keys STR0 and STR100, are enough to check that both the main
    // window and the dialogs follow the chosen language.
    sh.Write("LANGUAGE/Italiano.lng", "STR0 = Inizio\nSTR100 = Crea Nuova Configurazione\n");
    sh.StoreSettings("", "English");
    auto& w = sh.Start();
    QString selectedLabel;
    // Canned answers are used in order, so the language question is answered Yes.
    sh.fake.boxes.answers = {TMessageBoxes::Yes};
    sh.fake.modal.SetScript("TFSoftOptions", [&](QDialog& d) {
      auto& o = static_cast<TFSoftOptions&>(d);
      QCOMPARE(o.L_Lang[0]->text(), QString("Italiano"));
      QTest::mouseClick(o.L_Lang[0], Qt::LeftButton);
      selectedLabel = o.L_Sel_Lang->text();
      QTest::mouseClick(o.Btn_Cancel, Qt::LeftButton);
    });
    QTest::mouseClick(w.Btn_Options, Qt::LeftButton);
    QCOMPARE(sh.fake.boxes.Texts(),
             QStringList{"Do you want to change the Language from English to Italiano?"});
    QCOMPARE(selectedLabel, QString("Selected Language : Italiano"));
    QCOMPARE(w.L_Begin->text(), QString("Inizio"));                                 // main window at once
    QCOMPARE(w.FNew_Project->windowTitle(), QString("Crea Nuova Configurazione"));  // and the dialogs
    // Cancel keeps the stored language even though the texts were already switched.
    QCOMPARE(sh.ctx.settings.language, std::string("English"));
    w.close();
    QCOMPARE(ReadSettings(sh.ctx.SettingsFile()).language, std::string("English"));
  }

  // No answers are queued, so the confirmation is answered No and neither the texts nor the
  // setting change.
  void languageChangeAnsweredNoChangesNothing() {
    Shell sh;
    sh.Write("LANGUAGE/Italiano.lng", "STR0 = Inizio\n");
    auto& w = sh.Start();
    sh.fake.modal.SetScript("TFSoftOptions", [&](QDialog& d) {
      auto& o = static_cast<TFSoftOptions&>(d);
      // Clicks the flag when it is shown and the name label otherwise, since a language without a
      // flag bitmap hides its image.
      QTest::mouseClick(o.Img_Lang[0]->isHidden() ? static_cast<QWidget*>(o.L_Lang[0]) : o.Img_Lang[0],
                        Qt::LeftButton);
      QTest::mouseClick(o.Btn_OK, Qt::LeftButton);
    });
    QTest::mouseClick(w.Btn_Options, Qt::LeftButton);  // the box is answered No
    QCOMPARE(sh.fake.boxes.shown.size(), size_t(1));
    QCOMPARE(w.L_Begin->text(), QString("Begin"));
    QCOMPARE(sh.ctx.settings.language, std::string("English"));
  }

  // The update box is disabled until the internet box is ticked, and the Check button needs both.
  void updateCheckBoxFollowsInternetAndOkStartsTimerOnce() {
    Shell sh;
    auto& w = sh.Start();
    sh.fake.modal.SetScript("TFSoftOptions", [&](QDialog& d) {
      auto& o = static_cast<TFSoftOptions&>(d);
      o.PC_Options->setCurrentWidget(o.TS_Connection);
      Tick(o.CB_Update);  // disabled: no effect
      QVERIFY(!o.CB_Update->isEnabled());
      QVERIFY(!o.Btn_Check_Update->isEnabled());
      Tick(o.CB_En_Con);
      QVERIFY(o.CB_Update->isEnabled());
      QVERIFY(!o.Btn_Check_Update->isEnabled());
      Tick(o.CB_Update);
      QVERIFY(o.Btn_Check_Update->isEnabled());
      QTest::mouseClick(o.Btn_OK, Qt::LeftButton);
    });
    QTest::mouseClick(w.Btn_Options, Qt::LeftButton);
    // OK with both flags set starts the one-minute timer.
    QVERIFY(w.Timer_Update->isActive());
    QCOMPARE(w.Timer_Update->interval(), 60000);
    QVERIFY(sh.ctx.settings.enableInternet && sh.ctx.settings.enableUpdate);
    // The settings file is read back from disk, not from the context.
    TSettings stored = ReadSettings(sh.ctx.SettingsFile());  // written on OK
    QVERIFY(stored.enableInternet && stored.enableUpdate);
    // Waits 150 ms so that a restarted countdown would show in `remainingTime`.
    QTest::qWait(150);

    // Confirming again leaves the running countdown alone.
    sh.fake.modal.SetScript("TFSoftOptions", [&](QDialog& d) {
      auto& o = static_cast<TFSoftOptions&>(d);
      QVERIFY(o.CB_En_Con->isChecked() && o.CB_Update->isChecked());
      QTest::mouseClick(o.Btn_OK, Qt::LeftButton);
    });
    QTest::mouseClick(w.Btn_Options, Qt::LeftButton);
    QVERIFY(w.Timer_Update->isActive());
    // Less than 59900 ms left after the 150 ms wait means the countdown kept running rather than
    // starting over.
    QVERIFY2(w.Timer_Update->remainingTime() < 60000 - 100, "the countdown was restarted");

    // Internet off: the timer stops, the update tick is kept.
    sh.fake.modal.SetScript("TFSoftOptions", [&](QDialog& d) {
      auto& o = static_cast<TFSoftOptions&>(d);
      // Unticking the internet box disables the update box but leaves its tick, and the stored
      // update flag stays set.
      Tick(o.CB_En_Con);
      QVERIFY(!o.CB_Update->isEnabled());
      QVERIFY(o.CB_Update->isChecked());
      QTest::mouseClick(o.Btn_OK, Qt::LeftButton);
    });
    QTest::mouseClick(w.Btn_Options, Qt::LeftButton);
    QVERIFY(!w.Timer_Update->isActive());
    QVERIFY(sh.ctx.settings.enableUpdate);
  }

  void timerWithBothFlagsAtStartAndItsTick() {
    Shell sh;
    TSettings s;
    // Both flags are stored before `Start`, so the timer runs from the moment the window is built.
    s.enableInternet = s.enableUpdate = true;
    QVERIFY(!Save_Setting(s, sh.ctx.SettingsFile()));
    auto& w = sh.Start();
    QVERIFY(w.Timer_Update->isActive());
    QCOMPARE(w.Timer_Update->interval(), 60000);

    sh.ctx.makerHost = "127.0.0.1:1";  // the fake HTTP client answers; nothing is sent
    // 2.013 is newer than the 1.000 the about box shows, so a new-version link is expected.
    sh.fake.http.answer = "VER. 2.013";
    w.show();
    // Calls the timer slot directly instead of waiting a minute.
    w.Timer_UpdateTimer();
    QCOMPARE(sh.fake.http.requested.size(), 1);
    QCOMPARE(sh.fake.http.requested[0].path(), QString("/home/download/GetversionSW.asp"));
    QCOMPARE(sh.fake.http.requested[0].query(), QString("nomesw=REZ4410"));
    QVERIFY(w.LL_Update->isVisible());
    QVERIFY(w.LL_Update->text().contains("New Version Available. Click Here for more Details"));
    // After a newer version is found, the interval becomes 7200000 ms, which is two hours.
    QCOMPARE(w.Timer_Update->interval(), 7200000);
    QVERIFY(w.Timer_Update->isActive());
    // Emitting the link signal directly opens its URL through the fake URL service. Clicking the
    // maker label then opens the home page, and both are recorded in order.
    emit w.LL_Update->linkActivated(
        QString::fromStdString("http://127.0.0.1:1/Home/download/download.asp#ZOR4410"));
    QTest::mouseClick(w.L_Maker, Qt::LeftButton);
    QCOMPARE(sh.fake.urls.opened, (QList<QUrl>{QUrl("http://127.0.0.1:1/Home/download/download.asp#ZOR4410"),
                                               QUrl("http://127.0.0.1:1/HOME/default.asp?frompg=REZ4410")}));

    // An answer of 1.000 is not newer, so the link is hidden again.
    sh.fake.http.answer = "VER. 1.000";
    w.Timer_UpdateTimer();
    QVERIFY(!w.LL_Update->isVisible());
    w.hide();
  }

  // Only a "VER." answer above 1.000 counts as newer. An equal, zero, empty or prefix-less answer
  // does not.
  void versionAnswersFromALocalServer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("newer");
    QTest::newRow("same") << QByteArray("VER. 1.000") << false;
    QTest::newRow("newer") << QByteArray("VER. 2.013") << true;
    QTest::newRow("zero") << QByteArray("VER. 0.000") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("short") << QByteArray("1.5") << false;
  }
  void versionAnswersFromALocalServer() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, newer);
    LocalHttp server;
    server.body = answer;
    // The real client talks to `LocalHttp` on the loopback interface. It is declared before `sh`,
    // so it is destroyed after the context that points to it.
    TQtHttpClient http;
    Shell sh;
    sh.ctx.services.http = &http;
    sh.ctx.makerHost = server.Host();
    QCOMPARE(Check_Version(sh.ctx), newer);
    // Checks the exact request line, an Accept header for HTML, and that no cookie header is sent.
    QVERIFY(server.lastRequest.startsWith("GET /home/download/GetversionSW.asp?nomesw=REZ4410 HTTP/1.1\r\n"));
    QVERIFY(server.lastRequest.contains(
        "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"));
    QVERIFY(!server.lastRequest.toLower().contains("\r\ncookie:"));
  }

  void optionsCheckButtonShowsTheResult() {
    LocalHttp server;
    server.body = "VER. 2.013";
    TQtHttpClient http;
    Shell sh;
    sh.ctx.services.http = &http;
    sh.Start();
    // The host is set after `Start`. The check still reaches the local server because the host is
    // read from the context when the button is pressed.
    sh.ctx.makerHost = server.Host();
    TFSoftOptions& o = *sh.main->FSoftOptions;
    o.show();
    o.PC_Options->setCurrentWidget(o.TS_Connection);
    QVERIFY(o.LL_Check_Update->isHidden());
    o.CB_En_Con->setChecked(true);
    o.CB_Update->setChecked(true);
    // After the boxes are ticked from code, `Update_CheckBox` recomputes the enabled states so
    // that Check can be clicked.
    o.Update_CheckBox();
    QTest::mouseClick(o.Btn_Check_Update, Qt::LeftButton);
    QVERIFY(o.LL_Check_Update->isVisible());
    QVERIFY(o.LL_Check_Update->text().contains("New Version Available. Click Here for more Details"));
    // The link names the configured host followed by the download page.
    QVERIFY(o.LL_Check_Update->text().contains(QString::fromStdString(server.Host()) +
                                               "/Home/download/download.asp#ZOR4410"));
    server.body = "VER. 0.000";
    QTest::mouseClick(o.Btn_Check_Update, Qt::LeftButton);
    QCOMPARE(o.LL_Check_Update->text(), QString("No Update Available"));
    o.hide();
  }

  void silentOrEndlessServerDoesNotHoldTheWindow() {
    LocalHttp server;
    server.silent = true;
    // The client gets a 300 ms time limit and a 16-byte size limit.
    TQtHttpClient http(std::chrono::milliseconds(300), 16);
    QElapsedTimer t;
    t.start();
    QVERIFY(http.Get(QUrl(QString::fromStdString("http://" + server.Host() + "/x"))).isEmpty());
    // A server that never answers yields an empty result well within 5 seconds.
    QVERIFY(t.elapsed() < 5000);

    LocalHttp big;
    big.body = "VER. 2.013" + QByteArray(100000, ' ');
    // The body is cut to its first 16 bytes: the 10 characters of "VER. 2.013" plus 6 spaces.
    QCOMPARE(http.Get(QUrl(QString::fromStdString("http://" + big.Host() + "/x"))),
             QByteArray("VER. 2.013      "));
  }

  void reservedHostIsNeverAsked() {
    TQtHttpClient http;
    QElapsedTimer t;
    t.start();
    // A .invalid host returns empty within one second.
    QVERIFY(http.Get(QUrl("http://update.rez4410.invalid/home")).isEmpty());
    QVERIFY(t.elapsed() < 1000);
    Shell sh;
    sh.ctx.makerHost = MakerHost();  // the default build's host
    // With the built-in host the check is false and the fake HTTP client records no request.
    QVERIFY(!Check_Version(sh.ctx));
    QVERIFY(sh.fake.http.requested.isEmpty());
  }

  void aboutBoxShowsTheProductAndOpensTheHomePage() {
    Shell sh;
    sh.Start();
    sh.ctx.makerHost = "127.0.0.1:1";
    TFAbout& a = *sh.main->FAbout;
    a.show();
    QCOMPARE(a.size(), QSize(425, 148));
    QCOMPARE(a.TitleBand()->L_Heading->text(), QString("EtherCAT Master / OPC UA Server - Converter"));
    QCOMPARE(a.L_Code->text(), QString("REZ4410"));
    QCOMPARE(a.L_Version->text(), QString("1.000"));
    QCOMPARE(a.L_Doc->text(), QString("VED4410"));
    QTest::mouseClick(a.L_Maker, Qt::LeftButton);
    // Both the maker label and the logo open the same home page, so two URLs are recorded.
    QTest::mouseClick(a.Img_Logo, Qt::LeftButton);
    QCOMPARE(sh.fake.urls.opened.size(), 2);
    QCOMPARE(sh.fake.urls.opened[0], QUrl("http://127.0.0.1:1/HOME/default.asp?frompg=REZ4410"));
    a.hide();
  }
};

int main(int argc, char** argv) {
  // The application object must exist before the test object and its widgets are created.
  TRezApplication app(argc, argv);
  TstApp t;
  return QTest::qExec(&t, argc, argv);
}
#include "tst_app.moc"
