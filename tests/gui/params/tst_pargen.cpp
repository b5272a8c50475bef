// The communication parameters dialog on a temporary program folder with one open project and
// scripted message boxes: octet entry, DHCP greying, change tracking with Cancel, OK with its
// checks and the write, unreadable files, reloading, languages, scrolling and resizing.
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <memory>

#include "core/app/Project.h"
#include "core/common/FileIO.h"
#include "gui/kit/FakeServices.h"
#include "gui/params/UParGen.h"

using namespace rez;
namespace fs = std::filesystem;

namespace {

// The file's bytes; empty when it is absent.
std::string Bytes(const fs::path& p) {
  // ReadFileBytes reports failure through its result. The content is dropped then, so an absent
  // file and an unreadable one both read as empty, and the error text is unused.
  std::string out, error;
  return ReadFileBytes(p, out, error) ? out : std::string();
}

// Members are built in order: folder, fakes, context. The dialog comes last, after a project is
// open, because it is constructed from the context.
struct Fixture {
  QTemporaryDir dir;
  TFakeServices fake;
  TAppContext ctx{TProgramFolders::FromProgramFolder(ToPath(dir.path())), fake.Services()};
  std::unique_ptr<TFParGen> dlg;

  Fixture() {
    // The program folders are created first, since CreateNewProject places the project inside
    // them.
    ctx.folders.CreateMissing();
    OpenProject("Plant North");
    dlg = std::make_unique<TFParGen>(ctx, nullptr);
  }
  // Creates the project and makes it the active one. Called again in a test, it switches the
  // dialog's project between shows.
  void OpenProject(const std::string& name) {
    CreateNewProject(ctx.folders.projects, name);
    ctx.project.Open(ctx.folders.projects, name);
  }
  fs::path File() const { return ctx.project.File(kParGenFile); }
  // Binary mode keeps the bytes exactly as given, with no newline translation. Tests compare them
  // byte for byte later.
  void WriteFile(const std::string& bytes) const { std::ofstream(File(), std::ios::binary) << bytes; }
  std::string ReadFile() const { return Bytes(File()); }
  // Shown as the main window shows it, but without a nested event loop.
  bool Show() {
    dlg->show();
    // qWaitForWindowActive returns false if the dialog does not become active in time, and every
    // test wraps it in QVERIFY.
    return QTest::qWaitForWindowActive(dlg.get());
  }
  template <class T = QWidget>
  T* W(const char* name) const {
    // Looks the control up by object name. qFatal stops the whole run if the name is missing,
    // instead of dereferencing null inside a test.
    T* w = dlg->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no control %s", name);
    return w;
  }
  QString Text(const char* name) const { return W<QLineEdit>(name)->text(); }
  QString FocusName() const {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "-";
  }
};

// Values a configured gateway might hold: everything that passes the checks.
TParGen ValidValues() {
  // Only these three fields change the defaults. With them all checks pass, so OK succeeds unless
  // a test breaks one field.
  TParGen v;
  v.Eth_Conn_Device_Name = "zor4410-line2";
  v.NTP_Server_URL = "pool.ntp.org";
  v.NTP_Poll_Time = "3600";
  return v;
}

QStringList Names(const char* prefix, int from, int to) {
  QStringList l;
  // Names("X", 1, 4) gives X1, X2, X3, X4.
  for (int i = from; i <= to; ++i) l << QString::fromLatin1(prefix) + QString::number(i);
  return l;
}

// The twelve octet edits of server address, mask and gateway, in the order typing runs through
// them.
const QStringList kServerAddressEdits = Names("E_OPC_UA_Server_IP", 1, 4) +
                                        Names("E_OPC_UA_Server_SM", 1, 4) +
                                        Names("E_OPC_UA_Server_GAT", 1, 4);

}  // namespace

class TstParGen : public QObject {
  Q_OBJECT

