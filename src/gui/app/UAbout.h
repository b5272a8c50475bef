#pragma once
// TFAbout: the about box. Its captions are fixed English texts (it has no Set_Lang).
#include "gui/kit/Window.h"

namespace rez {

class TFAbout : public TRezDialog {
  Q_OBJECT
 public:
  TFAbout(TAppContext& ctx, QWidget* parent);
  void FormShow() override;

  TClickLabel* Img_Logo;
  QLabel* L_Software;
  QLabel* L_Version_Cap;
  QLabel* L_Version;
  QLabel* L_Code_Cap;
  QLabel* L_Code;
  QLabel* L_Doc_Cap;
  QLabel* L_Doc;
  TClickLabel* L_Maker;
};

}  // namespace rez
