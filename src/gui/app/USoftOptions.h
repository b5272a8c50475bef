#pragma once
// TFSoftOptions: language, connection options and table options.
#include <QCheckBox>
#include <QTabWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "gui/kit/Window.h"

namespace rez {

class TFSoftOptions : public TRezDialog {
  Q_OBJECT
 public:
  TFSoftOptions(TAppContext& ctx, QWidget* parent);
  void Set_Lang() override;
  void FormShow() override;

  void Create_Lang_List();
  void Update_Lang_Page(int Num_Page);
  void Btn_NextClick(bool next);
  void LangClick(int slot);  // slot 1..6 of the shown page
  void Update_CheckBox();
  void Btn_Check_UpdateClick();
  void Btn_OKClick();

  // Called after a language change has rebuilt the table (the main window's Change_Language).
  std::function<void()> onLanguageChanged;

  std::vector<std::string> SL_Languages;
  int Show_Page = 1;
  std::string Language_In_Use;

  QTabWidget* PC_Options;
  QWidget* TS_Language;
  QWidget* TS_Connection;
  QWidget* TS_Software;
  QLabel* L_Sel_Lang;
  QLabel* L_Page;
  QPushButton* Btn_Previous;
  QPushButton* Btn_Next;
  std::array<TClickLabel*, 6> Img_Lang;
  std::array<TClickLabel*, 6> L_Lang;
  QCheckBox* CB_En_Con;
  QCheckBox* CB_Update;
  QPushButton* Btn_Check_Update;
  QLabel* LL_Check_Update;
  QCheckBox* CB_Soft_Set_Jump_Table;
  QCheckBox* CB_DoubleClick_Auto_Size;

 private:
  int PageCount() const;
};

}  // namespace rez
