#pragma once
// TFParGen: the communication parameters dialog behind the main window's "Set Communication"
// step. It edits the project's ParGen.xml: host name, DHCP and DNS of the Ethernet connection,
// the OPC UA server's address, mask, gateway, port and inactivity reset, and the NTP server.
// The file format and the checks are core code (core/params/ParGen.h); this window only moves
// values between the file and its controls.
//
// Created once by the main window and shown modally any number of times:
//
//   FParGen = new TFParGen(ctx, mainWindow);   // creation order: after the device selection
//   ctx.services.modal->Run(*FParGen);          // "Set Communication" (result not looked at)
//   FParGen->Set_Lang();                        // after a language change
//
// Every show reloads ParGen.xml from the active project. A ParGen.xml that exists but cannot be
// read is named with line, column and reason, and the user chooses between opening on the
// defaults (the file is kept as ParGen.xml.unreadable) and leaving the dialog closed.
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>

#include "core/params/ParGen.h"
#include "gui/kit/Window.h"
#include "gui/params/CategoryPanelGroup.h"

namespace rez {

// An edit that selects its whole text whenever it takes the focus, so typing replaces the old
// value (by mouse too: the click that focuses it would otherwise place the cursor).
class TSelectAllEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* e) override;
};

class TFParGen : public TRezDialog {
  Q_OBJECT
 public:
  static constexpr int kClientWidth = 460;
  static constexpr int kClientHeight = 700;
  static constexpr int kFieldColumn = 191;  // left edge of the fields in every panel
  static constexpr int kHostNameMaxLength = 31;

  TFParGen(TAppContext& ctx, QWidget* parent);

  void Set_Lang() override;
  // Loads ParGen.xml of the active project into the controls, clears Is_Change, lays out.
  void FormShow() override;
  void Move_GroupBoxs();

  void Btn_OKClick();
  void Btn_CancelClick();
  // True when every check passes; otherwise the first failure is shown in an error box.
  bool Controllo_Dati();

  // The values the controls hold now, and the other way round.
  TParGen Values() const;
  void Show_Values(const TParGen& values);

  // Set by every edit of a field and every check-box click; cleared after loading.
  bool Is_Change = false;

  TCategoryPanelGroup* CPG;
  TCategoryPanel* CP_Ethernet_Connection;
  TCategoryPanel* CP_OPC_UA_Server;
  TCategoryPanel* CP_NTP;

  QLabel* L_EthConn_Device_Name;
  TSelectAllEdit* E_EthConn_Device_Name;
  QCheckBox* CB_EthConn_En_DHCP_Cable;
  QCheckBox* CB_EthConn_En_DHCP_WiFi;
  QCheckBox* CB_EthConn_Enable_DNS;
  QLabel* L_EthConn_Primary_DNS;
  TSelectAllEdit* E_EthConn_Pri_DNS_IP1;
  TSelectAllEdit* E_EthConn_Pri_DNS_IP2;
  TSelectAllEdit* E_EthConn_Pri_DNS_IP3;
  TSelectAllEdit* E_EthConn_Pri_DNS_IP4;
  QLabel* L_EthConn_Secondary_DNS;
  TSelectAllEdit* E_EthConn_Sec_DNS_IP1;
  TSelectAllEdit* E_EthConn_Sec_DNS_IP2;
  TSelectAllEdit* E_EthConn_Sec_DNS_IP3;
  TSelectAllEdit* E_EthConn_Sec_DNS_IP4;

  QLabel* L_OPC_UA_Server_IP;
  TSelectAllEdit* E_OPC_UA_Server_IP1;
  TSelectAllEdit* E_OPC_UA_Server_IP2;
  TSelectAllEdit* E_OPC_UA_Server_IP3;
  TSelectAllEdit* E_OPC_UA_Server_IP4;
  QLabel* L_OPC_UA_Server_SM;
  TSelectAllEdit* E_OPC_UA_Server_SM1;
  TSelectAllEdit* E_OPC_UA_Server_SM2;
  TSelectAllEdit* E_OPC_UA_Server_SM3;
  TSelectAllEdit* E_OPC_UA_Server_SM4;
  QCheckBox* CB_OPC_UA_Server_En_GAT;
  TSelectAllEdit* E_OPC_UA_Server_GAT1;
  TSelectAllEdit* E_OPC_UA_Server_GAT2;
  TSelectAllEdit* E_OPC_UA_Server_GAT3;
  TSelectAllEdit* E_OPC_UA_Server_GAT4;
  QLabel* L_OPC_UA_Server_Port;
  TSelectAllEdit* E_OPC_UA_Server_Port;
  QCheckBox* L_OPC_UA_Server_Reset_Inactivity;  // a check box despite its name
  TSelectAllEdit* E_OPC_UA_Server_Reset_Inactivity;

  QLabel* L_NTP_Server_URL;
  TSelectAllEdit* E_NTP_Server_URL;
  QLabel* L_NTP_Poll_Time;
  TSelectAllEdit* E_NTP_Poll_Time;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  void FormCreate();
  void Order_TAB_Panels();
  void Order_TAB_Panels_Q4410();
  void RePosition_Objects_Q4410();
  void RePosition_Object_Ethernet_Connection();
  void RePosition_Object_OPC_UA_Server();
  void RePosition_Object_NTP();
  void Set_Tab_Order();
  void On_Change();
  void On_Click();
  // "." in an octet edit: focus to the next edit of its chain when it can take it; never typed.
  bool KeyPress(QLineEdit* edit, QKeyEvent* key);
  void FormResize();
  // A refused unreadable file: leave the dialog closed (queued, so a modal loop that is just
  // starting ends at once instead of waiting forever).
  void CloseUnopened();

  void BuildEthernetConnection();
  void BuildOPC_UA_Server();
  void BuildNTP();

  QHash<QString, QWidget*> byName_;          // value controls by their names in ParGenElements()
  QHash<QLineEdit*, QLineEdit*> nextOctet_;  // octet chains; nullptr at a chain's end
  int showCount_ = 0;
};

}  // namespace rez
