#pragma once
// TFOpenConf: lists the project folders under PROJECTS and picks the one to open.
#include <QListWidget>
#include <string>
#include <vector>

#include "gui/kit/Window.h"

namespace rez {

class TFOpenConf : public TRezDialog {
  Q_OBJECT
 public:
  TFOpenConf(TAppContext& ctx, QWidget* parent);
  void Set_Lang() override;
  void FormShow() override;
  void Load_Existing_Configuration();
  int Search_Open_Conf(const std::string& name) const;

  std::vector<std::string> SL;  // configuration names found
  std::string Name_Conf;        // the name that will be opened
  QLabel* L_List;
  QListWidget* LB_Conf;
};

}  // namespace rez