 private slots:
  void octetEntry_data();
  void octetEntry();
  void dhcpGreysExactlyTheServerAddress();
  void cancelAsksOnlyAfterAChange_data();
  void cancelAsksOnlyAfterAChange();
  void closeBoxClosesWithoutAsking();
  void okWritesTheFileAndCloses();
  void failingOkWritesNothing_data();
  void failingOkWritesNothing();
  void writeFailureKeepsTheDialogOpen();
  void unreadableFileYesOpensOnDefaults();
  void unreadableFileNoLeavesTheDialogClosed();
  void everyShowReloadsTheActiveProject();
  void panelTitlesKeepTheLanguageOfCreation();
  void tabOrderAndSelection();
  void hostNameLimit();
  void widthIsForcedBackAndTheWheelScrollsThePanels();
  void panelsCollapseAndExpand();
};

void TstParGen::octetEntry_data() {
  // Each row names the edit to start in and the keystrokes typed. It also lists the edits to read
  // back, their expected texts and the control expected to hold the focus afterwards.
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QStringList>("edits");
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<QString>("focusAfter");

  QTest::newRow("server address") << "E_OPC_UA_Server_IP1"
                                  << "192.168.0.10" << Names("E_OPC_UA_Server_IP", 1, 4)
                                  << QStringList{"192", "168", "0", "10"} << "E_OPC_UA_Server_IP4";
  // The chain runs on through mask and gateway; dots past its end are swallowed.
  QTest::newRow("address, mask, gateway, end")
      << "E_OPC_UA_Server_IP1"
      << "10.1.2.3.255.255.252.0.10.1.2.254.." << kServerAddressEdits
      << QStringList{"10", "1", "2", "3", "255", "255", "252", "0", "10", "1", "2", "254"}
      << "E_OPC_UA_Server_GAT4";
  // The chain passes from the last primary DNS octet into the secondary DNS. The final dot after
  // the eighth octet is swallowed, and the focus stays on the last edit.
  QTest::newRow("primary DNS into secondary DNS")
      << "E_EthConn_Pri_DNS_IP1"
      << "1.1.1.1.9.9.9.9." << Names("E_EthConn_Pri_DNS_IP", 1, 4) + Names("E_EthConn_Sec_DNS_IP", 1, 4)
      << QStringList{"1", "1", "1", "1", "9", "9", "9", "9"} << "E_EthConn_Sec_DNS_IP4";
  // Only the octet edits treat "." specially.
  QTest::newRow("other fields take a dot")
      << "E_NTP_Server_URL"
      << "10.0.0.1" << QStringList{"E_NTP_Server_URL"} << QStringList{"10.0.0.1"} << "E_NTP_Server_URL";
}

void TstParGen::octetEntry() {
  QFETCH(QString, start);
  QFETCH(QString, keys);
  QFETCH(QStringList, edits);
  QFETCH(QStringList, texts);
  QFETCH(QString, focusAfter);
  Fixture f;
  QVERIFY(f.Show());
  // Each edit holds its old value; focusing selects it, so typing replaces it.
  f.W(start.toLatin1())->setFocus(Qt::OtherFocusReason);
  for (QChar c : keys) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());  // as the keyboard does
  QStringList got;
  for (const QString& e : edits) got << f.Text(e.toLatin1());
  QCOMPARE(got, texts);
  QCOMPARE(f.FocusName(), focusAfter);
}

void TstParGen::dhcpGreysExactlyTheServerAddress() {
  Fixture f;
  QVERIFY(f.Show());
  auto disabled = [&] {
    QStringList l;
    for (QWidget* w : f.dlg->findChildren<QWidget*>())
      if (!w->isEnabled() && !w->objectName().isEmpty()) l << w->objectName();
    l.sort();
    return l;
  };
  // At the start only the WiFi DHCP box is disabled, and it is unticked.
  QCOMPARE(disabled(), QStringList{"CB_EthConn_En_DHCP_WiFi"});
  QVERIFY(!f.dlg->CB_EthConn_En_DHCP_WiFi->isChecked());

  QTest::mouseClick(f.dlg->CB_EthConn_En_DHCP_Cable, Qt::LeftButton, {}, QPoint(6, 10));
  QVERIFY(f.dlg->CB_EthConn_En_DHCP_Cable->isChecked());
  // Ticking cable DHCP also disables the twelve server address edits and nothing else. Both lists
  // are sorted so the comparison ignores child order.
  QStringList expected = kServerAddressEdits + QStringList{"CB_EthConn_En_DHCP_WiFi"};
  expected.sort();
  QCOMPARE(disabled(), expected);

  // Unticking restores the first state exactly.
  QTest::mouseClick(f.dlg->CB_EthConn_En_DHCP_Cable, Qt::LeftButton, {}, QPoint(6, 10));
  QCOMPARE(disabled(), QStringList{"CB_EthConn_En_DHCP_WiFi"});
}

