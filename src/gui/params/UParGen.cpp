/*
 * Builds and runs the general-parameters dialog: three collapsible panels (Ethernet connection,
 * OPC UA server, NTP) of labels, check boxes and select-all edits at fixed pixel positions. Values
 * move between the widgets and a TParGen through the ParGenElements table, whose control names are
 * resolved once into byName_, so Show_Values and Values need no per-field code. FormShow reloads
 * the project file on each show and Btn_OKClick validates and saves. Any edit sets Is_Change so
 * Cancel or Escape can ask before discarding. The octet edits are chained so that "." jumps to the
 * next one, and the cable DHCP box enables or disables the server address fields.
 */
#include "gui/params/UParGen.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/app/Project.h"
#include "core/common/XmlFile.h"

namespace rez {
namespace {

constexpr int kRowHeight = 21;    // edits, and the labels and check boxes beside them
constexpr int kLabelLeft = 8;     // the label column
constexpr int kLabelWidth = 180;  // up to the field column
constexpr int kFieldWidth = 238;  // single fields, and the span of four octets
constexpr int kOctetWidth = 55;
constexpr int kOctetPitch = 61;  // 4 x 55 and three 6-pixel gaps with a "." make 238
// Spans from the label column to the end of the field column, so a check box caption can cover
// both columns.
constexpr int kFullWidth = TFParGen::kFieldColumn + kFieldWidth - kLabelLeft;
constexpr int kPanelBottomMargin = 12;

// Labels are kRowHeight tall and vertically centred, so their text lines up with the edit or
// octets on the same y.
QLabel* MakeLabel(QWidget* parent, const char* name, int y, int width = kLabelWidth) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setGeometry(kLabelLeft, y, width, kRowHeight);
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return l;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, QRect geometry) {
  auto* c = new QCheckBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(geometry);
  return c;
}

TSelectAllEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry) {
  auto* e = new TSelectAllEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setGeometry(geometry);
  return e;
}

// Four octet edits in the field column with "." labels between them.
void MakeOctets(QWidget* parent, const char* prefix, int y, std::initializer_list<TSelectAllEdit**> edits) {
  int i = 0;
  for (TSelectAllEdit** e : edits) {
    // Octet i starts at kFieldColumn + 61 * i. The fourth starts 183 pixels in and ends at 183 +
    // 55 = 238, the width of a single field.
    const int x = TFParGen::kFieldColumn + i * kOctetPitch;
    *e = MakeEdit(parent, (QByteArray(prefix) + QByteArray::number(i + 1)).constData(),
                  QRect(x, y, kOctetWidth, kRowHeight));
    (*e)->setAlignment(Qt::AlignCenter);
    if (i > 0) {
      auto* dot = new QLabel(QStringLiteral("."), parent);
      dot->setObjectName(QString::fromLatin1(prefix) + QStringLiteral("_Dot%1").arg(i));
      // Each dot fills the 6-pixel gap just left of octet i. Bottom alignment puts it near the
      // text baseline rather than the row's middle.
      dot->setGeometry(x - (kOctetPitch - kOctetWidth), y, kOctetPitch - kOctetWidth, kRowHeight);
      dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    }
    ++i;
  }
}

// One past the widget's last pixel row, the same as geometry().bottom() + 1.
int BottomOf(const QWidget* w) { return w->y() + w->height(); }

}  // namespace

void TSelectAllEdit::focusInEvent(QFocusEvent* e) {
  QLineEdit::focusInEvent(e);
  if (e->reason() == Qt::MouseFocusReason)
    // The press that gave the focus places the cursor after this; select once it is done.
    QTimer::singleShot(0, this, [this] {
      // The focus may have moved on before this queued call runs, so a stale selection is skipped.
      if (hasFocus()) selectAll();
    });
  else
    selectAll();
}

TFParGen::TFParGen(TAppContext& ctx, QWidget* parent)
    : TRezDialog(ctx, parent, QSize(kClientWidth, kClientHeight)) {
  FormCreate();
}

