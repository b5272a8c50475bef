/*
 * Builds the main window and runs program start-up and the periodic update check. The constructor
 * calls FormCreate and then CreateDialogs. FormCreate lays out the controls, reads the settings,
 * fills the message table and picks the active project, so every dialog built afterwards finds
 * that state ready. Every button click reaches Btn_Click through Guard, and the project-bound
 * buttons refuse with message 18 while no project is open. While both connection options are on,
 * Timer_Update first fires after a minute and then every two hours, and LL_Update is shown when
 * Check_Version reports a newer version. Settings are written back after an accepted options
 * dialog and on every close.
 */
#include "gui/app/UTesseloneFirmWare.h"

#include <QCloseEvent>
#include <QScreen>
#include <QStyle>

#include "core/app/Start_Program.h"
#include "core/common/ProductInfo.h"
#include "gui/app/UAbout.h"
#include "gui/app/UNew_Project.h"
#include "gui/app/UOpenConf.h"
#include "gui/app/USoftOptions.h"
#include "gui/app/UpdateCheck.h"
#include "gui/ethercat/UEtherCATMaster.h"
#include "gui/ethercat/UEtherCATMaster_PDO_Map_Insert.h"
#include "gui/ethercat/UEtherCATMaster_PDO_Mapping.h"
#include "gui/ethercat/UEtherCATMaster_SelectDev.h"
#include "gui/ethercat/UEtherCATMaster_Slots.h"
#include "gui/opcua/UOPC_UA_Server_Access.h"
#include "gui/params/UParGen.h"
#include "gui/update/UBoot.h"

