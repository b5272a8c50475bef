/*
 * An options dialog with three tabs: language, connection and table options. FormShow copies the
 * stored settings into the checkboxes and into Language_In_Use, rebuilds the language list and
 * shows page 1 of it. Btn_OKClick writes all of these back to the settings. The language page
 * shows languages in six slots per page, with Show_Page as the current page. Clicking a slot asks
 * for confirmation, then switches the text table to that language at once. On the connection tab,
 * the checkboxes decide whether the update check button is enabled; the button shows either a
 * download link or a message.
 */
#include "gui/app/USoftOptions.h"

#include <QPixmap>

#include "core/app/LanguageList.h"
#include "gui/app/UpdateCheck.h"

namespace rez {

TFSoftOptions::TFSoftOptions(TAppContext& ctx, QWidget* parent) : TRezDialog(ctx, parent, QSize(470, 330)) {
  PC_Options = new QTabWidget(Body());
  PC_Options->setObjectName("PC_Options");
  PC_Options->setGeometry(8, 4, 454, 226);
  TS_Language = new QWidget;
  TS_Connection = new QWidget;
  TS_Software = new QWidget;
  // The pages have no parent when created; they get the dialog's look here before addTab places
  // them.
  for (QWidget* w : {TS_Language, TS_Connection, TS_Software}) ApplyLook(w);
  PC_Options->addTab(TS_Language, QString());
  PC_Options->addTab(TS_Connection, QString());
  PC_Options->addTab(TS_Software, QString());

  // Language page: selected language, page label, six slots of flag and name, Previous/Next.
  L_Sel_Lang = new QLabel(TS_Language);
  L_Sel_Lang->setObjectName("L_Sel_Lang");
  L_Sel_Lang->setGeometry(10, 8, 300, 16);
  QFont bold = WindowFont();
  bold.setBold(true);
  L_Sel_Lang->setFont(bold);
  L_Page = new QLabel(TS_Language);
  L_Page->setObjectName("L_Page");
  L_Page->setGeometry(320, 8, 120, 16);
  L_Page->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (int i = 0; i < 6; ++i) {
    // Three columns 145 pixels apart and two rows 72 apart. Example: i = 4 gives x = 155 and y =
    // 104.
    const int x = 10 + (i % 3) * 145, y = 32 + (i / 3) * 72;
    Img_Lang[i] = new TClickLabel(TS_Language);
    Img_Lang[i]->setObjectName(QStringLiteral("Img_Lang%1").arg(i + 1));
    Img_Lang[i]->setGeometry(x + 40, y, 52, 36);
    Img_Lang[i]->setAlignment(Qt::AlignCenter);
    Img_Lang[i]->setScaledContents(true);
    L_Lang[i] = new TClickLabel(TS_Language);
    L_Lang[i]->setObjectName(QStringLiteral("L_Lang%1").arg(i + 1));
    L_Lang[i]->setGeometry(x, y + 38, 132, 16);
    L_Lang[i]->setAlignment(Qt::AlignCenter);
    // The loop index is captured by value, and both the flag and the name of a slot pass the same
    // 1-based slot number.
    connect(Img_Lang[i], &TClickLabel::clicked, this,
            [this, i] { Guard(&ctx_, [=, this] { LangClick(i + 1); }); });
    connect(L_Lang[i], &TClickLabel::clicked, this,
            [this, i] { Guard(&ctx_, [=, this] { LangClick(i + 1); }); });
  }
  Btn_Previous = MakeButton(TS_Language, "Btn_Previous", QRect(10, 172, 90, 24));
  Btn_Next = MakeButton(TS_Language, "Btn_Next", QRect(350, 172, 90, 24));
  Connect(Btn_Previous, [this] { Btn_NextClick(false); });
  Connect(Btn_Next, [this] { Btn_NextClick(true); });

  // Connection options.
  CB_En_Con = new QCheckBox(TS_Connection);
  CB_En_Con->setObjectName("CB_En_Con");
  CB_En_Con->setGeometry(16, 16, 420, 20);
  CB_Update = new QCheckBox(TS_Connection);
  CB_Update->setObjectName("CB_Update");
  CB_Update->setGeometry(16, 44, 420, 20);
  Btn_Check_Update = MakeButton(TS_Connection, "Btn_Check_Update", QRect(16, 80, 180, 26));
  LL_Check_Update = new QLabel(TS_Connection);
  LL_Check_Update->setObjectName("LL_Check_Update");
  LL_Check_Update->setGeometry(16, 116, 420, 18);
  LL_Check_Update->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  LL_Check_Update->setOpenExternalLinks(false);
  LL_Check_Update->setTextFormat(Qt::RichText);
  connect(LL_Check_Update, &QLabel::linkActivated, this,
          [this](const QString& link) { ctx_.services.urls->Open(QUrl(link)); });
  Connect(Btn_Check_Update, [this] { Btn_Check_UpdateClick(); });

  // Table options.
  CB_Soft_Set_Jump_Table = new QCheckBox(TS_Software);
  CB_Soft_Set_Jump_Table->setObjectName("CB_Soft_Set_Jump_Table");
  CB_Soft_Set_Jump_Table->setGeometry(16, 16, 420, 20);
  CB_DoubleClick_Auto_Size = new QCheckBox(TS_Software);
  CB_DoubleClick_Auto_Size->setObjectName("CB_DoubleClick_Auto_Size");
  CB_DoubleClick_Auto_Size->setGeometry(16, 44, 420, 20);
  // Any checkbox change recomputes which dependent controls are enabled.
  for (QCheckBox* cb : {CB_En_Con, CB_Update, CB_Soft_Set_Jump_Table, CB_DoubleClick_Auto_Size})
    Connect(cb, [this] { Update_CheckBox(); });

  SetOkHandler([this] { Btn_OKClick(); });
  // Only the initial tab; FormShow switches to the language tab on every show.
  PC_Options->setCurrentWidget(TS_Connection);
  Set_Lang();
}

void TFSoftOptions::Set_Lang() {
  setWindowTitle(Msg(ctx_, 300));
  SetHeading(Msg(ctx_, 301));
  PC_Options->setTabText(0, Msg(ctx_, 302));
  PC_Options->setTabText(1, Msg(ctx_, 303));
  PC_Options->setTabText(2, Msg(ctx_, 319));
  L_Sel_Lang->setText(Msg(ctx_, 304) + QString::fromStdString(Language_In_Use));
  // Fixed page numbers as placeholders; Update_Lang_Page writes the real page and page count.
  L_Page->setText(Msg(ctx_, 305) + "1" + Msg(ctx_, 306) + "1");
  Btn_Previous->setText(Msg(ctx_, 307));
  Btn_Next->setText(Msg(ctx_, 308));
  CB_En_Con->setText(Msg(ctx_, 309));
  CB_Update->setText(Msg(ctx_, 310));
  Btn_Check_Update->setText(Msg(ctx_, 311));
  Btn_OK->setText(Msg(ctx_, 312));
  Btn_Cancel->setText(Msg(ctx_, 313));
  CB_Soft_Set_Jump_Table->setText(Msg(ctx_, 320));
  CB_DoubleClick_Auto_Size->setText(Msg(ctx_, 321));
}

void TFSoftOptions::FormShow() {
  Language_In_Use = ctx_.settings.language;
  CB_En_Con->setChecked(ctx_.settings.enableInternet);
  CB_Update->setChecked(ctx_.settings.enableUpdate);
  CB_Soft_Set_Jump_Table->setChecked(ctx_.settings.enableJumpFieldTables);
  CB_DoubleClick_Auto_Size->setChecked(ctx_.settings.doubleClickAutoSize);
  Create_Lang_List();
  // Run after the checkboxes are loaded so the enabled states match the stored values.
  Update_CheckBox();
  // The result line stays hidden on each show until Check Update is pressed again.
  LL_Check_Update->hide();
  PC_Options->setCurrentWidget(TS_Language);
}

void TFSoftOptions::Create_Lang_List() {
  SL_Languages = rez::Create_Lang_List(ctx_.folders.language);
  Show_Page = 1;
  Update_Lang_Page(1);
}

int TFSoftOptions::PageCount() const { return LanguagePageCount(static_cast<int>(SL_Languages.size())); }

void TFSoftOptions::Update_Lang_Page(int p) {
  const int pages = PageCount();
  L_Sel_Lang->setText(Msg(ctx_, 304) + QString::fromStdString(Language_In_Use));
  L_Page->setText(Msg(ctx_, 305) + QString::number(p) + Msg(ctx_, 306) + QString::number(pages));
  // Page 1 hides Previous and the last page hides Next, so with a single page both are hidden.
  Btn_Previous->setVisible(p != 1);
  Btn_Next->setVisible(p != pages);
  for (int k = 0; k < 6; ++k) {
    // The slot's place in the full list. Example: on page 2, slot k = 0 is entry
    // kLanguagesPerPage.
    const size_t idx = static_cast<size_t>(kLanguagesPerPage * (p - 1) + k);
    const bool shown = p >= 1 && idx < SL_Languages.size();
    L_Lang[k]->setVisible(shown);
    // The flag is hidden first and shown only when a picture loads; otherwise it is cleared so a
    // flag from another page does not linger.
    Img_Lang[k]->setVisible(false);
    if (!shown) continue;
    const std::string name = LanguageNameOf(SL_Languages[idx]);
    L_Lang[k]->setText(QString::fromStdString(name));
    const auto flag = FlagPicture(ctx_.folders.language, name);
    QPixmap pm;
    // An empty path, or a file that fails to load, leaves the slot with its name only.
    if (!flag.empty() && pm.load(FromPath(flag))) {
      Img_Lang[k]->setPixmap(pm);
      Img_Lang[k]->setVisible(true);
    } else {
      Img_Lang[k]->clear();
    }
  }
}

void TFSoftOptions::Btn_NextClick(bool next) {
  const int target = Show_Page + (next ? 1 : -1);
  // Example: on page 1, Previous gives target 0, which is rejected, so the page stays 1 and is
  // simply redrawn.
  if (next ? target <= PageCount() : target >= 1) Show_Page = target;
  Update_Lang_Page(Show_Page);
}

void TFSoftOptions::LangClick(int slot) {
  // Slots outside 1 to 6, and slots past the end of the list, are ignored.
  const size_t idx = static_cast<size_t>(kLanguagesPerPage * (Show_Page - 1) + slot - 1);
  if (slot < 1 || slot > 6 || idx >= SL_Languages.size()) return;
  const std::string name = LanguageNameOf(SL_Languages[idx]);
  const QString question = Msg(ctx_, 316) + QString::fromStdString(Language_In_Use) + Msg(ctx_, 317) +
                           QString::fromStdString(name) + Msg(ctx_, 318);
  // Answering No changes nothing.
  if (!ctx_.services.boxes->YesNo(question)) return;
  Language_In_Use = name;
  // The table follows the choice at once; the stored language name changes only on OK.
  std::string shown = name;
  // A local copy is passed, so whatever the call does with its argument leaves name and
  // Language_In_Use as chosen.
  ctx_.table.SelectLanguage(ctx_.folders.language, shown);
  // The owner's callback relabels the windows when it is set; otherwise only this dialog is
  // relabelled.
  if (onLanguageChanged)
    onLanguageChanged();
  else
    Set_Lang();
  // Set again after either relabel path, so the new language name is shown whichever path ran.
  L_Sel_Lang->setText(Msg(ctx_, 304) + QString::fromStdString(Language_In_Use));
}

void TFSoftOptions::Update_CheckBox() {
  const bool internet = CB_En_Con->isChecked();
  // Unchecking internet disables the update box but keeps its checked state, which is still saved
  // on OK.
  CB_Update->setEnabled(internet);
  // Example: internet off with update checked leaves the button disabled.
  Btn_Check_Update->setEnabled(CB_Update->isEnabled() && CB_Update->isChecked());
}

void TFSoftOptions::Btn_Check_UpdateClick() {
  // The label is rich text, so the failure message is HTML-escaped, while the success case shows a
  // link to the download page.
  if (Check_Version(ctx_))
    LL_Check_Update->setText(LinkText(DownloadPage(ctx_), Msg(ctx_, 314)));
  else
    LL_Check_Update->setText(Msg(ctx_, 315).toHtmlEscaped());
  LL_Check_Update->show();
}

void TFSoftOptions::Btn_OKClick() {
  // Settings change only here; Cancel leaves them as they were, although a confirmed language
  // choice has already switched the table.
  ctx_.settings.language = Language_In_Use;
  ctx_.settings.enableInternet = CB_En_Con->isChecked();
  ctx_.settings.enableUpdate = CB_Update->isChecked();
  ctx_.settings.enableJumpFieldTables = CB_Soft_Set_Jump_Table->isChecked();
  ctx_.settings.doubleClickAutoSize = CB_DoubleClick_Auto_Size->isChecked();
  accept();  // the main window then sets its timer and writes the settings file
}

}  // namespace rez