void TFParGen::FormCreate() {
  // The height may change, the width may not (FormResize).
  setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
  // Minimum and maximum widths are both kClientWidth, so only the height (at least 240) can be
  // changed by the user.
  setMinimumSize(kClientWidth, 240);
  setMaximumSize(kClientWidth, QWIDGETSIZE_MAX);
  resize(kClientWidth, kClientHeight);

  auto* lay = new QVBoxLayout(Body());
  lay->setContentsMargins(0, 0, 0, 0);
  CPG = new TCategoryPanelGroup(Body());
  CPG->setObjectName(QStringLiteral("CPG"));
  lay->addWidget(CPG);
  Order_TAB_Panels();
  BuildEthernetConnection();
  BuildOPC_UA_Server();
  BuildNTP();

  // Must run after the Build functions, since the widgets have to exist. Show_Values and Values
  // depend on byName_ being complete.
  for (const TParGenElement& el : ParGenElements()) {
    QWidget* w = findChild<QWidget*>(QString::fromLatin1(el.control));
    Q_ASSERT(w);
    byName_.insert(QString::fromLatin1(el.control), w);
  }
  // textChanged and toggled also fire for programmatic changes, so Show_Values marks the form as
  // changed. That is why every call to Show_Values here is followed by resetting Is_Change.
  for (QLineEdit* e : findChildren<TSelectAllEdit*>())
    connect(e, &QLineEdit::textChanged, this, [this] { On_Change(); });
  for (QCheckBox* c : findChildren<QCheckBox*>())
    connect(c, &QCheckBox::toggled, this, [this] { On_Click(); });
  // clicked fires only on user action. Changing the cable DHCP box re-runs Move_GroupBoxs, which
  // enables or disables the server address, mask and gateway octets.
  for (QCheckBox* c : {CB_EthConn_En_DHCP_Cable, CB_EthConn_En_DHCP_WiFi})
    connect(c, &QCheckBox::clicked, this, [this] { Guard(&ctx_, [this] { Move_GroupBoxs(); }); });

  // The octet chains: "." moves on along them.
  auto chain = [this](std::initializer_list<QLineEdit*> edits) {
    QLineEdit* prev = nullptr;
    for (QLineEdit* e : edits) {
      // Each edit points to the one after it. The chains cross address rows, so "." after the
      // fourth primary DNS octet moves to the first secondary one, and after the server IP's
      // fourth octet it moves on to the mask.
      if (prev) nextOctet_[prev] = e;
      // The last edit is still a key, with no successor, so eventFilter keeps handling "." in it
      // too.
      nextOctet_[e] = nullptr;
      e->installEventFilter(this);
      prev = e;
    }
  };
  chain({E_EthConn_Pri_DNS_IP1, E_EthConn_Pri_DNS_IP2, E_EthConn_Pri_DNS_IP3, E_EthConn_Pri_DNS_IP4,
         E_EthConn_Sec_DNS_IP1, E_EthConn_Sec_DNS_IP2, E_EthConn_Sec_DNS_IP3, E_EthConn_Sec_DNS_IP4});
  chain({E_OPC_UA_Server_IP1, E_OPC_UA_Server_IP2, E_OPC_UA_Server_IP3, E_OPC_UA_Server_IP4,
         E_OPC_UA_Server_SM1, E_OPC_UA_Server_SM2, E_OPC_UA_Server_SM3, E_OPC_UA_Server_SM4,
         E_OPC_UA_Server_GAT1, E_OPC_UA_Server_GAT2, E_OPC_UA_Server_GAT3, E_OPC_UA_Server_GAT4});

  Set_Tab_Order();
  SetOkHandler([this] { Btn_OKClick(); });
  // Cancel asks before discarding edits; the close box and reject() do not.
  QObject::disconnect(Btn_Cancel, &QAbstractButton::clicked, this, nullptr);
  Connect(Btn_Cancel, [this] { Btn_CancelClick(); });

  // Defaults are shown first, so every field has a defined state before any file is loaded.
  // Is_Change is reset last because Show_Values triggered the change handlers.
  Show_Values(TParGen{});
  Move_GroupBoxs();
  Set_Lang();
  Is_Change = false;
}

