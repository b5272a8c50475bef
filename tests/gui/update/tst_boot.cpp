// The update dialog TFBoot and the Update Device step. Every test runs on a temporary program
// folder with one project, and the dialog gets a scripted echo client unless a test says
// otherwise: the dialog fills in the stored device address, and no test may send anything
// to a real device. Only the integration test uses the real echo client, on 127.0.0.1.
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/app/Start_Program.h"
#include "core/image/USaveBincc.h"
#include "gui/kit/FakeServices.h"
#include "gui/update/ComPorts.h"
#include "gui/update/UBoot.h"

using namespace rez;
namespace fs = std::filesystem;

namespace {

// A clock that moves only when the code under test sleeps, so the dialog's time-outs pass at once.
// Each Sleep(ms) adds to `now`, so `now` counts milliseconds from zero.
class TFakeClock : public TTickClock {
 public:
  int64_t now = 0;
  int64_t Ticks() override { return now; }
  void Sleep(int ms) override { now += ms; }
};

// Answers every request with `bytes` (0: the 400 ms time-out passes without a reply). Like
// the real client it refuses a text that is not a dotted IPv4 address before sending.
class TFakeEcho : public TEchoClient {
 public:
  // Keeps a reference to the test's clock, so the clock must outlive this client. In TstBoot,
  // `clock_` is declared before `echo_` and is therefore destroyed after it.
  explicit TFakeEcho(TFakeClock& clock) : clock_(clock) {}
  int bytes = 36;
  bool noSocket = false;
  // Each host handed to Ping, in call order, including calls that then throw. The executeUpdate
  // test expects exactly two entries when the device answers.
  QStringList hosts;
  // Turns false the first time any Ping runs without the wait cursor as the application's override
  // cursor, and is never set back to true.
  bool waitCursorThroughout = true;

  // The host and the cursor are recorded before anything can throw. The socket failure is checked
  // before the address, so the "no echo socket" row gets NoSocket even for a good address.
  std::optional<int> Ping(const std::string& host, const std::string&, uint16_t) override {
    hosts << QString::fromStdString(host);
    const QCursor* c = QApplication::overrideCursor();
    if (!c || c->shape() != Qt::WaitCursor) waitCursorThroughout = false;
    if (noSocket) throw TEchoError(TEchoError::NoSocket, "no ICMP socket: Operation not permitted");
    if (!ParseIPv4Literal(host)) throw TEchoError(TEchoError::BadAddress, host + " is not an address");
    // A silent device costs the whole 400 ms on the fake clock, and Ping still returns the value 0
    // rather than an empty optional.
    if (bytes == 0) clock_.now += 400;
    return bytes;
  }

