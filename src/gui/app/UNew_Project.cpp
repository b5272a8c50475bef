/*
 * A dialog that asks for a project name. Both OK and Enter in the field run Btn_OKClick. That step
 * tries to create the project folder under the projects folder. On failure it shows an error and
 * keeps the dialog open; on success it opens the new project and closes the dialog. Set_Lang takes
 * all visible texts from the message table.
 */
#include "gui/app/UNew_Project.h"

namespace rez {

TFNew_Project::TFNew_Project(TAppContext& ctx, QWidget* parent) : TRezDialog(ctx, parent, QSize(331, 162)) {
  L_Name = new QLabel(Body());
  L_Name->setObjectName("L_Name");
  L_Name->setGeometry(16, 6, 300, 16);
  E_New_Proj = new QLineEdit(Body());
  E_New_Proj->setObjectName("E_New_Proj");
  E_New_Proj->setGeometry(16, 24, 299, 22);
  SetOkHandler([this] { Btn_OKClick(); });
  // Enter in the field runs the same step as OK, wrapped in Guard.
  connect(E_New_Proj, &QLineEdit::returnPressed, this, [this] { Guard(&ctx_, [this] { Btn_OKClick(); }); });
  Set_Lang();
}

void TFNew_Project::Set_Lang() {
  setWindowTitle(Msg(ctx_, 100));
  SetHeading(Msg(ctx_, 101));
  L_Name->setText(Msg(ctx_, 102));
  Btn_OK->setText(Msg(ctx_, 103));
  Btn_Cancel->setText(Msg(ctx_, 104));
  E_New_Proj->setToolTip(Msg(ctx_, 108));
  Btn_OK->setToolTip(Msg(ctx_, 109));
  Btn_Cancel->setToolTip(Msg(ctx_, 110));
}

void TFNew_Project::FormShow() {
  // The field is emptied on every show, so a name from an earlier use does not stay.
  E_New_Proj->clear();
  E_New_Proj->setFocus();
}

void TFNew_Project::Btn_OKClick() {
  const std::string name = E_New_Proj->text().toStdString();  // as typed: no trimming
  const TNewProjectResult r = CreateNewProject(ctx_.folders.projects, name);
  if (r != TNewProjectResult::Created) {
    // The result value itself is used as the message number, so each failure kind shows its own
    // message.
    ctx_.services.boxes->Error(Msg(ctx_, static_cast<int>(r)));
    return;
  }
  // The project is opened only after creation succeeded; on failure the dialog stays open so the
  // name can be corrected.
  ctx_.project.Open(ctx_.folders.projects, name);
  accept();
}

}  // namespace rez