void TstParGen::cancelAsksOnlyAfterAChange_data() {
  QTest::addColumn<QString>("change");  // what the user does before Cancel
  QTest::newRow("nothing") << "";
  QTest::newRow("types in a field") << "type";
  QTest::newRow("clicks a check box") << "click";
  QTest::newRow("presses Escape after typing") << "escape";
}

void TstParGen::cancelAsksOnlyAfterAChange() {
  QFETCH(QString, change);
  Fixture f;
  QVERIFY(f.Show());
  QVERIFY(!f.dlg->Is_Change);  // loading set every field, which does not count
  if (change == "type" || change == "escape") {
    f.dlg->E_OPC_UA_Server_Port->setFocus();
    // The port field's text is selected on focus, so the typed 4841 replaces the loaded value
    // rather than extending it.
    QTest::keyClicks(f.dlg->E_OPC_UA_Server_Port, "4841");
  } else if (change == "click") {
    QTest::mouseClick(f.dlg->CB_EthConn_Enable_DNS, Qt::LeftButton, {}, QPoint(6, 10));
  }
  // Escape in a field and the Cancel button must take the same path, with the same question.
  auto cancel = [&] {
    if (change == "escape")
      QTest::keyClick(f.dlg->E_OPC_UA_Server_Port, Qt::Key_Escape);
    else
      QTest::mouseClick(f.dlg->Btn_Cancel, Qt::LeftButton);
  };

  if (change.isEmpty()) {
    cancel();
    QVERIFY(f.fake.boxes.shown.empty());
  } else {
    // The answers are used in order: No keeps the dialog open with its edits, and the next Cancel
    // receives Yes.
    f.fake.boxes.answers = {TMessageBoxes::No, TMessageBoxes::Yes};
    cancel();  // No: stays open with the edits
    QCOMPARE(f.fake.boxes.shown.size(), size_t(1));
    QCOMPARE(f.fake.boxes.shown[0].kind, TFakeMessageBoxes::KYesNo);
    QCOMPARE(f.fake.boxes.shown[0].text, QString("Do you want to exit without saving changes?"));
    QVERIFY(f.dlg->isVisible());
    // A click leaves the port as loaded, so the text is compared only for the typed cases.
    if (change != "click") QCOMPARE(f.Text("E_OPC_UA_Server_Port"), QString("4841"));
    cancel();  // Yes
    QCOMPARE(f.fake.boxes.shown.size(), size_t(2));
  }
  QVERIFY(!f.dlg->isVisible());
  QCOMPARE(f.dlg->result(), int(QDialog::Rejected));
  // Neither path writes the file.
  QVERIFY(!fs::exists(f.File()));
}

void TstParGen::closeBoxClosesWithoutAsking() {
  Fixture f;
  QVERIFY(f.Show());
  f.dlg->E_NTP_Poll_Time->setText("60");
  // A change made through setText counts, unlike the filling done by loading.
  QVERIFY(f.dlg->Is_Change);
  // The window's close goes straight out without the question and without writing.
  f.dlg->close();
  QVERIFY(!f.dlg->isVisible());
  QVERIFY(f.fake.boxes.shown.empty());
  QVERIFY(!fs::exists(f.File()));
}