void TFParGen::Order_TAB_Panels() { Order_TAB_Panels_Q4410(); }

void TFParGen::Order_TAB_Panels_Q4410() {
  // The titles are fixed here, in the language active at creation; Set_Lang leaves them alone.
  CP_Ethernet_Connection = CPG->AddPanel(QStringLiteral("CP_Ethernet_Connection"));
  CP_Ethernet_Connection->SetCaption(QStringLiteral("1. ") + Msg(ctx_, 406));
  CP_OPC_UA_Server = CPG->AddPanel(QStringLiteral("CP_OPC_UA_Server"));
  CP_OPC_UA_Server->SetCaption(QStringLiteral("2. ") + Msg(ctx_, 856));
  CP_NTP = CPG->AddPanel(QStringLiteral("CP_NTP"));
  CP_NTP->SetCaption(QStringLiteral("3. ") + Msg(ctx_, 827));
}

void TFParGen::BuildEthernetConnection() {
  QWidget* p = CP_Ethernet_Connection->Content();
  const int col = kFieldColumn;
  L_EthConn_Device_Name = MakeLabel(p, "L_EthConn_Device_Name", 10);
  E_EthConn_Device_Name = MakeEdit(p, "E_EthConn_Device_Name", QRect(col, 10, kFieldWidth, kRowHeight));
  E_EthConn_Device_Name->setMaxLength(kHostNameMaxLength);
  // These check boxes have no separate field, so each one spans the full label-plus-field width.
  CB_EthConn_En_DHCP_Cable =
      MakeCheck(p, "CB_EthConn_En_DHCP_Cable", QRect(kLabelLeft, 40, kFullWidth, kRowHeight));
  CB_EthConn_En_DHCP_WiFi =
      MakeCheck(p, "CB_EthConn_En_DHCP_WiFi", QRect(kLabelLeft, 64, kFullWidth, kRowHeight));
  CB_EthConn_Enable_DNS =
      MakeCheck(p, "CB_EthConn_Enable_DNS", QRect(kLabelLeft, 88, kFullWidth, kRowHeight));
  L_EthConn_Primary_DNS = MakeLabel(p, "L_EthConn_Primary_DNS", 118);
  MakeOctets(
      p, "E_EthConn_Pri_DNS_IP", 118,
      {&E_EthConn_Pri_DNS_IP1, &E_EthConn_Pri_DNS_IP2, &E_EthConn_Pri_DNS_IP3, &E_EthConn_Pri_DNS_IP4});
  L_EthConn_Secondary_DNS = MakeLabel(p, "L_EthConn_Secondary_DNS", 146);
  MakeOctets(
      p, "E_EthConn_Sec_DNS_IP", 146,
      {&E_EthConn_Sec_DNS_IP1, &E_EthConn_Sec_DNS_IP2, &E_EthConn_Sec_DNS_IP3, &E_EthConn_Sec_DNS_IP4});
}

