#pragma once
// TFNew_Project: creates a new project folder under PROJECTS and makes it the active project.
#include <QLineEdit>

#include "gui/kit/Window.h"

namespace rez {

class TFNew_Project : public TRezDialog {
  Q_OBJECT
 public:
  TFNew_Project(TAppContext& ctx, QWidget* parent);
  void Set_Lang() override;
  void FormShow() override;
  void Btn_OKClick();

  QLabel* L_Name;
  QLineEdit* E_New_Proj;
};

}  // namespace rez
