/*
 * Builds the update dialog's bands in code and switches them by Form_Type: the Ethernet mode shows
 * the four address fields, the serial mode the port list. Execute Update reads the address once
 * and runs the reachability check through a TKindRecorder wrapped around the injected or real echo
 * client, while SetBusy disables the buttons. Only on a reply does it store address and options in
 * the context and hand the job to the uploader launcher. Set_Lang refills the option list, so
 * FormShow calls it before restoring the stored option. Update_Device builds the image first and
 * opens the dialog only when that succeeded.
 */
#include "gui/update/UBoot.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <algorithm>

#include "core/common/Text.h"
#include "core/image/USaveBincc.h"
#include "gui/update/ComPorts.h"

namespace rez {

namespace {

// The wait cursor while work that blocks or takes seconds is under way.
class TWaitCursor {
 public:
  // Each instance pushes one override cursor and its destructor pops it, so the cursor comes back
  // also when the guarded call throws; copying is deleted so no second pop can happen.
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// x is the field's left edge. Fields are 40 wide and separated by 10-wide dots, so the columns go
// 16, 56 (dot), 66, 106 (dot), 116, 156 (dot), 166. Each field starts at "0", at y 22 below the
// label.
QLineEdit* AddressField(QWidget* band, const char* name, int x) {
  auto* e = new QLineEdit(QStringLiteral("0"), band);
  e->setObjectName(QLatin1String(name));
  e->setGeometry(x, 22, 40, 21);
  e->setAlignment(Qt::AlignCenter);
  return e;
}

void Dot(QWidget* band, int x) {
  auto* l = new QLabel(QStringLiteral("."), band);
  l->setGeometry(x, 22, 10, 21);
  l->setAlignment(Qt::AlignCenter);
}

}  // namespace

// Notes which kind of failure stopped an echo, so the dialog can tell a missing socket (a
// workstation problem) from an address that is not one.
class TFBoot::TKindRecorder : public TEchoClient {
 public:
  explicit TKindRecorder(TEchoClient& inner) : inner_(inner) {}
  // Only a thrown TEchoError sets kind, and it is rethrown unchanged so the check handles it as it
  // would without the wrapper; a ping that simply gets no reply leaves kind empty.
  std::optional<int> Ping(const std::string& host, const std::string& data, uint16_t sequence) override {
    try {
      return inner_.Ping(host, data, sequence);
    } catch (const TEchoError& e) {
      kind = e.kind();
      throw;
    }
  }
  std::optional<TEchoError::Kind> kind;