void TstParGen::okWritesTheFileAndCloses() {
  Fixture f;
  QVERIFY(f.Show());
  TParGen v = ValidValues();
  v.Eth_Conn_DHCP_Cable = true;
  v.OPC_UA_Server_EN_GAT = true;
  v.OPC_UA_Server_Port = " 4841";  // kept as typed: the check reads it, the file keeps it
  v.OPC_UA_Server_Reset_Inactivity = true;
  v.OPC_UA_Server_Reset_Inactivity_Time = "30";
  // Show_Values fills the controls from v, and OK reads them back from the controls.
  f.dlg->Show_Values(v);
  QTest::mouseClick(f.dlg->Btn_OK, Qt::LeftButton);
  QVERIFY(f.fake.boxes.shown.empty());
  QVERIFY(!f.dlg->isVisible());
  QCOMPARE(f.dlg->result(), int(QDialog::Accepted));
  TParGen back;
  // The file reads back with status Ok. It must equal v field by field, the port's leading space
  // included.
  QCOMPARE(Load_ParGen(f.File(), back).status, XmlLoadResult::Ok);
  QVERIFY(back == v);
}

void TstParGen::failingOkWritesNothing_data() {
  QTest::addColumn<bool>("fromFile");  // values come from the file, else the new project's defaults
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  // The message number the failing check must show, turned into text by Msg.
  QTest::addColumn<int>("message");
  // A new project: the poll time is empty.
  QTest::newRow("new project") << false << ""
                               << "" << 1229;
  // The fourth octet comes from the file while DHCP greys it: still checked.
  QTest::newRow("greyed octet 300") << true << "OPC_UA_Server_IP4"
                                    << "300" << 1246;
  QTest::newRow("port 10000") << true << "OPC_UA_Server_Port"
                              << "10000" << 1255;
}

void TstParGen::failingOkWritesNothing() {
  QFETCH(bool, fromFile);
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(int, message);
  Fixture f;
  if (fromFile) {
    TParGen v = ValidValues();
    v.Eth_Conn_DHCP_Cable = true;
    // FindParGenElement gives the entry for the field name; its text member pointer selects that
    // string field of v. A non-empty field name is therefore required.
    v.*FindParGenElement(field.toStdString())->text = text.toStdString();
    // Save_ParGen's result tests false when the save worked, which is why every call here is
    // negated.
    QVERIFY(!Save_ParGen(v, f.File()));
  }
  // Taken before the dialog opens: empty for the new project, else the bytes just written, so the
  // comparison shows OK wrote nothing.
  const std::string before = f.ReadFile();
  QVERIFY(f.Show());
  QTest::mouseClick(f.dlg->Btn_OK, Qt::LeftButton);
  QCOMPARE(f.fake.boxes.shown.size(), size_t(1));
  QCOMPARE(f.fake.boxes.shown[0].kind, TFakeMessageBoxes::KError);
  QCOMPARE(f.fake.boxes.shown[0].text, Msg(f.ctx, message));
  QVERIFY(f.dlg->isVisible());
  QCOMPARE(f.ReadFile(), before);
  QCOMPARE(fs::exists(f.File()), fromFile);
}

void TstParGen::writeFailureKeepsTheDialogOpen() {
  Fixture f;
  QVERIFY(f.Show());
  f.dlg->Show_Values(ValidValues());
  f.dlg->E_OPC_UA_Server_Port->setText("4842");
  fs::remove_all(f.ctx.project.folder);  // the project folder went away while the dialog was open
  QTest::mouseClick(f.dlg->Btn_OK, Qt::LeftButton);
  QCOMPARE(f.fake.boxes.shown.size(), size_t(1));
  QCOMPARE(f.fake.boxes.shown[0].kind, TFakeMessageBoxes::KError);
  QVERIFY(!f.fake.boxes.shown[0].text.trimmed().isEmpty());
  QVERIFY(f.dlg->isVisible());
  // After the failed write the fields keep what was typed and what was shown, rather than being
  // reloaded.
  QCOMPARE(f.Text("E_OPC_UA_Server_Port"), QString("4842"));
  QCOMPARE(f.Text("E_NTP_Poll_Time"), QString("3600"));
}