namespace rez {

namespace {
// One minute from the timer's start to the first check. Timer_UpdateTimer then switches the
// interval to kCheckEveryMs.
constexpr int kFirstCheckMs = 60000;
// Two hours between the later checks.
constexpr int kCheckEveryMs = 7200000;
const char* const kTitle = "Orvane - Configurator REZ4410 - EtherCAT Master / OPC UA Server ";

// Every step button is 170 by 34; only its left and top edges vary.
QPushButton* StepButton(QWidget* parent, const char* name, int left, int top) {
  return MakeButton(parent, QString::fromLatin1(name), QRect(left, top, 170, 34));
}
// Square 50 by 50 flat buttons on the top row at top 8, with a 32-pixel standard icon. NoFocus
// keeps keyboard focus off them.
QPushButton* IconButton(QWidget* parent, const char* name, int left, QStyle::StandardPixmap icon) {
  QPushButton* b = MakeButton(parent, QString::fromLatin1(name), QRect(left, 8, 50, 50));
  b->setIcon(parent->style()->standardIcon(icon));
  b->setIconSize(QSize(32, 32));
  b->setFlat(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}
}  // namespace

TFTesseloneFirmWare::TFTesseloneFirmWare(TAppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
  FormCreate();
  CreateDialogs();
}

void TFTesseloneFirmWare::FormCreate() {
  // 1. The message table exists with the context; it is filled in step 8.
  // 2. Visible controls at their places.
  setObjectName("FTesseloneFirmWare");
  ApplyLook(this);
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // The window height follows the update button: 288 + 152 = 440. That leaves room under the
  // button for the separator at 288 + 51 = 339.
  const int updateTop = 288;
  setFixedSize(694, updateTop + 152);

  L_Code = new QLabel(this);
  L_Code->setObjectName("L_Code");
  L_Code->move(16, 8);
  StyleSoftwareCode(L_Code);
  L_Description = new QLabel(this);
  L_Description->setObjectName("L_Description");
  L_Description->move(16, 42);
  QFont bold = WindowFont();
  bold.setBold(true);
  L_Description->setFont(bold);
  L_Begin = new QLabel(this);
  L_Begin->setObjectName("L_Begin");
  L_Begin->move(16, 84);
  L_Begin->setFont(bold);
  Sh_Conf = new QFrame(this);
  Sh_Conf->setObjectName("Sh_Conf");
  Sh_Conf->setFrameShape(QFrame::Box);
  Sh_Conf->setGeometry(80, 70, 420, 36);
  L_Conf_1 = new QLabel(this);
  L_Conf_1->setObjectName("L_Conf_1");
  L_Conf_1->setGeometry(87, 75, 405, 13);
  L_Conf_2 = new QLabel(this);
  L_Conf_2->setObjectName("L_Conf_2");
  L_Conf_2->setGeometry(87, 88, 405, 14);
  L_Conf_2->setFont(bold);
  Btn_Information = IconButton(this, "Btn_Information", 516, QStyle::SP_MessageBoxInformation);
  Btn_Options = IconButton(this, "Btn_Options", 574, QStyle::SP_FileDialogDetailedView);
  Btn_Close = IconButton(this, "Btn_Close", 632, QStyle::SP_DialogCloseButton);
  LL_Update = new QLabel(this);
  LL_Update->setObjectName("LL_Update");
  LL_Update->setGeometry(208, 19, 300, 16);
  LL_Update->setTextFormat(Qt::RichText);
  LL_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  LL_Update->setOpenExternalLinks(false);
  LL_Update->hide();
  // Links open through the context's URL service, because setOpenExternalLinks is off and Qt does
  // not open them itself.
  connect(LL_Update, &QLabel::linkActivated, this,
          [this](const QString& link) { ctx_.services.urls->Open(QUrl(link)); });
  for (int n = 0; n < 5; ++n) {
    L_Step[n] = new QLabel(this);
    L_Step[n]->setObjectName(QStringLiteral("L_Step%1").arg(n + 1));
    // Step labels sit 44 pixels apart from 128, so n = 4 puts the fifth one at 128 + 176 = 304.
    L_Step[n]->move(16, 128 + 44 * n);
    L_Step[n]->setFont(bold);
  }
  Btn_New_Project = StepButton(this, "Btn_New_Project", 80, 112);
  Btn_Open_Project = StepButton(this, "Btn_Open_Project", 258, 112);
  Btn_Set_Communication = StepButton(this, "Btn_Set_Communication", 80, 156);
  Btn_EtherCAT_Set_Access = StepButton(this, "Btn_EtherCAT_Set_Access", 80, 200);
  Btn_OPC_UA_Server_Access = StepButton(this, "Btn_OPC_UA_Server_Access", 80, 244);
  // The update button shares updateTop with the window height and the separator, so changing
  // updateTop moves all three together.
  Btn_Update_Device = StepButton(this, "Btn_Update_Device", 80, updateTop);
  L_Maker = new TClickLabel(this);
  L_Maker->setObjectName("L_Maker");
  L_Maker->setText(QStringLiteral("Orvane"));
  QFont makerFont = WindowFont();
  makerFont.setPointSize(14);
  makerFont.setBold(true);
  L_Maker->setFont(makerFont);
  // Placed at the height of the fifth step label, 128 + 44 * 4 = 304.
  L_Maker->move(565, 128 + 44 * 4);
  connect(L_Maker, &TClickLabel::clicked, this, [this] { ctx_.services.urls->Open(HomePage(ctx_)); });
  Separator = new QFrame(this);
  Separator->setObjectName("Separator");
  Separator->setFrameShape(QFrame::HLine);
  Separator->setGeometry(10, updateTop + 51, 674, 1);
  // Every button goes to Btn_Click with itself as the sender, run through Guard with the context.
  for (QPushButton* b :
       {Btn_New_Project, Btn_Open_Project, Btn_Set_Communication, Btn_EtherCAT_Set_Access,
        Btn_OPC_UA_Server_Access, Btn_Update_Device, Btn_Information, Btn_Options, Btn_Close})
    connect(b, &QPushButton::clicked, this, [this, b] { Guard(&ctx_, [this, b] { Btn_Click(b); }); });

  Timer_Update = new QTimer(this);
  Timer_Update->setObjectName("Timer_Update");
  Timer_Update->setInterval(kFirstCheckMs);
  Timer_Update->setTimerType(Qt::PreciseTimer);  // a countdown that options changes leave running
  // A timeout runs Timer_UpdateTimer through Guard, in the same way as the button clicks.
  connect(Timer_Update, &QTimer::timeout, this, [this] { Guard(&ctx_, [this] { Timer_UpdateTimer(); }); });

  // 3. Program folders.
  ctx_.folders.CreateMissing();
  // 4. No project yet; the update dialog reads back by default.
  ctx_.project.name.clear();
  ctx_.updateReadBack = true;
  // 5. Settings file.
  ctx_.settings = ReadSettings(ctx_.SettingsFile());
  // The stored name is taken over here, and DecideActiveProject decides in step 9 whether it
  // really stays open.
  ctx_.project.name = ctx_.settings.projectName;
  // 6. The update timer runs only when both connection options are on.
  SetTimerFromOptions();
  // 7. Title and product identity.
  setWindowTitle(QString::fromLatin1(kTitle));
  // These texts come from ProductInfo constants and not from the message table, so Set_Lang never
  // touches them.
  L_Code->setText(QString::fromLatin1(kSoftwareCode));
  L_Description->setText(QString::fromLatin1(kProductDescription));
  // adjustSize after setText, because these labels were only moved and were given no size.
  L_Code->adjustSize();
  L_Description->adjustSize();
  // 8. Message table in the chosen language.
  ctx_.table.SelectLanguage(ctx_.folders.language, ctx_.settings.language);
  // 9. The stored project is open only when its folder still exists.
  DecideActiveProject(ctx_.folders.projects, ctx_.project);
  // 10. Captions and hints.
  Set_Lang();
  // 11. Project file paths.
  Set_Files();
  // 12. The row clipboard, empty.
  ctx_.clipboard.Clear();
}

void TFTesseloneFirmWare::CreateDialogs() {
  // The documented creation order. Dialogs that fetch their texts while being created rely on
  // the message table filled by FormCreate.
  FNew_Project = AddDialog(new TFNew_Project(ctx_, this));
  FOpenConf = AddDialog(new TFOpenConf(ctx_, this));
  FAbout = AddDialog(new TFAbout(ctx_, this));
  FSoftOptions = AddDialog(new TFSoftOptions(ctx_, this));
  // A language change made in the options dialog reaches every window through Change_Language.
  FSoftOptions->onLanguageChanged = [this] { Change_Language(); };
  // Kept as its concrete type in a local, because the field is a TRezDialog* and SetChildDialogs
  // is needed at the end.
  auto* master = new TFEtherCATMaster(ctx_, this);
  FEtherCATMaster = AddDialog(master);
  auto* selectDev = new TFEtherCATMaster_SelectDev(ctx_, this);
  FEtherCATMaster_SelectDev = AddDialog(selectDev);
  FParGen = AddDialog(new TFParGen(ctx_, this));
  FBoot = AddDialog(new TFBoot(ctx_, this));
  FOPC_UA_Server_Access = AddDialog(new TFOPC_UA_Server_Access(ctx_, this));
  auto* slotsDialog = new TFEtherCATMaster_Slots(ctx_, this);
  FEtherCATMaster_Slots = AddDialog(slotsDialog);
  auto* pdoMapping = new TFEtherCATMaster_PDO_Mapping(ctx_, this);
  FEtherCATMaster_PDO_Mapping = AddDialog(pdoMapping);
  auto* pdoMapInsert = new TFEtherCATMaster_PDO_Map_Insert(ctx_, this);
  FEtherCATMaster_PDO_Map_Insert = AddDialog(pdoMapInsert);
  // The master dialog hands over to its children; it does not own them.
  master->SetChildDialogs(selectDev, slotsDialog, pdoMapping, pdoMapInsert);
}

// Rebuilds every caption and hint of the main window from the message table. It is called at
// start-up and by Change_Language.
void TFTesseloneFirmWare::Set_Lang() {
  L_Begin->setText(Msg(ctx_, 0));
  // The step labels take messages 1 to 5, after message 0 on L_Begin.
  for (int n = 0; n < 5; ++n) L_Step[n]->setText(Msg(ctx_, n + 1));
  for (QLabel* l : L_Step) l->adjustSize();
  L_Begin->adjustSize();
  Btn_Information->setToolTip(Msg(ctx_, 12));
  Btn_Options->setToolTip(Msg(ctx_, 13));
  Btn_Close->setToolTip(Msg(ctx_, 14));
  Btn_New_Project->setText(Msg(ctx_, 15));
  Btn_New_Project->setToolTip(Msg(ctx_, 22));
  Btn_Open_Project->setText(Msg(ctx_, 16));
  Btn_Open_Project->setToolTip(Msg(ctx_, 23));
  Btn_Set_Communication->setText(Msg(ctx_, 20));
  Btn_Set_Communication->setToolTip(Msg(ctx_, 24));
  Btn_EtherCAT_Set_Access->setText(Msg(ctx_, 21));
  Btn_EtherCAT_Set_Access->setToolTip(Msg(ctx_, 25));
  Btn_OPC_UA_Server_Access->setText(Msg(ctx_, 71));
  Btn_OPC_UA_Server_Access->setToolTip(Msg(ctx_, 72));
  Btn_Update_Device->setText(Msg(ctx_, 17));
  Btn_Update_Device->setToolTip(Msg(ctx_, 26));
  // The link text is refreshed only while the link is shown. A hidden link gets its text when
  // Timer_UpdateTimer next finds a newer version.
  if (!LL_Update->isHidden()) LL_Update->setText(LinkText(DownloadPage(ctx_), Msg(ctx_, 19)));
  // The project box texts depend on the language too.
  Update_Conf_Labels();
}

// An open project shows message 11 and its name in the two lines of the box; otherwise the box
// shows messages 9 and 10.
void TFTesseloneFirmWare::Update_Conf_Labels() {
  if (ctx_.project.IsOpen()) {
    L_Conf_1->setText(Msg(ctx_, 11));
    L_Conf_2->setText(QString::fromStdString(ctx_.project.name));
  } else {
    L_Conf_1->setText(Msg(ctx_, 9));
    L_Conf_2->setText(Msg(ctx_, 10));
  }
}

// Runs after TFSoftOptions has rebuilt the table. A dialog pointer that is still null is skipped.
void TFTesseloneFirmWare::Change_Language() {
  // The language order, which differs from the creation order.
  Set_Lang();
  for (TRezDialog* d : std::initializer_list<TRezDialog*>{
           FNew_Project, FOpenConf, FSoftOptions, FBoot, FParGen, FOPC_UA_Server_Access, FEtherCATMaster,
           FEtherCATMaster_SelectDev, FEtherCATMaster_Slots, FEtherCATMaster_PDO_Mapping,
           FEtherCATMaster_PDO_Map_Insert})
    if (d) d->Set_Lang();
}

// The buttons that work without a project are handled first. Everything after the IsOpen check
// needs an open project.
void TFTesseloneFirmWare::Btn_Click(QAbstractButton* Sender) {
  if (Sender == Btn_New_Project) return Create_New_Project();
  if (Sender == Btn_Open_Project) return Open_Project();
  if (Sender == Btn_Close) {
    close();
    return;
  }
  if (Sender == Btn_Information) {
    ctx_.services.modal->Run(*FAbout);
    return;
  }
  if (Sender == Btn_Options) {
    // Only an accepted options dialog saves the settings and re-applies the timer rule. A cancel
    // does neither.
    if (ctx_.services.modal->Run(*FSoftOptions) == QDialog::Accepted) {
      Save_Setting();
      SetTimerFromOptions();
    }
    return;
  }
  if (!ctx_.project.IsOpen()) {
    ctx_.services.boxes->Error(Msg(ctx_, 18));
    return;
  }
  // The editors read and write their own project files; their results are not looked at.
  if (Sender == Btn_Set_Communication) {
    if (FParGen) ctx_.services.modal->Run(*FParGen);
  } else if (Sender == Btn_EtherCAT_Set_Access) {
    if (FEtherCATMaster) ctx_.services.modal->Run(*FEtherCATMaster);
  } else if (Sender == Btn_OPC_UA_Server_Access) {
    if (FOPC_UA_Server_Access) ctx_.services.modal->Run(*FOPC_UA_Server_Access);
  } else if (Sender == Btn_Update_Device) {
    Update_Device();
  }
}

void TFTesseloneFirmWare::Create_New_Project() {
  // Only an accepted dialog refreshes the project box.
  if (ctx_.services.modal->Run(*FNew_Project) == QDialog::Accepted) Update_Conf_Labels();
}

void TFTesseloneFirmWare::Open_Project() {
  if (ctx_.services.modal->Run(*FOpenConf) != QDialog::Accepted) return;
  ctx_.project.Open(ctx_.folders.projects, FOpenConf->Name_Conf);  // empty: no project open
  // Set_Files runs before the labels, so the file paths belong to the project just opened.
  Set_Files();
  Update_Conf_Labels();
}

void TFTesseloneFirmWare::Update_Device() {
  // Builds the image (even when the update dialog is then cancelled), then shows the dialog.
  rez::Update_Device(ctx_, *FBoot);
}

void TFTesseloneFirmWare::Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo) {
  if (ctx_.services.launcher) ctx_.services.launcher->Start_Program(NomeSW, Parameter, tipo);
}

// The current project name is copied into the settings first, so the saved file reopens it at the
// next start. A write error is only reported.
void TFTesseloneFirmWare::Save_Setting() {
  ctx_.settings.projectName = ctx_.project.name;
  if (auto error = rez::Save_Setting(ctx_.settings, ctx_.SettingsFile()))
    ctx_.services.boxes->Error(QString::fromStdString(*error));
}

void TFTesseloneFirmWare::SetTimerFromOptions() {
  // Already running: its countdown goes on (re-arming would postpone the next check).
  if (ctx_.settings.enableInternet && ctx_.settings.enableUpdate) {
    if (!Timer_Update->isActive()) Timer_Update->start();
  } else {
    // Either option off stops the countdown. Turning both on again starts from the interval last
    // set, which is kCheckEveryMs once a check has run.
    Timer_Update->stop();
  }
}

void TFTesseloneFirmWare::Timer_UpdateTimer() {
  Timer_Update->stop();
  if (Check_Version(ctx_)) {
    LL_Update->setText(LinkText(DownloadPage(ctx_), Msg(ctx_, 19)));
    LL_Update->show();
  } else {
    // A check that finds no newer version hides a link shown by an earlier check.
    LL_Update->hide();
  }
  // Every later check waits kCheckEveryMs, whether or not this one found a newer version.
  Timer_Update->setInterval(kCheckEveryMs);
  Timer_Update->start();
}

void TFTesseloneFirmWare::closeEvent(QCloseEvent* e) {
  // Runs on every close, so the project name is stored even without an accepted options dialog.
  Guard(&ctx_, [this] { Save_Setting(); });  // FormClose: on every close
  QWidget::closeEvent(e);
}

void TFTesseloneFirmWare::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // The window is centred on the available screen area on its first show only; later shows keep
  // the place it was moved to. Without a screen, no centring is done.
  if (!centred_ && screen()) {
    centred_ = true;
    QRect r = frameGeometry();
    r.moveCenter(screen()->availableGeometry().center());
    move(r.topLeft());
  }
}

}  // namespace rez