void TFParGen::BuildOPC_UA_Server() {
  QWidget* p = CP_OPC_UA_Server->Content();
  L_OPC_UA_Server_IP = MakeLabel(p, "L_OPC_UA_Server_IP", 10);
  MakeOctets(p, "E_OPC_UA_Server_IP", 10,
             {&E_OPC_UA_Server_IP1, &E_OPC_UA_Server_IP2, &E_OPC_UA_Server_IP3, &E_OPC_UA_Server_IP4});
  L_OPC_UA_Server_SM = MakeLabel(p, "L_OPC_UA_Server_SM", 38);
  MakeOctets(p, "E_OPC_UA_Server_SM", 38,
             {&E_OPC_UA_Server_SM1, &E_OPC_UA_Server_SM2, &E_OPC_UA_Server_SM3, &E_OPC_UA_Server_SM4});
  // The gateway row uses a check box in the label column instead of a label, with its octets
  // beside it on the same y.
  CB_OPC_UA_Server_En_GAT =
      MakeCheck(p, "CB_OPC_UA_Server_En_GAT", QRect(kLabelLeft, 66, kLabelWidth, kRowHeight));
  MakeOctets(p, "E_OPC_UA_Server_GAT", 66,
             {&E_OPC_UA_Server_GAT1, &E_OPC_UA_Server_GAT2, &E_OPC_UA_Server_GAT3, &E_OPC_UA_Server_GAT4});
  L_OPC_UA_Server_Port = MakeLabel(p, "L_OPC_UA_Server_Port", 94);
  E_OPC_UA_Server_Port =
      MakeEdit(p, "E_OPC_UA_Server_Port", QRect(kFieldColumn, 94, kFieldWidth, kRowHeight));
  // This row also uses a check box as its caption. At 232 wide from x = 8 it ends at 240, leaving
  // 12 pixels before the edit at 252.
  L_OPC_UA_Server_Reset_Inactivity =
      MakeCheck(p, "L_OPC_UA_Server_Reset_Inactivity", QRect(kLabelLeft, 122, 232, kRowHeight));
  E_OPC_UA_Server_Reset_Inactivity =
      MakeEdit(p, "E_OPC_UA_Server_Reset_Inactivity", QRect(252, 122, 177, kRowHeight));
}

void TFParGen::BuildNTP() {
  QWidget* p = CP_NTP->Content();
  L_NTP_Server_URL = MakeLabel(p, "L_NTP_Server_URL", 10);
  E_NTP_Server_URL = MakeEdit(p, "E_NTP_Server_URL", QRect(kFieldColumn, 10, kFieldWidth, kRowHeight));
  L_NTP_Poll_Time = MakeLabel(p, "L_NTP_Poll_Time", 38);
  E_NTP_Poll_Time = MakeEdit(p, "E_NTP_Poll_Time", QRect(kFieldColumn, 38, kFieldWidth, kRowHeight));
}

void TFParGen::Set_Tab_Order() {
  // Panels in their order; inside each, the rows top to bottom (the gateway check box before
  // its octets). The disabled Wi-Fi box stays in the chain; Qt passes over it.
  const std::initializer_list<QWidget*> order = {E_EthConn_Device_Name,
                                                 CB_EthConn_En_DHCP_Cable,
                                                 CB_EthConn_En_DHCP_WiFi,
                                                 CB_EthConn_Enable_DNS,
                                                 E_EthConn_Pri_DNS_IP1,
                                                 E_EthConn_Pri_DNS_IP2,
                                                 E_EthConn_Pri_DNS_IP3,
                                                 E_EthConn_Pri_DNS_IP4,
                                                 E_EthConn_Sec_DNS_IP1,
                                                 E_EthConn_Sec_DNS_IP2,
                                                 E_EthConn_Sec_DNS_IP3,
                                                 E_EthConn_Sec_DNS_IP4,
                                                 E_OPC_UA_Server_IP1,
                                                 E_OPC_UA_Server_IP2,
                                                 E_OPC_UA_Server_IP3,
                                                 E_OPC_UA_Server_IP4,
                                                 E_OPC_UA_Server_SM1,
                                                 E_OPC_UA_Server_SM2,
                                                 E_OPC_UA_Server_SM3,
                                                 E_OPC_UA_Server_SM4,
                                                 CB_OPC_UA_Server_En_GAT,
                                                 E_OPC_UA_Server_GAT1,
                                                 E_OPC_UA_Server_GAT2,
                                                 E_OPC_UA_Server_GAT3,
                                                 E_OPC_UA_Server_GAT4,
                                                 E_OPC_UA_Server_Port,
                                                 L_OPC_UA_Server_Reset_Inactivity,
                                                 E_OPC_UA_Server_Reset_Inactivity,
                                                 E_NTP_Server_URL,
                                                 E_NTP_Poll_Time,
                                                 Btn_OK,
                                                 Btn_Cancel};
  // setTabOrder is applied pairwise along the list, so focus goes from each widget to the next
  // one.
  QWidget* prev = nullptr;
  for (QWidget* w : order) {
    if (prev) QWidget::setTabOrder(prev, w);
    prev = w;
  }
}