 private:
  TFakeClock& clock_;
};

// Reads the whole file as bytes. A missing file gives an empty text, since streaming a buffer that
// yields nothing leaves `ss` empty.
std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Records each launch with what the uploader would find: the job file and the cursor.
class TRecordingLauncher : public TProgramLauncher {
 public:
  // One call to Start_Program. `jobText` and `waitCursor` are captured at the moment of the call,
  // which is when a real uploader would start reading.
  struct Launch {
    std::string program, parameters;
    bool hidden;
    std::string jobText;
    bool waitCursor;
  };
  // Set in init to the test's JobFile(). It is read afresh on each launch, so a missing file
  // yields an empty `jobText`.
  fs::path jobFile;
  std::vector<Launch> launches;
  // Starts nothing; it only appends a Launch.
  void Start_Program(const std::string& p, const std::string& a, bool hidden) override {
    const QCursor* c = QApplication::overrideCursor();
    launches.push_back({p, a, hidden, ReadText(jobFile), c && c->shape() == Qt::WaitCursor});
  }
};

QString S(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Qt Test runs init before and cleanup after each private slot. A `_data` slot supplies the rows
// its namesake runs once per row.
class TstBoot : public QObject {
  Q_OBJECT
  std::unique_ptr<QTemporaryDir> dir_;
  TFakeServices fake_;
  TRecordingLauncher launcher_;
  TFakeClock clock_;
  // Members are destroyed in reverse order. `boot_` goes first, while the echo client, clock and
  // context it was given still exist.
  std::unique_ptr<TFakeEcho> echo_;
  std::unique_ptr<TAppContext> ctx_;
  std::unique_ptr<TFBoot> boot_;

  fs::path Program() const { return ctx_->folders.program; }
  fs::path JobFile() const { return Program() / "Ethernet_Update.xml"; }
  QStringList AddressFields() const {
    return {boot_->E_IP1->text(), boot_->E_IP2->text(), boot_->E_IP3->text(), boot_->E_IP4->text()};
  }
  // Expects at least four parts: parts[0] to parts[3] are indexed without a check.
  void SetAddressFields(const QStringList& parts) {
    boot_->E_IP1->setText(parts[0]);
    boot_->E_IP2->setText(parts[1]);
    boot_->E_IP3->setText(parts[2]);
    boot_->E_IP4->setText(parts[3]);
  }
  // Each key goes to whichever widget has focus at that moment. A focus move the dialog makes on
  // '.' therefore steers the keys that follow.
  void TypeIntoFocus(const QString& text) {
    for (QChar ch : text) QTest::keyClick(boot_->focusWidget(), ch.toLatin1());
  }

 private slots:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    fake_ = {};
    launcher_ = {};
    clock_ = {};
    echo_ = std::make_unique<TFakeEcho>(clock_);
    ctx_ = std::make_unique<TAppContext>(TProgramFolders::FromProgramFolder(ToPath(dir_->path())),
                                         fake_.Services());
    // Replaced after the context is built, so everything that starts a program through the context
    // reaches the recorder.
    ctx_->services.launcher = &launcher_;
    launcher_.jobFile = JobFile();
    // Creates the program's folders before the project is created inside the projects folder.
    ctx_->folders.CreateMissing();
    QCOMPARE(CreateNewProject(ctx_->folders.projects, "Line 3"), TNewProjectResult::Created);
    ctx_->project.Open(ctx_->folders.projects, "Line 3");
    boot_ = std::make_unique<TFBoot>(*ctx_, nullptr, echo_.get(), &clock_);
  }
  // The dialog is destroyed first. The check then demands that no override cursor is left behind,
  // so every test must end with the wait cursor restored.
  void cleanup() {
    boot_.reset();
    QVERIFY(!QApplication::overrideCursor());
  }

  // Heights are title band 69 + first band + options band 72 + button band 40. The first band is
  // 49 for Ethernet, giving 230, and 51 for serial, giving 232.
  void layoutAndTextsByMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<int>("height");
    QTest::newRow("Ethernet") << 1 << "Update Device by Ethernet (UDP)"
                              << "Update Device Using the Ethernet Port" << 69 + 49 + 72 + 40;
    QTest::newRow("serial") << 0 << "Update Device by Serial"
                            << "Update Device Using the Serial Port" << 69 + 51 + 72 + 40;
  }
  void layoutAndTextsByMode() {
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, heading);
    QFETCH(int, height);
    // Set before show, because the test expects the layout for the mode on showing.
    boot_->Form_Type = mode;
    boot_->show();
    QCOMPARE(boot_->size(), QSize(449, height));
    QCOMPARE(boot_->windowTitle(), title);
    QCOMPARE(boot_->TitleBand()->L_Heading->text(), heading);
    QCOMPARE(boot_->TitleBand()->L_Code->text(), QString("REZ4410"));
    QCOMPARE(boot_->P_Address->isVisible(), mode == 1);
    QCOMPARE(boot_->P_Serial->isVisible(), mode == 0);
    QVERIFY(boot_->P_Update_Options->isVisible());
    // The bands are stacked without gaps under the title band.
    const QWidget* first = mode == 1 ? boot_->P_Address : boot_->P_Serial;
    // The first band starts right under the 69-pixel title band, and the options band right under
    // the first band.
    QCOMPARE(first->mapTo(boot_.get(), QPoint(0, 0)).y(), 69);
    QCOMPARE(boot_->P_Update_Options->mapTo(boot_.get(), QPoint(0, 0)).y(), 69 + first->height());
    QCOMPARE(boot_->Btn_Update->mapTo(boot_.get(), QPoint(0, 0)).y() >= height - 40, true);