void TstParGen::unreadableFileYesOpensOnDefaults() {
  Fixture f;
  const std::string broken = "<Par_Gen>\n  <Eth_Conn_Device_Name>gw</Eth_Conn_Device_Name>\n  <NTP_Poll";
  f.WriteFile(broken);
  TParGen ignored;
  // The description is obtained the same way the dialog loads the file, to build the exact
  // question expected.
  const std::string description = Load_ParGen(f.File(), ignored).description;
  f.fake.boxes.answers = {TMessageBoxes::Yes};
  QVERIFY(f.Show());
  QCOMPARE(f.fake.boxes.Texts(),
           QStringList{QString::fromStdString(UnreadableFileQuestion(description, f.File()))});
  QVERIFY(f.fake.boxes.Texts()[0].contains("line 3"));
  QVERIFY(f.dlg->isVisible());
  // With Yes the dialog holds the defaults, counts no change, and sets the file aside with its
  // bytes unchanged.
  QVERIFY(f.dlg->Values() == TParGen{});
  QVERIFY(!f.dlg->Is_Change);
  QVERIFY(!fs::exists(f.File()));
  fs::path aside = f.File();
  aside += ".unreadable";
  QCOMPARE(Bytes(aside), broken);
}

void TstParGen::unreadableFileNoLeavesTheDialogClosed() {
  Fixture f;
  f.WriteFile("not xml at all");
  f.fake.boxes.answers = {TMessageBoxes::No};
  // The real modal runner: its loop must end at once, not wait for a dialog nobody sees.
  bool stuck = false;
  // A five-second guard: if the runner's loop waited for the unseen dialog, the timer marks it
  // stuck and ends it with Accepted. The test then fails instead of hanging.
  QTimer::singleShot(5000, f.dlg.get(), [&] {
    stuck = true;
    f.dlg->done(QDialog::Accepted);
  });
  TQtModalRunner runner;
  QCOMPARE(runner.Run(*f.dlg), int(QDialog::Rejected));
  QVERIFY(!stuck);
  QVERIFY(!f.dlg->isVisible());
  QCOMPARE(f.fake.boxes.shown.size(), size_t(1));
  // Declining leaves the broken file as it was and creates no .unreadable copy.
  QCOMPARE(f.ReadFile(), std::string("not xml at all"));
  fs::path aside = f.File();
  aside += ".unreadable";
  QVERIFY(!fs::exists(aside));

  // The dialog keeps working once the file is good again.
  QVERIFY(!Save_ParGen(ValidValues(), f.File()));
  QVERIFY(f.Show());
  QCOMPARE(f.Text("E_EthConn_Device_Name"), QString("zor4410-line2"));
  QTest::qWait(20);  // the refusal's queued close must not hit this later show
  QVERIFY(f.dlg->isVisible());
}

void TstParGen::everyShowReloadsTheActiveProject() {
  Fixture f;
  TParGen v = ValidValues();
  v.Eth_Conn_Enable_DNS = true;
  v.Eth_Conn_Primary_DNS3 = "x";  // not checked on loading
  QVERIFY(!Save_ParGen(v, f.File()));
  QVERIFY(f.Show());
  QVERIFY(f.dlg->Values() == v);
  QVERIFY(!f.dlg->Is_Change);
  f.dlg->E_EthConn_Device_Name->setText("edited");
  // Hiding drops the unsaved edit. The next show reloads from disk and picks up the name changed
  // there.
  f.dlg->hide();

  v.Eth_Conn_Device_Name = "changed-on-disk";
  QVERIFY(!Save_ParGen(v, f.File()));
  QVERIFY(f.Show());
  QCOMPARE(f.Text("E_EthConn_Device_Name"), QString("changed-on-disk"));
  QVERIFY(!f.dlg->Is_Change);
  f.dlg->hide();

  f.OpenProject("Boiler House");  // no ParGen.xml there
  QVERIFY(f.Show());
  // The newly opened project has no file, so the dialog shows the defaults, not the previous
  // project's values.
  QVERIFY(f.dlg->Values() == TParGen{});
}