void TFParGen::Set_Lang() {
  setWindowTitle(Msg(ctx_, 400));
  SetHeading(Msg(ctx_, 401));
  Btn_OK->setText(Msg(ctx_, 402));
  Btn_Cancel->setText(Msg(ctx_, 403));
  Btn_OK->setToolTip(Msg(ctx_, 404));
  Btn_Cancel->setToolTip(Msg(ctx_, 405));

  // Sets the caption on whichever type the widget is (label or button). A hint of 0 means no
  // tooltip is set.
  auto text = [this](QWidget* w, int caption, int hint) {
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(Msg(ctx_, caption));
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(Msg(ctx_, caption));
    if (hint) w->setToolTip(Msg(ctx_, hint));
  };
  // Tooltips take consecutive message ids from first. For example, the primary DNS octets take 416
  // to 419, which is why the next label starts at 420.
  auto hints = [this](std::initializer_list<QWidget*> ws, int first) {
    for (QWidget* w : ws) w->setToolTip(Msg(ctx_, first++));
  };

  text(L_EthConn_Device_Name, 407, 0);
  E_EthConn_Device_Name->setToolTip(Msg(ctx_, 408));
  text(CB_EthConn_En_DHCP_Cable, 409, 410);
  text(CB_EthConn_En_DHCP_WiFi, 411, 412);
  text(CB_EthConn_Enable_DNS, 413, 414);
  text(L_EthConn_Primary_DNS, 415, 0);
  hints({E_EthConn_Pri_DNS_IP1, E_EthConn_Pri_DNS_IP2, E_EthConn_Pri_DNS_IP3, E_EthConn_Pri_DNS_IP4}, 416);
  text(L_EthConn_Secondary_DNS, 420, 0);
  hints({E_EthConn_Sec_DNS_IP1, E_EthConn_Sec_DNS_IP2, E_EthConn_Sec_DNS_IP3, E_EthConn_Sec_DNS_IP4}, 421);

  text(L_OPC_UA_Server_IP, 857, 0);
  hints({E_OPC_UA_Server_IP1, E_OPC_UA_Server_IP2, E_OPC_UA_Server_IP3, E_OPC_UA_Server_IP4}, 858);
  text(L_OPC_UA_Server_SM, 862, 0);
  hints({E_OPC_UA_Server_SM1, E_OPC_UA_Server_SM2, E_OPC_UA_Server_SM3, E_OPC_UA_Server_SM4}, 863);
  text(CB_OPC_UA_Server_En_GAT, 867, 868);
  hints({E_OPC_UA_Server_GAT1, E_OPC_UA_Server_GAT2, E_OPC_UA_Server_GAT3, E_OPC_UA_Server_GAT4}, 869);
  text(L_OPC_UA_Server_Port, 873, 0);
  E_OPC_UA_Server_Port->setToolTip(Msg(ctx_, 874));
  text(L_OPC_UA_Server_Reset_Inactivity, 1341, 0);
  E_OPC_UA_Server_Reset_Inactivity->setToolTip(Msg(ctx_, 1342));

  text(L_NTP_Server_URL, 828, 0);
  E_NTP_Server_URL->setToolTip(Msg(ctx_, 829));
  text(L_NTP_Poll_Time, 830, 0);
  E_NTP_Poll_Time->setToolTip(Msg(ctx_, 831));
}

