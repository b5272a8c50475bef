#pragma once
// TFTesseloneFirmWare: the main window. Its creation sets up the program-wide state in the
// context (folders, settings, language, active project, row clipboard), then creates every
// dialog once, in the fixed order of CreateDialogs(); they live until the program ends.
//
// Adding a dialog: create it in CreateDialogs() at its place in the creation order, add it to
// Change_Language() at its place in the language order, and show it from Btn_Click through
// ctx.services.modal->Run(*dialog).
#include <QFrame>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "gui/kit/Window.h"

namespace rez {

class TFBoot;

class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;

class TFTesseloneFirmWare : public QWidget {
  Q_OBJECT
 public:
  explicit TFTesseloneFirmWare(TAppContext& ctx, QWidget* parent = nullptr);

  void Btn_Click(QAbstractButton* Sender);
  void Create_New_Project();
  void Open_Project();
  void Set_Files() { ctx_.project.Set_Files(); }
  void Update_Device();
  void Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo);
  void Set_Lang();
  void Change_Language();
  void Save_Setting();
  void Timer_UpdateTimer();

  TAppContext& Context() const { return ctx_; }
  // Every dialog, in creation order.
  const std::vector<QDialog*>& Dialogs() const { return dialogs_; }

  // Dialogs, created once in the documented order.
  TFNew_Project* FNew_Project = nullptr;
  TFOpenConf* FOpenConf = nullptr;
  TFAbout* FAbout = nullptr;
  TFSoftOptions* FSoftOptions = nullptr;
  // Dialogs of the editors and of the update; each joins when it is built.
  TRezDialog* FEtherCATMaster = nullptr;
  TRezDialog* FEtherCATMaster_SelectDev = nullptr;
  TRezDialog* FParGen = nullptr;
  TFBoot* FBoot = nullptr;
  TRezDialog* FOPC_UA_Server_Access = nullptr;
  TRezDialog* FEtherCATMaster_Slots = nullptr;
  TRezDialog* FEtherCATMaster_PDO_Mapping = nullptr;
  TRezDialog* FEtherCATMaster_PDO_Map_Insert = nullptr;

  QTimer* Timer_Update;
  QLabel* L_Code;
  QLabel* L_Description;
  QLabel* L_Begin;
  QFrame* Sh_Conf;
  QLabel* L_Conf_1;
  QLabel* L_Conf_2;
  QPushButton* Btn_Information;
  QPushButton* Btn_Options;
  QPushButton* Btn_Close;
  QLabel* LL_Update;
  std::array<QLabel*, 5> L_Step;
  QPushButton* Btn_New_Project;
  QPushButton* Btn_Open_Project;
  QPushButton* Btn_Set_Communication;
  QPushButton* Btn_EtherCAT_Set_Access;
  QPushButton* Btn_OPC_UA_Server_Access;
  QPushButton* Btn_Update_Device;
  TClickLabel* L_Maker;
  QFrame* Separator;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void FormCreate();
  void CreateDialogs();
  void Update_Conf_Labels();
  void SetTimerFromOptions();
  template <class T>
  T* AddDialog(T* dialog) {
    dialogs_.push_back(dialog);
    return dialog;
  }

  TAppContext& ctx_;
  std::vector<QDialog*> dialogs_;
  bool centred_ = false;
};

}  // namespace rez