void TstParGen::panelTitlesKeepTheLanguageOfCreation() {
  Fixture f;
  QCOMPARE(f.dlg->CP_Ethernet_Connection->Caption(), QString("1. Ethernet Connection"));
  QCOMPARE(f.dlg->CP_OPC_UA_Server->Caption(), QString("2. OPC UA Server"));
  QCOMPARE(f.dlg->CP_NTP->Caption(), QString("3. NTP (Network Time Protocol)"));
  QCOMPARE(f.dlg->windowTitle(), QString("Set Communication"));

  // Puts text-table entries in the new language. The assertions tie 407 to the device name label,
  // 1341 to the inactivity label and 406 to the first panel caption.
  f.ctx.table.Put(406, "Connessione Ethernet");
  f.ctx.table.Put(407, "Nome del dispositivo");
  f.ctx.table.Put(1341, "Reset per inattività dopo minuti");
  // Set_Lang relabels the controls, but the panel captions of an existing dialog stay as they were
  // at creation.
  f.dlg->Set_Lang();
  QCOMPARE(f.dlg->CP_Ethernet_Connection->Caption(), QString("1. Ethernet Connection"));
  QCOMPARE(f.dlg->L_EthConn_Device_Name->text(), QString("Nome del dispositivo"));
  QCOMPARE(f.dlg->L_OPC_UA_Server_Reset_Inactivity->text(), QString("Reset per inattività dopo minuti"));
  // A dialog made in the new language takes it in its titles.
  TFParGen other(f.ctx, nullptr);
  QCOMPARE(other.CP_Ethernet_Connection->Caption(), QString("1. Connessione Ethernet"));
}

void TstParGen::tabOrderAndSelection() {
  Fixture f;
  QVERIFY(f.Show());
  // The field gets text so the later click has something to select.
  f.dlg->E_NTP_Poll_Time->setText("3600");
  f.dlg->E_EthConn_Device_Name->setFocus(Qt::OtherFocusReason);
  QStringList visited{f.FocusName()};
  bool everyEditSelected = true;
  // Thirty Tab presses visit the thirty controls after the starting field. The expected list ends
  // at Btn_Cancel, so the last press must not wrap around.
  for (int i = 0; i < 30; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    visited << f.FocusName();
    // Every line edit reached by Tab must have its whole text selected.
    if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
      everyEditSelected &= e->selectedText() == e->text();
  }
  const QStringList expected =
      QStringList{"E_EthConn_Device_Name", "CB_EthConn_En_DHCP_Cable", "CB_EthConn_Enable_DNS"} +
      Names("E_EthConn_Pri_DNS_IP", 1, 4) + Names("E_EthConn_Sec_DNS_IP", 1, 4) +
      Names("E_OPC_UA_Server_IP", 1, 4) + Names("E_OPC_UA_Server_SM", 1, 4) +
      QStringList{"CB_OPC_UA_Server_En_GAT"} + Names("E_OPC_UA_Server_GAT", 1, 4) +
      QStringList{"E_OPC_UA_Server_Port",
                  "L_OPC_UA_Server_Reset_Inactivity",
                  "E_OPC_UA_Server_Reset_Inactivity",
                  "E_NTP_Server_URL",
                  "E_NTP_Poll_Time",
                  "Btn_OK",
                  "Btn_Cancel"};
  QCOMPARE(visited, expected);
  QVERIFY(everyEditSelected);

  // A click into a field selects its text as well.
  QTest::mouseClick(f.dlg->E_NTP_Poll_Time, Qt::LeftButton, {}, QPoint(20, 10));
  // The selection on a mouse click may come after the click is handled, so the check retries.
  QTRY_COMPARE(f.dlg->E_NTP_Poll_Time->selectedText(), QString("3600"));
}