 private:
  TEchoClient& inner_;
};

TFBoot::TFBoot(TAppContext& ctx, QWidget* parent, TEchoClient* echo, TTickClock* clock)
    : TRezDialog(ctx, parent,
                 QSize(kClientWidth,
                       kTitleBandHeight + kAddressBandHeight + kOptionsBandHeight + kButtonBandHeight)) {
  TitleBand()->setFixedHeight(kTitleBandHeight);
  // Runs before any check can, so echo_ and clock_ are never null after construction.
  SetEchoClient(echo, clock);

  // Address band: label and four narrow fields separated by dots.
  P_Address = new QWidget(Body());
  P_Address->setObjectName("P_Address");
  L_IP_Address = new QLabel(P_Address);
  L_IP_Address->setObjectName("L_IP_Address");
  L_IP_Address->setGeometry(16, 4, 417, 16);
  E_IP1 = AddressField(P_Address, "E_IP1", 16);
  Dot(P_Address, 56);
  E_IP2 = AddressField(P_Address, "E_IP2", 66);
  Dot(P_Address, 106);
  E_IP3 = AddressField(P_Address, "E_IP3", 116);
  Dot(P_Address, 156);
  E_IP4 = AddressField(P_Address, "E_IP4", 166);
  // Only the four address fields are filtered, for the "." key handled in eventFilter.
  for (QLineEdit* e : Fields()) e->installEventFilter(this);

  // Options band.
  P_Update_Options = new QWidget(Body());
  P_Update_Options->setObjectName("P_Update_Options");
  L_Update_Options = new QLabel(P_Update_Options);
  L_Update_Options->setObjectName("L_Update_Options");
  L_Update_Options->setGeometry(16, 6, 417, 16);
  CB_Update_Options = new QComboBox(P_Update_Options);
  CB_Update_Options->setObjectName("CB_Update_Options");
  CB_Update_Options->setGeometry(16, 24, 240, 22);
  CB_Update_Option_Read_Back = new QCheckBox(P_Update_Options);
  CB_Update_Option_Read_Back->setObjectName("CB_Update_Option_Read_Back");
  CB_Update_Option_Read_Back->setGeometry(16, 50, 417, 18);

  // Serial band: COM port list and its refresh button.
  P_Serial = new QWidget(Body());
  P_Serial->setObjectName("P_Serial");
  CB_COM_Port = new QComboBox(P_Serial);
  CB_COM_Port->setObjectName("CB_COM_Port");
  CB_COM_Port->setGeometry(16, 14, 160, 22);
  Btn_COM_List = new QToolButton(P_Serial);
  Btn_COM_List->setObjectName("Btn_COM_List");
  Btn_COM_List->setGeometry(182, 13, 24, 24);
  Btn_COM_List->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  Btn_COM_List->setCursor(Qt::PointingHandCursor);
  Connect(Btn_COM_List, [this] { Btn_COM_ListClick(); });

  // Button band: Cancel, then Execute Update (the kit's OK button, with its own handler).
  Btn_Update = Btn_OK;
  Btn_Update->setObjectName("Btn_Update");
  // Removing and re-adding the kit's OK button moves it to the end of its bar, after Cancel; when
  // the bar is not a box layout it stays where the kit put it.
  if (auto* bar = qobject_cast<QBoxLayout*>(Btn_Update->parentWidget()->layout())) {
    bar->removeWidget(Btn_Update);
    bar->addWidget(Btn_Update);
  }
  SetOkHandler([this] { Btn_UpdateClick(); });

  // Texts and layout here fit the default Ethernet mode; FormShow repeats both for the mode of
  // each show.
  Set_Lang();
  LayOut();
}

TFBoot::~TFBoot() = default;

void TFBoot::SetEchoClient(TEchoClient* echo, TTickClock* clock) {
  // A real client or clock is made at most once and kept: a later call with injected objects
  // leaves it owned but unused, and a later null call switches back to it.
  if (!echo && !realEcho_) realEcho_ = std::make_unique<TIcmpEchoClient>();
  if (!clock && !realClock_) realClock_ = std::make_unique<TSteadyTickClock>();
  echo_ = echo ? echo : realEcho_.get();
  clock_ = clock ? clock : realClock_.get();
}

void TFBoot::Set_Lang() {
  // Title and heading depend on the mode, so this must run again whenever Form_Type changes, as
  // FormShow does.
  const bool serial = Form_Type == kSerialMode;
  setWindowTitle(Msg(ctx_, serial ? 1600 : 1602));
  SetHeading(Msg(ctx_, serial ? 1601 : 1603));
  L_IP_Address->setText(Msg(ctx_, 1606));
  L_Update_Options->setText(Msg(ctx_, 1614));
  // Clearing and refilling the list resets the selection to the first option, so the stored option
  // has to be set afterwards.
  CB_Update_Options->clear();
  CB_Update_Options->addItems({Msg(ctx_, 1615), Msg(ctx_, 1616), Msg(ctx_, 1617)});
  CB_Update_Options->setCurrentIndex(0);
  CB_Update_Option_Read_Back->setText(Msg(ctx_, 1618));
  Btn_Cancel->setText(Msg(ctx_, 1619));
  Btn_Update->setText(Msg(ctx_, 1620));
  const std::array<int, 4> hints{1621, 1622, 1623, 1624};
  // hints[i] is the tooltip of Fields()[i], E_IP1 to E_IP4 in order.
  for (size_t i = 0; i < 4; ++i) Fields()[i]->setToolTip(Msg(ctx_, hints[i]));
  CB_Update_Options->setToolTip(Msg(ctx_, 1632));
  CB_Update_Option_Read_Back->setToolTip(Msg(ctx_, 1633));
  Btn_Cancel->setToolTip(Msg(ctx_, 1634));
  Btn_Update->setToolTip(Msg(ctx_, 1635));
}

// Stacks the bands of the mode below the title band and sizes the client to their sum.
void TFBoot::LayOut() {
  const bool serial = Form_Type == kSerialMode;
  P_Address->setVisible(!serial);
  P_Serial->setVisible(serial);
  int y = 0;
  QWidget* first = serial ? P_Serial : P_Address;
  const int firstHeight = serial ? kSerialBandHeight : kAddressBandHeight;
  first->setGeometry(0, y, kClientWidth, firstHeight);
  y += firstHeight;
  P_Update_Options->setGeometry(0, y, kClientWidth, kOptionsBandHeight);
  y += kOptionsBandHeight;
  // y counts inside the body only, so title and button bands are added: Ethernet 69 + 49 + 72 + 40
  // = 230, serial 69 + 51 + 72 + 40 = 232.
  setFixedSize(kClientWidth, kTitleBandHeight + y + kButtonBandHeight);

  std::vector<QWidget*> order;
  auto addressOrder = {E_IP1, E_IP2, E_IP3, E_IP4};
  const std::vector<QWidget*> options{CB_Update_Options, CB_Update_Option_Read_Back, Btn_Cancel, Btn_Update};
  // The band shown first also comes first in the tab chain; the other mode's controls close it.
  if (serial) {
    order = {CB_COM_Port, Btn_COM_List};
    order.insert(order.end(), options.begin(), options.end());
    order.insert(order.end(), addressOrder.begin(), addressOrder.end());
  } else {
    order.assign(addressOrder.begin(), addressOrder.end());
    order.insert(order.end(), options.begin(), options.end());
    order.push_back(CB_COM_Port);
    order.push_back(Btn_COM_List);
  }
  for (size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
}

void TFBoot::FormShow() {
  Set_Lang();
  LayOut();
  if (Form_Type != kSerialMode) {
    std::array<std::string, 4> parts;
    const std::string& stored = ctx_.settings.ipAddress;
    // A stored address that is empty or does not split into four parts leaves the fields as they
    // were: "0" on the first show, otherwise the text of the previous one.
    if (!stored.empty() && Split_IP_Address(stored, parts))
      for (size_t i = 0; i < 4; ++i) Fields()[i]->setText(QString::fromStdString(parts[i]));
  }
  // Runs after Set_Lang reset the list; the stored option is clamped to the three entries, so a
  // stored 5 selects index 2.
  CB_Update_Options->setCurrentIndex(std::clamp(ctx_.updateOption, 0, 2));
  CB_Update_Option_Read_Back->setChecked(ctx_.updateReadBack);
  if (Form_Type == kSerialMode) {
    // The port list is read anew on each serial show.
    update_ComPort();
    CB_COM_Port->setFocus();
  } else {
    E_IP1->setFocus();
  }
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String(".")) {
    const auto fields = Fields();
    const auto it = std::find(fields.begin(), fields.end(), watched);
    if (it != fields.end()) {
      // "." is never entered: it moves on to the next part of the address.
      if (it + 1 != fields.end() && (*(it + 1))->isEnabled() && (*(it + 1))->isVisible())
        (*(it + 1))->setFocus();
      return true;
    }
  }
  // Every other event, and "." in any widget outside the four fields, goes on to the kit's filter.
  return TRezDialog::eventFilter(watched, event);
}

std::string TFBoot::AddressText() const {
  return JoinAddressFields(
      {ToStd(E_IP1->text()), ToStd(E_IP2->text()), ToStd(E_IP3->text()), ToStd(E_IP4->text())});
}

TUpdateJob TFBoot::CurrentJob(const std::string& address) const {
  TUpdateJob job;
  job.address = address;
  // An empty list (index -1) clamps to option 0.
  job.option = static_cast<TUpdateOption>(std::clamp(CB_Update_Options->currentIndex(), 0, 2));
  job.readBack = CB_Update_Option_Read_Back->isChecked();
  job.masterFolder = ctx_.folders.master;
  job.projectFolder = ctx_.project.folder;
  return job;
}

bool TFBoot::Send_Ping() { return Check(AddressText()); }

bool TFBoot::Check(const std::string& address) {
  // The recorder lives only for this check, so kind reflects this address alone.
  TKindRecorder recorder(*echo_);
  // The callback lets window events run between waits; that is why a click or a close can arrive
  // while busy_ is set.
  TReachabilityCheck check(recorder, *clock_, [] { QCoreApplication::processEvents(); });
  const bool reachable = check.Send_Ping(address);
  ping_res = check.ping_res;
  pingError.clear();
  // pingError is set only when the check failed through a TEchoError other than BadAddress; a bad
  // address or a ping without reply leaves it empty, so the box shows the bare message.
  if (!reachable && recorder.kind && *recorder.kind != TEchoError::BadAddress) pingError = check.lastError;
  return reachable;
}

void TFBoot::SetBusy(bool busy) {
  // Repeated calls with the same value return early, so each setOverrideCursor is paired with
  // exactly one restoreOverrideCursor.
  if (busy == busy_) return;
  busy_ = busy;
  Btn_Update->setEnabled(!busy);
  Btn_Cancel->setEnabled(!busy);
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

void TFBoot::reject() {
  // The check processes window messages; closing the dialog under it would leave the update
  // running behind a closed window.
  if (busy_) return;
  TRezDialog::reject();
}

void TFBoot::Btn_UpdateClick() {
  // A click arriving while the check processes events is ignored, so two checks never overlap.
  if (busy_) return;
  const int option = std::clamp(CB_Update_Options->currentIndex(), 0, 2);
  // In serial mode only the options are stored; no check runs and no job is written.
  if (Form_Type == kSerialMode) {
    ctx_.updateOption = option;
    ctx_.updateReadBack = CB_Update_Option_Read_Back->isChecked();
    return;
  }
  // The address is taken once: the fields stay editable while the check runs.
  const std::string address = AddressText();
  bool reachable;
  {
    SetBusy(true);
    // The guard's destructor clears busy also when Check leaves by an exception, so buttons and
    // cursor never stay locked.
    struct TIdle {
      TFBoot* boot;
      ~TIdle() { boot->SetBusy(false); }
    } idle{this};
    reachable = Check(address);
  }
  if (!reachable) {
    // ping_res 2 gives a warning; every other failure gives an error with the address message,
    // plus pingError when the check could not send.
    if (ping_res == 2) {
      ctx_.services.boxes->Warning(Msg(ctx_, TReachabilityCheck::kMsgDeviceNotFound));
    } else {
      QString text = Msg(ctx_, TReachabilityCheck::kMsgCheckAddress);
      if (!pingError.empty()) text += QStringLiteral("\n\n") + QString::fromStdString(pingError);
      ctx_.services.boxes->Error(text);
    }
    return;
  }

  // The choices reach the context only after a reply, so an address that did not answer is never
  // stored.
  ctx_.settings.ipAddress = address;
  ctx_.updateOption = option;
  ctx_.updateReadBack = CB_Update_Option_Read_Back->isChecked();

  TSystemProgramLauncher systemLauncher;
  // The context's launcher when one is set, otherwise systemLauncher, which lives until the end of
  // this call.
  TProgramLauncher& launcher = ctx_.services.launcher ? *ctx_.services.launcher : systemLauncher;
  std::optional<std::string> writeError;
  {
    // The uploader blocks the window for up to 150 s.
    TWaitCursor wait;
    writeError = WriteJobAndStartUploader(CurrentJob(address), ctx_.folders.program, launcher);
  }
  // Only a failure to write the job or start the uploader is reported here.
  if (writeError) ctx_.services.boxes->Error(QString::fromStdString(*writeError));
}

void TFBoot::update_ComPort() {
  // Clearing first drops ports that vanished since the last listing; the first port is selected
  // when any exists.
  CB_COM_Port->clear();
  CB_COM_Port->addItems(List_COM_Ports());
  if (CB_COM_Port->count() > 0) CB_COM_Port->setCurrentIndex(0);
}

int Update_Device(TAppContext& ctx, TFBoot& boot) {
  if (!ctx.project.IsOpen()) {
    // Without a project folder the build would read and write relative to the working folder.
    ctx.services.boxes->Error(Msg(ctx, 18));
    return QDialog::Rejected;
  }
  std::optional<std::string> error;
  {
    // The wait cursor covers the whole build and is restored before any error box appears.
    TWaitCursor wait;
    error = BuildAndWriteImage(ctx.project.folder);
  }
  if (error) {
    ctx.services.boxes->Error(QString::fromStdString(*error));
    return QDialog::Rejected;
  }
  // Forced to Ethernet mode on every call, so FormShow lays out the address band and Set_Lang
  // picks the Ethernet title.
  boot.Form_Type = TFBoot::kEthernetMode;
  return ctx.services.modal->Run(boot);
}

}  // namespace rez
