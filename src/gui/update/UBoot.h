#pragma once
// TFBoot: the update dialog. The engineer enters the device's address and the update options;
// Execute Update checks that the device answers echo requests, stores the choices program-wide,
// writes the update job file beside the program and runs the uploader.
//
// The main window creates it once and runs the Update Device step through Update_Device():
//
//   FBoot = new TFBoot(ctx, this);                  // real echo client and clock
//   ...
//   Update_Device(ctx, *FBoot);                  // builds the image, then shows the dialog
//
// Tests hand their own echo client and clock to the constructor (or SetEchoClient), so the
// dialog never sends anything to the stored device address.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/update/EchoClient.h"
#include "core/update/Reachability.h"
#include "core/update/UpdateJob.h"
#include "gui/kit/Window.h"

namespace rez {

class TFBoot : public TRezDialog {
  Q_OBJECT
 public:
  // Heights of the bands, stacked from the top; the client is 449 wide.
  static constexpr int kClientWidth = 449;
  static constexpr int kTitleBandHeight = 69;
  static constexpr int kAddressBandHeight = 49;
  static constexpr int kOptionsBandHeight = 72;
  static constexpr int kSerialBandHeight = 51;
  static constexpr int kButtonBandHeight = 40;

  enum { kSerialMode = 0, kEthernetMode = 1 };

  // echo and clock: null for the real ICMP client and the steady clock. Not owned.
  TFBoot(TAppContext& ctx, QWidget* parent = nullptr, TEchoClient* echo = nullptr,
         TTickClock* clock = nullptr);
  ~TFBoot() override;

  // Replaces the echo client and clock (null: the real ones). Not owned.
  void SetEchoClient(TEchoClient* echo, TTickClock* clock = nullptr);

  void Set_Lang() override;
  void FormShow() override;
  void Btn_UpdateClick();
  // The reachability check on the four address fields; keeps the window responsive.
  bool Send_Ping();
  void update_ComPort();
  void Btn_COM_ListClick() { update_ComPort(); }

  // The four address field texts joined with "."
  std::string AddressText() const;
  // The job Execute Update writes for `address`, the dialog's current options and the active
  // project.
  TUpdateJob CurrentJob(const std::string& address) const;
  // True while the reachability check or the uploader runs.
  bool Busy() const { return busy_; }

  int Form_Type = kEthernetMode;
  int ping_res = 0;  // of the last check: 0 none, 1 reply with data, 2 reply without data
  // Why the last check could not send at all (no socket, send refused), shown beside message
  // 1637; empty otherwise, also for an address that is not one (1637 says it all then).
  std::string pingError;

  // Address band.
  QWidget* P_Address;
  QLabel* L_IP_Address;
  QLineEdit* E_IP1;
  QLineEdit* E_IP2;
  QLineEdit* E_IP3;
  QLineEdit* E_IP4;
  // Options band.
  QWidget* P_Update_Options;
  QLabel* L_Update_Options;
  QComboBox* CB_Update_Options;
  QCheckBox* CB_Update_Option_Read_Back;
  // Serial band.
  QWidget* P_Serial;
  QComboBox* CB_COM_Port;
  QToolButton* Btn_COM_List;
  // Button band: Execute Update is the kit's OK button.
  QPushButton* Btn_Update;

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class TKindRecorder;
  std::array<QLineEdit*, 4> Fields() const { return {E_IP1, E_IP2, E_IP3, E_IP4}; }
  bool Check(const std::string& address);
  void SetBusy(bool busy);
  void LayOut();

  std::unique_ptr<TIcmpEchoClient> realEcho_;
  std::unique_ptr<TSteadyTickClock> realClock_;
  TEchoClient* echo_ = nullptr;
  TTickClock* clock_ = nullptr;
  bool busy_ = false;
};

// The Update Device step of the main window: builds the configuration image of the active
// project into its bin folder, then shows the dialog in Ethernet mode (modally, through the
// context's modal runner). A build failure is shown in an error box and the dialog is not
// opened; the image stays built even when the engineer then cancels. Returns the dialog's
// result (QDialog::Rejected when it was not opened).
// Refused with message 18 when no project is open (the main window checks that first).
int Update_Device(TAppContext& ctx, TFBoot& boot);

}  // namespace rez