void TstParGen::hostNameLimit() {
  Fixture f;
  const QString forty(40, QChar('h'));
  TParGen v;
  // The forty-character name is longer than typing allows and must still be shown whole.
  v.Eth_Conn_Device_Name = forty.toStdString();  // a longer name from the file is shown whole
  QVERIFY(!Save_ParGen(v, f.File()));
  QVERIFY(f.Show());
  QCOMPARE(f.Text("E_EthConn_Device_Name"), forty);
  f.dlg->hide();

  // Removing the file makes the next show start with an empty name, so typing does not run into
  // the forty loaded characters.
  fs::remove(f.File());
  QVERIFY(f.Show());
  f.dlg->E_EthConn_Device_Name->setFocus();
  QTest::keyClicks(f.dlg->E_EthConn_Device_Name, forty);
  // Typing stops at 31 characters.
  QCOMPARE(f.Text("E_EthConn_Device_Name"), QString(31, QChar('h')));
}

void TstParGen::widthIsForcedBackAndTheWheelScrollsThePanels() {
  Fixture f;
  QVERIFY(f.Show());
  f.dlg->resize(640, 360);
  // The height is taken and the width forced back, both after the resize has settled, hence the
  // retrying check.
  QTRY_COMPARE(f.dlg->height(), 360);
  QCOMPARE(f.dlg->width(), TFParGen::kClientWidth);

  QScrollBar* bar = f.dlg->CPG->verticalScrollBar();
  QTRY_VERIFY(bar->maximum() > 0);  // 360 pixels no longer hold the three panels
  QCOMPARE(bar->value(), 0);
  auto wheel = [&](QWidget* over, int delta) {
    // A wheel event with an angle delta at (5, 5) of the given widget; a negative delta scrolls
    // down.
    QWheelEvent e(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &e);
  };
  // Sent to the viewport: Qt passes a real wheel event there from any field under the pointer.
  const int notch = QApplication::wheelScrollLines() * f.dlg->CPG->LineStep();
  wheel(f.dlg->CPG->viewport(), -120);
  QCOMPARE(bar->value(), std::min(notch, bar->maximum()));
  wheel(f.dlg->CPG->viewport(), 60);  // half a notch (fine-grained wheel): waits for the other half
  QCOMPARE(bar->value(), std::min(notch, bar->maximum()));
  // The second half notch completes a full notch upward and brings the bar back to 0.
  wheel(f.dlg->CPG->viewport(), 60);
  QCOMPARE(bar->value(), 0);
}

void TstParGen::panelsCollapseAndExpand() {
  Fixture f;
  QVERIFY(f.Show());
  TCategoryPanel* p = f.dlg->CP_Ethernet_Connection;
  const int expanded = p->height();
  // Expanded, the panel reaches one pixel past the bottom of its last control, the second DNS's
  // fourth octet, plus the header height and 12.
  QCOMPARE(expanded, f.dlg->E_EthConn_Sec_DNS_IP4->geometry().bottom() + 1 + f.dlg->CPG->HeaderHeight() + 12);
  QTest::mouseClick(p->Header(), Qt::LeftButton);
  // Collapsing shrinks the panel to its header, and its controls are hidden.
  QTRY_COMPARE(p->height(), f.dlg->CPG->HeaderHeight());
  QVERIFY(!f.dlg->E_EthConn_Device_Name->isVisible());
  // Showing again lays the panels out but keeps the user's choice of open panels.
  f.dlg->hide();
  // The show lays the panels out again but leaves this panel collapsed. A second header click
  // restores the exact expanded height.
  QVERIFY(f.Show());
  QVERIFY(p->Collapsed());
  QTest::mouseClick(p->Header(), Qt::LeftButton);
  QTRY_COMPARE(p->height(), expanded);
  QVERIFY(f.dlg->E_EthConn_Device_Name->isVisible());
}

// QTEST_MAIN creates the application and runs each private slot of TstParGen as a test.
QTEST_MAIN(TstParGen)
#include "tst_pargen.moc"