void TFParGen::FormShow() {
  // Counts every show so that CloseUnopened can tell a later show from the one that scheduled it.
  ++showCount_;
  const std::filesystem::path& path = ctx_.project.File(kParGenFile);
  TParGen values;
  const XmlLoadResult r = Load_ParGen(path, values);
  // Only an unreadable file asks the user. If the user agrees, the file must be set aside before
  // defaults are shown, and a failure there also keeps the window closed.
  if (r.status == XmlLoadResult::Unreadable) {
    bool open =
        ctx_.services.boxes->YesNo(QString::fromStdString(UnreadableFileQuestion(r.description, path)));
    if (open)
      if (auto error = SetUnreadableFileAside(path)) {
        // Opening on the defaults now would let OK overwrite the only copy.
        ctx_.services.boxes->Error(QString::fromStdString(*error));
        open = false;
      }
    // The early return skips Show_Values, leaving the fields as they were.
    if (!open) return CloseUnopened();
    values = TParGen{};
  }
  // Is_Change is cleared after filling, since the fill itself fired the change handlers.
  // Move_GroupBoxs then applies the loaded DHCP setting to the server fields.
  Show_Values(values);
  Is_Change = false;
  Move_GroupBoxs();
}

void TFParGen::CloseUnopened() {
  const int shown = showCount_;
  // Deferred until control returns to the event loop. The captured count stops a queued close from
  // rejecting a later showing, and isVisible skips a dialog that is already hidden.
  QTimer::singleShot(0, this, [this, shown] {
    if (shown == showCount_ && isVisible()) reject();
  });
}

void TFParGen::Show_Values(const TParGen& values) {
  // A longer name from the file is shown whole; only typing is held to the limit.
  E_EthConn_Device_Name->setMaxLength(
      std::max<int>(kHostNameMaxLength, QString::fromStdString(values.Eth_Conn_Device_Name).size()));
  for (const TParGenElement& el : ParGenElements()) {
    QWidget* w = byName_.value(QString::fromLatin1(el.control));
    // Entries with a text member are treated as QLineEdit and the others as QCheckBox. The
    // pointer-to-member picks the TParGen field to read.
    if (el.text)
      static_cast<QLineEdit*>(w)->setText(QString::fromStdString(values.*el.text));
    else
      static_cast<QCheckBox*>(w)->setChecked(values.*el.check);
  }
  // Runs after the table loop, overriding any value the file gave the Wi-Fi box.
  CB_EthConn_En_DHCP_WiFi->setChecked(false);  // this model has no Wi-Fi
}

// The reverse of Show_Values through the same table, so the Wi-Fi field always reads back as
// unchecked.
TParGen TFParGen::Values() const {
  TParGen v;
  for (const TParGenElement& el : ParGenElements()) {
    QWidget* w = byName_.value(QString::fromLatin1(el.control));
    if (el.text)
      v.*el.text = static_cast<QLineEdit*>(w)->text().toStdString();
    else
      v.*el.check = static_cast<QCheckBox*>(w)->isChecked();
  }
  return v;
}

void TFParGen::Move_GroupBoxs() { RePosition_Objects_Q4410(); }

void TFParGen::RePosition_Objects_Q4410() {
  RePosition_Object_Ethernet_Connection();
  RePosition_Object_OPC_UA_Server();
  RePosition_Object_NTP();
}

void TFParGen::RePosition_Object_Ethernet_Connection() {
  // With the default 24-pixel header, the secondary DNS row ends at 146 + 21 = 167, giving 167 +
  // 24 + 12 = 203.
  CP_Ethernet_Connection->SetExpandedHeight(BottomOf(E_EthConn_Sec_DNS_IP4) + CPG->HeaderHeight() +
                                            kPanelBottomMargin);
  // Disabled again on every reposition, so the Wi-Fi box never becomes editable.
  CB_EthConn_En_DHCP_WiFi->setEnabled(false);
}

