/*
 * A dialog listing the configuration names found in the projects folder, which keeps the chosen
 * one in Name_Conf. FormShow reloads SL on every show and refills the list with its signals
 * blocked. It then preselects the open project's folder name, or else the first entry. Later row
 * changes copy the row's name into Name_Conf, and a double-click accepts the dialog.
 */
#include "gui/app/UOpenConf.h"

#include "core/app/Project.h"

namespace rez {

TFOpenConf::TFOpenConf(TAppContext& ctx, QWidget* parent) : TRezDialog(ctx, parent, QSize(377, 351)) {
  L_List = new QLabel(Body());
  L_List->setObjectName("L_List");
  L_List->setGeometry(16, 6, 340, 16);
  LB_Conf = new QListWidget(Body());
  LB_Conf->setObjectName("LB_Conf");
  LB_Conf->setGeometry(16, 24, 345, 222);
  connect(LB_Conf, &QListWidget::currentRowChanged, this, [this](int row) {
    // The range check skips row -1, which the list reports when it has no current row.
    if (row >= 0 && row < static_cast<int>(SL.size())) Name_Conf = SL[row];
  });
  connect(LB_Conf, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  Set_Lang();
}

void TFOpenConf::Set_Lang() {
  setWindowTitle(Msg(ctx_, 200));
  SetHeading(Msg(ctx_, 201));
  L_List->setText(Msg(ctx_, 202));
  Btn_OK->setText(Msg(ctx_, 203));
  Btn_Cancel->setText(Msg(ctx_, 204));
  LB_Conf->setToolTip(Msg(ctx_, 205));
  Btn_OK->setToolTip(Msg(ctx_, 206));
  Btn_Cancel->setToolTip(Msg(ctx_, 207));
}

void TFOpenConf::Load_Existing_Configuration() {
  SL = rez::Load_Existing_Configuration(ctx_.folders.projects);
}

int TFOpenConf::Search_Open_Conf(const std::string& name) const { return rez::Search_Open_Conf(SL, name); }

void TFOpenConf::FormShow() {
  Load_Existing_Configuration();
  Name_Conf.clear();
  // The blocker lasts to the end of the function, so neither the refill nor setCurrentRow below
  // fires currentRowChanged; that is why Name_Conf is set by hand at the end.
  const QSignalBlocker block(LB_Conf);
  LB_Conf->clear();
  for (const std::string& s : SL) LB_Conf->addItem(QString::fromStdString(s));
  std::string active;
  if (ctx_.project.IsOpen()) {
    // The folder name's UTF-8 bytes are copied into a plain std::string for comparison with SL.
    std::u8string u = ctx_.project.folder.filename().u8string();
    active.assign(u.begin(), u.end());
  }
  // Example: with no project open, active is empty. If it matches nothing and SL has entries, row
  // 0 is chosen; if SL is empty, nothing is selected and Name_Conf stays empty.
  int idx = Search_Open_Conf(active);
  if (idx < 0 && !SL.empty()) idx = 0;
  if (idx >= 0) {
    LB_Conf->setCurrentRow(idx);
    Name_Conf = SL[idx];
  }
}

}  // namespace rez