    QCOMPARE(boot_->L_IP_Address->text(), QString("Insert the IP Address of Device"));
    QCOMPARE(boot_->L_Update_Options->text(), QString("Select Update Options"));
    QStringList items;
    for (int i = 0; i < boot_->CB_Update_Options->count(); ++i)
      items << boot_->CB_Update_Options->itemText(i);
    QCOMPARE(items, (QStringList{"Firmware + Configuration", "Firmware", "Configuration"}));
    QCOMPARE(boot_->CB_Update_Option_Read_Back->text(), QString("Read Back"));
    QCOMPARE(boot_->Btn_Cancel->text(), QString("Cancel"));
    QCOMPARE(boot_->Btn_Update->text(), QString("Execute Update Firmware"));
    QCOMPARE(boot_->E_IP1->toolTip(), QString("Insert first byte of IP Address"));
    QCOMPARE(boot_->E_IP4->toolTip(), QString("Insert fourth byte of IP Address"));
    QCOMPARE(boot_->CB_Update_Options->toolTip(), QString("Select the operation to do in update"));
    QCOMPARE(boot_->CB_Update_Option_Read_Back->toolTip(),
             QString("Enable or disable the possibility to read back the Firmware/Configuration"));
    QCOMPARE(boot_->Btn_Cancel->toolTip(), QString("Exit without to do the Update"));
    QCOMPARE(boot_->Btn_Update->toolTip(), QString("Start the update of Device"));
    // Cancel comes before Execute Update in the button band.
    QVERIFY(boot_->Btn_Cancel->x() < boot_->Btn_Update->x());
    // Focus starts in the first address field for Ethernet and in the port list for serial.
    QCOMPARE(boot_->focusWidget(), mode == 1 ? static_cast<QWidget*>(boot_->E_IP1) : boot_->CB_COM_Port);
  }

  // A valid stored address fills the fields; otherwise they keep what they held.
  void addressFieldsFromStoredAddress_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("fields");
    // With nothing stored, the fields keep the "0" they hold when the dialog is built.
    QTest::newRow("none") << "" << QStringList{"0", "0", "0", "0"};
    QTest::newRow("valid") << "10.0.0.7" << QStringList{"10", "0", "0", "7"};
    QTest::newRow("blanks around parts") << " 10 . 0 .0. 7 " << QStringList{"10", "0", "0", "7"};
    // 300 does not fit a byte, so the whole address is refused, not just that part.
    QTest::newRow("part out of range") << "300.1.1.1" << QStringList{"0", "0", "0", "0"};
    QTest::newRow("three parts") << "10.0.7" << QStringList{"0", "0", "0", "0"};
  }
  void addressFieldsFromStoredAddress() {
    QFETCH(QString, stored);
    QFETCH(QStringList, fields);
    // Set before show, since the fields are filled from the stored address when the dialog is
    // shown.
    ctx_->settings.ipAddress = ToStd(stored);
    boot_->show();
    QCOMPARE(AddressFields(), fields);
  }

  // An unusable stored address leaves typed texts in place from one showing to the next. A valid
  // one overwrites them on the next show.
  void addressFieldsKeepTheirTextsBetweenShowings() {
    ctx_->settings.ipAddress = "not an address";
    boot_->show();
    SetAddressFields({"172", "16", "0", "9"});
    boot_->reject();
    boot_->show();
    QCOMPARE(AddressFields(), (QStringList{"172", "16", "0", "9"}));
    boot_->reject();
    ctx_->settings.ipAddress = "10.0.0.7";
    boot_->show();
    QCOMPARE(AddressFields(), (QStringList{"10", "0", "0", "7"}));
  }

  // The stored address is cleared and the fields are emptied so typing starts from blank. Each '.'
  // moves focus to the next field, and the last '.' is dropped in the fourth.
  void dotMovesAlongTheFieldsAndIsSwallowedInTheFourth() {
    ctx_->settings.ipAddress.clear();
    boot_->show();
    for (QLineEdit* e : {boot_->E_IP1, boot_->E_IP2, boot_->E_IP3, boot_->E_IP4}) e->clear();
    QCOMPARE(boot_->focusWidget(), boot_->E_IP1);
    TypeIntoFocus("192.168.2.205.");
    QCOMPARE(AddressFields(), (QStringList{"192", "168", "2", "205"}));
    QCOMPARE(boot_->focusWidget(), boot_->E_IP4);
    // Other characters are taken as typed.
    boot_->E_IP2->setFocus();
    TypeIntoFocus("x");
    QCOMPARE(boot_->E_IP2->text(), QString("168x"));
  }

  void optionsComeFromTheProgramWideValues() {
    // Index 2 and no Read Back, read by the dialog when it is shown.
    ctx_->updateOption = 2;
    ctx_->updateReadBack = false;
    boot_->show();
    QCOMPARE(boot_->CB_Update_Options->currentIndex(), 2);
    QVERIFY(!boot_->CB_Update_Option_Read_Back->isChecked());
    // A change of language rebuilds the list with its first item selected.
    boot_->Set_Lang();
    QCOMPARE(boot_->CB_Update_Options->count(), 3);
    QCOMPARE(boot_->CB_Update_Options->currentIndex(), 0);
  }

  // The columns are the four field texts, the reply size and socket failure fed to the fake echo,
  // and the kind and text of the one expected box.
  void executeUpdate_data() {
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("replyBytes");
    QTest::addColumn<bool>("noSocket");
    QTest::addColumn<int>("boxKind");  // -1: none
    QTest::addColumn<QString>("boxText");
    QTest::newRow("device answers") << QStringList{"10", "1", "2", "3"} << 36 << false << -1 << "";
    QTest::newRow("device silent") << QStringList{"10", "1", "2", "3"} << 0 << false
                                   << int(TFakeMessageBoxes::KWarning) << "Device Not Found!";
    QTest::newRow("part out of range") << QStringList{"300", "1", "1", "1"} << 36 << false
                                       << int(TFakeMessageBoxes::KError) << "Error!!! Check the Ip Address";
    QTest::newRow("not a number") << QStringList{"a", "b", "c", "d"} << 36 << false
                                  << int(TFakeMessageBoxes::KError) << "Error!!! Check the Ip Address";
    // The general address error is followed by a blank line and the echo client's own error text.
    QTest::newRow("no echo socket")
        << QStringList{"10", "1", "2", "3"} << 36 << true << int(TFakeMessageBoxes::KError)
        << "Error!!! Check the Ip Address\n\nno ICMP socket: Operation not permitted";
  }
  // The program-wide values start as 0 and true. The dialog is then changed to index 2 without
  // Read Back, so a success shows up as a change and a failure as no change.
  void executeUpdate() {
    QFETCH(QStringList, fields);
    QFETCH(int, replyBytes);
    QFETCH(bool, noSocket);
    QFETCH(int, boxKind);
    QFETCH(QString, boxText);
    echo_->bytes = replyBytes;
    echo_->noSocket = noSocket;
    ctx_->updateOption = 0;
    ctx_->updateReadBack = true;
    boot_->show();
    SetAddressFields(fields);
    boot_->CB_Update_Options->setCurrentIndex(2);
    boot_->CB_Update_Option_Read_Back->setChecked(false);

    // The click is handled synchronously, so the whole reachability check and any launch finish
    // before the next line.
    QTest::mouseClick(boot_->Btn_Update, Qt::LeftButton);

    QVERIFY(echo_->waitCursorThroughout);
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(boot_->isVisible());  // the dialog stays open either way
    QVERIFY(boot_->Btn_Update->isEnabled());
    const std::string address = ToStd(fields.join('.'));
    if (boxKind < 0) {
      QVERIFY(fake_.boxes.shown.empty());
      QCOMPARE(echo_->hosts, (QStringList{S(address), S(address)}));  // two good replies are enough
      QCOMPARE(ctx_->settings.ipAddress, address);
      QCOMPARE(ctx_->updateOption, 2);
      QCOMPARE(ctx_->updateReadBack, false);
      QCOMPARE(launcher_.launches.size(), size_t(1));
      const auto& launch = launcher_.launches[0];
      QCOMPARE(fs::path(launch.program), Program() / "Ethernet_Update.exe");
      QCOMPARE(launch.parameters, std::string());
      QCOMPARE(launch.hidden, false);
      QVERIFY(launch.waitCursor);
      // This expectation ties combo index 2 to TUpdateOption::Configuration and the unchecked box
      // to read back false. The folders are the master folder and the open project.
      TUpdateJob expected{address, TUpdateOption::Configuration, false, ctx_->folders.master,
                          ctx_->project.folder};
      QCOMPARE(S(launch.jobText), S(UpdateJobText(expected)));
    } else {
      QCOMPARE(fake_.boxes.shown.size(), size_t(1));
      QCOMPARE(int(fake_.boxes.shown[0].kind), boxKind);
      QCOMPARE(fake_.boxes.shown[0].text, boxText);
      // Nothing stored, written or started.
      QCOMPARE(ctx_->settings.ipAddress, std::string("192.168.2.205"));
      QCOMPARE(ctx_->updateOption, 0);
      QCOMPARE(ctx_->updateReadBack, true);
      QVERIFY(!fs::exists(JobFile()));
      QVERIFY(launcher_.launches.empty());
      // With a silent device, each ping advances the fake clock by 400 ms plus whatever the check
      // sleeps, until its total has passed.
      if (replyBytes == 0) QVERIFY(clock_.now > TReachabilityCheck::kTotalMs);  // it tried for 5 s
    }
  }

  void jobFileThatCannotBeWrittenStopsTheUpdate() {
    // A folder at the job file's path makes writing the file fail. The error box must name the
    // file, and the uploader must not start.
    fs::create_directory(JobFile());  // a folder in the way of the file
    boot_->show();
    SetAddressFields({"10", "1", "2", "3"});
    QTest::mouseClick(boot_->Btn_Update, Qt::LeftButton);
    QCOMPARE(fake_.boxes.shown.size(), size_t(1));
    QCOMPARE(fake_.boxes.shown[0].kind, TFakeMessageBoxes::KError);
    QVERIFY(fake_.boxes.shown[0].text.contains("Ethernet_Update.xml"));
    QVERIFY(launcher_.launches.empty());
  }

  void cancelIsRefusedWhileTheCheckRuns() {
    // The check lets the window process its messages; a Cancel arriving then must not close
    // the dialog under a running update.
    echo_->bytes = 0;
    boot_->show();
    SetAddressFields({"10", "1", "2", "3"});
    int rejectsTried = 0;
    bool stillOpen = true;
    // Wraps the fake clock. The dialog's sleeps then call `onSleep`, which runs code in the middle
    // of the check, where the dialog would let messages through.
    struct TCancellingClock : TTickClock {
      TFakeClock* inner;
      std::function<void()> onSleep;
      int64_t Ticks() override { return inner->Ticks(); }
      void Sleep(int ms) override {
        inner->Sleep(ms);
        onSleep();
      }
    } clock;
    clock.inner = &clock_;
    clock.onSleep = [&] {
      // Only the first sleep tries a Cancel. Later sleeps just count, which proves the check went
      // on sleeping.
      if (rejectsTried++ == 0) {
        boot_->reject();
        stillOpen = boot_->isVisible();
      }
    };
    // Same echo client, new clock. The dialog now sleeps through the wrapper.
    boot_->SetEchoClient(echo_.get(), &clock);
    QTest::mouseClick(boot_->Btn_Update, Qt::LeftButton);
    QVERIFY(rejectsTried > 0);
    QVERIFY(stillOpen);
    // The check ran to its end despite the Cancel: the single box is the silent-device warning.
    QCOMPARE(fake_.boxes.Texts(), QStringList{"Device Not Found!"});
    boot_->reject();
    QVERIFY(!boot_->isVisible());
  }

  void serialModeListsThePortsAndOnlyStoresTheOptions() {
    boot_->Form_Type = TFBoot::kSerialMode;
    boot_->show();
    QStringList listed;
    for (int i = 0; i < boot_->CB_COM_Port->count(); ++i) listed << boot_->CB_COM_Port->itemText(i);
    QCOMPARE(listed, List_COM_Ports());  // names as the platform gives them, no "COM" added
    // The first port is selected, or none (-1) when the platform lists no ports.
    QCOMPARE(boot_->CB_COM_Port->currentIndex(), listed.isEmpty() ? -1 : 0);
    boot_->CB_Update_Options->setCurrentIndex(1);
    boot_->CB_Update_Option_Read_Back->setChecked(false);
    QTest::mouseClick(boot_->Btn_Update, Qt::LeftButton);
    // Serial mode stores the chosen options, but pings nothing, writes no job file and starts
    // nothing.
    QCOMPARE(ctx_->updateOption, 1);
    QCOMPARE(ctx_->updateReadBack, false);
    QVERIFY(echo_->hosts.isEmpty());
    QVERIFY(launcher_.launches.empty());
    QVERIFY(!fs::exists(JobFile()));
  }

  void updateDeviceBuildsTheImageThenShowsTheDialogInEthernetMode() {
    boot_->Form_Type = TFBoot::kSerialMode;
    int formType = -1;
    // The fake modal runner calls this script instead of running the dialog. It records the mode
    // the dialog was given, and the run then ends as Rejected.
    fake_.modal.SetScript("TFBoot", [&](QDialog&) { formType = boot_->Form_Type; });  // then cancelled
    QCOMPARE(Update_Device(*ctx_, *boot_), int(QDialog::Rejected));
    QCOMPARE(fake_.modal.runs, QStringList{"TFBoot"});
    QCOMPARE(formType, int(TFBoot::kEthernetMode));
    QVERIFY(fake_.boxes.shown.empty());
    // Built although the engineer cancelled.
    QCOMPARE(fs::file_size(BankFilePath(ctx_->project.folder, 1)), uintmax_t(2048));
    QVERIFY(fs::exists(BankFilePath(ctx_->project.folder, 2)));
    QVERIFY(fs::exists(BankFilePath(ctx_->project.folder, 3)));
  }

  void updateDeviceStopsWhenTheImageCannotBeBuilt() {
    // Malformed XML in the project makes the build fail before the dialog is run. The error box
    // must name the file, and no bank file may be left.
    std::ofstream(ctx_->project.folder / "ParGen.xml") << "<ParGen><unclosed></ParGen>";
    QCOMPARE(Update_Device(*ctx_, *boot_), int(QDialog::Rejected));
    QVERIFY(fake_.modal.runs.isEmpty());
    QCOMPARE(fake_.boxes.shown.size(), size_t(1));
    QCOMPARE(fake_.boxes.shown[0].kind, TFakeMessageBoxes::KError);
    QVERIFY(fake_.boxes.shown[0].text.contains("ParGen.xml"));
    QVERIFY(!fs::exists(BankFilePath(ctx_->project.folder, 1)));
  }

  void updateDeviceNeedsAProject() {
    // With no open project, Update_Device shows only the project error and never runs the dialog.
    ctx_->project.Close();
    QCOMPARE(Update_Device(*ctx_, *boot_), int(QDialog::Rejected));
    QCOMPARE(fake_.boxes.Texts(), QStringList{"Error! Project not Valid"});
    QVERIFY(fake_.modal.runs.isEmpty());
  }

  // End to end: real echo to 127.0.0.1, real launcher, a stand-in uploader in the program folder.
  void updateRunsTheUploaderWithTheJobFile() {
    // Probes a real echo to loopback first. Only the lack of an ICMP socket skips the test; any
    // other echo error is rethrown and fails it.
    try {
      TIcmpEchoClient probe;
      probe.Ping("127.0.0.1", "127.0.0.1", 0);
    } catch (const TEchoError& e) {
      if (e.kind() == TEchoError::NoSocket)
        QSKIP(qPrintable("this machine allows no ICMP socket: " + S(e.what())));
      throw;
    }
    fs::copy_file(REZ_STAND_IN_UPLOADER, Program() / "Ethernet_Update.exe");
    TSystemProgramLauncher system;
    ctx_->services.launcher = &system;
    ctx_->settings.ipAddress = "127.0.0.1";
    boot_->SetEchoClient(nullptr, nullptr);  // the real client and clock
    // Runs while the dialog is modal. It enters the loopback address, picks the first option with
    // Read Back, and presses Execute Update.
    fake_.modal.SetScript("TFBoot", [&](QDialog&) {
      SetAddressFields({"127", "0", "0", "1"});
      boot_->CB_Update_Options->setCurrentIndex(0);
      boot_->CB_Update_Option_Read_Back->setChecked(true);
      QTest::mouseClick(boot_->Btn_Update, Qt::LeftButton);
    });
    Update_Device(*ctx_, *boot_);

    QCOMPARE(fake_.boxes.Texts(), QStringList{});
    QCOMPARE(S(ReadText(Program() / "uploader_ran.txt")), QString("parameters 0\n"));
    const QString job = S(ReadText(Program() / "job_seen.xml"));
    QVERIFY(job.contains("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"));
    // The job for the first option with Read Back holds four <Operation> elements.
    QCOMPARE(job.count("<Operation>"), 4);
    QVERIFY(job.contains(FromPath(ctx_->folders.master / "SimQ4410.sim")));
    // Each of the three bank files must be named in the job and must exist, built by Update_Device
    // before the dialog ran.
    for (int n = 1; n <= 3; ++n) {
      const fs::path bank = BankFilePath(ctx_->project.folder, n);
      QVERIFY2(job.contains("<Ope_FileName>" + FromPath(bank) + "</Ope_FileName>"),
               qPrintable(FromPath(bank)));
      QVERIFY(fs::exists(bank));  // built just before
    }
    QCOMPARE(ctx_->settings.ipAddress, std::string("127.0.0.1"));
  }

  // Renders both modes to PNG when REZ_RENDER_DIR names a folder (to look at them).
  void render() {
    // With REZ_RENDER_DIR unset, the grabs are still taken and checked, but nothing is saved.
    const QString out = qEnvironmentVariable("REZ_RENDER_DIR");
    for (int mode : {1, 0}) {
      boot_->Form_Type = mode;
      boot_->show();
      const QPixmap shot = boot_->grab();
      // The grab's size is in device pixels. Dividing by its pixel ratio must give the dialog's
      // size.
      QCOMPARE(shot.size() / shot.devicePixelRatio(), boot_->size());
      if (!out.isEmpty())
        QVERIFY(shot.save(out + (mode == 1 ? "/TFBoot_ethernet.png" : "/TFBoot_serial.png")));
      // Hidden before the next mode, so the next show lays the dialog out again.
      boot_->reject();
    }
  }
};

// QTEST_MAIN creates the QApplication and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstBoot)
#include "tst_boot.moc"