void TFParGen::RePosition_Object_OPC_UA_Server() {
  // Here the reset row ends at 122 + 21 = 143, so with the default header the panel is 143 + 24 +
  // 12 = 179 tall.
  CP_OPC_UA_Server->SetExpandedHeight(BottomOf(E_OPC_UA_Server_Reset_Inactivity) + CPG->HeaderHeight() +
                                      kPanelBottomMargin);
  // DHCP gives the address, mask and gateway; the gateway box, port and reset stay editable.
  const bool manual = !CB_EthConn_En_DHCP_Cable->isChecked();
  for (QWidget* w : {E_OPC_UA_Server_IP1, E_OPC_UA_Server_IP2, E_OPC_UA_Server_IP3, E_OPC_UA_Server_IP4,
                     E_OPC_UA_Server_SM1, E_OPC_UA_Server_SM2, E_OPC_UA_Server_SM3, E_OPC_UA_Server_SM4,
                     E_OPC_UA_Server_GAT1, E_OPC_UA_Server_GAT2, E_OPC_UA_Server_GAT3, E_OPC_UA_Server_GAT4})
    w->setEnabled(manual);
}

void TFParGen::RePosition_Object_NTP() {
  // The poll-time row ends at 38 + 21 = 59, giving 59 + 24 + 12 = 95 with the default header.
  CP_NTP->SetExpandedHeight(BottomOf(E_NTP_Poll_Time) + CPG->HeaderHeight() + kPanelBottomMargin);
}

void TFParGen::On_Change() { Is_Change = true; }
void TFParGen::On_Click() { Is_Change = true; }

bool TFParGen::Controllo_Dati() {
  // The free function returns a message id when a value fails, or nothing when all pass. Only the
  // first failure is shown, and the dialog stays open.
  if (const std::optional<int> failed = rez::Controllo_Dati(Values())) {
    ctx_.services.boxes->Error(Msg(ctx_, *failed));
    return false;
  }
  return true;
}

void TFParGen::Btn_OKClick() {
  // Values() is read a second time for the save, after validation has passed.
  if (!Controllo_Dati()) return;
  if (auto error = Save_ParGen(Values(), ctx_.project.File(kParGenFile))) {
    // Nothing was replaced; the values stay for another try or Cancel.
    ctx_.services.boxes->Error(QString::fromStdString(*error));
    return;
  }
  accept();
}

void TFParGen::Btn_CancelClick() {
  if (Is_Change && !ctx_.services.boxes->YesNo(Msg(ctx_, kMsgExitWithoutSaving))) return;
  reject();
}

bool TFParGen::KeyPress(QLineEdit* edit, QKeyEvent* key) {
  // Any key other than "." is passed on unchanged by returning false.
  if (key->text() != QLatin1String(".")) return false;
  QLineEdit* next = nextOctet_.value(edit);
  // TabFocusReason makes TSelectAllEdit select all at once instead of taking the deferred mouse
  // path. A disabled or hidden successor leaves the focus where it is.
  if (next && next->isEnabled() && next->isVisible()) next->setFocus(Qt::TabFocusReason);
  // "." is consumed even when no jump happens, so it is never typed into an octet.
  return true;
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Only key presses in chained octet edits are intercepted; all other events go to the base
    // filter.
    if (edit && nextOctet_.contains(edit)) return KeyPress(edit, static_cast<QKeyEvent*>(event));
  }
  return TRezDialog::eventFilter(watched, event);
}

void TFParGen::keyPressEvent(QKeyEvent* e) {
  // Escape is the Cancel button (it asks when something changed), not the close box.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    // Escape with any modifier held falls through to the base class handling.
    Guard(&ctx_, [this] { Btn_CancelClick(); });
    return;
  }
  TRezDialog::keyPressEvent(e);
}

void TFParGen::resizeEvent(QResizeEvent* e) {
  TRezDialog::resizeEvent(e);
  FormResize();
}

void TFParGen::FormResize() {
  // Undoes any width change right after the base resize, keeping the fixed width the minimum and
  // maximum sizes also enforce.
  if (width() != kClientWidth) resize(kClientWidth, height());
}

}  // namespace rez
