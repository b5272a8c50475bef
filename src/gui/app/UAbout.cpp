/*
 * Builds the about box. On the left is a grey logo picture drawn in code. Beside it, a three-row
 * grid pairs caption labels with value labels. A maker label sits in the button bar next to OK,
 * and Cancel is hidden. The constructor sets the captions once, while FormShow fills the heading
 * and value texts from the product constants each time the box is shown. Clicking the logo or the
 * maker label opens the home page through the context's URL service.
 */
#include "gui/app/UAbout.h"

#include <QGridLayout>
#include <QPainter>

#include "core/common/ProductInfo.h"
#include "gui/app/UpdateCheck.h"

namespace rez {

namespace {
// The product picture: the software code on a grey plate.
QPixmap LogoPixmap() {
  // Drawn at 44 by 44, the same size as Img_Logo's geometry, so the picture is shown without
  // scaling.
  QPixmap pm(44, 44);
  pm.fill(QColor(0x80, 0x80, 0x80));
  QPainter p(&pm);
  p.setPen(Qt::white);
  QFont f = WindowFont();
  f.setBold(true);
  f.setPointSize(7);
  p.setFont(f);
  // The text is centred in the whole plate, and its line break splits it into two centred lines.
  p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("REZ\n4410"));
  return pm;
}
}  // namespace

TFAbout::TFAbout(TAppContext& ctx, QWidget* parent) : TRezDialog(ctx, parent, QSize(425, 148)) {
  setWindowTitle(QStringLiteral("About"));
  SetCancelVisible(false);
  Img_Logo = new TClickLabel(Body());
  Img_Logo->setObjectName("Img_Logo");
  Img_Logo->setPixmap(LogoPixmap());
  Img_Logo->setGeometry(16, 2, 44, 44);
  // Each label made here is parented to Body and named; the text is optional because the value
  // labels get theirs in FormShow.
  auto make = [this](const char* name, const QString& text = QString()) {
    auto* l = new QLabel(text, Body());
    l->setObjectName(name);
    return l;
  };
  L_Version_Cap = make("L_Version_Cap", QStringLiteral("Version :"));
  L_Version = make("L_Version");
  L_Code_Cap = make("L_Code_Cap", QStringLiteral("Software Code : "));
  L_Code = make("L_Code");
  L_Doc_Cap = make("L_Doc_Cap", QStringLiteral("Document Code :"));
  L_Doc = make("L_Doc");
  auto* grid = new QGridLayout;
  // The 72-pixel left margin keeps the grid clear of the logo, which spans x 16 to 60.
  grid->setContentsMargins(72, 0, 16, 0);
  grid->setVerticalSpacing(0);
  grid->addWidget(L_Version_Cap, 0, 0);
  grid->addWidget(L_Version, 0, 1);
  grid->addWidget(L_Code_Cap, 1, 0);
  grid->addWidget(L_Code, 1, 1);
  grid->addWidget(L_Doc_Cap, 2, 0);
  grid->addWidget(L_Doc, 2, 1);
  // Only the value column stretches, so the captions keep their natural width and the values take
  // the spare space.
  grid->setColumnStretch(1, 1);
  Body()->setLayout(grid);

  // These labels go into the button bar beside OK rather than into Body's grid.
  L_Software = new QLabel(QStringLiteral("Software Tesselon "));
  L_Software->setObjectName("L_Software");
  AddToButtonBar(L_Software);
  L_Maker = new TClickLabel;
  L_Maker->setObjectName("L_Maker");
  L_Maker->setText(QStringLiteral("Orvane"));
  QFont f = WindowFont();
  f.setBold(true);
  L_Maker->setFont(f);
  AddToButtonBar(L_Maker);
  Btn_OK->setText(QStringLiteral("OK"));
  // HomePage is evaluated at each click, not when the dialog is built.
  auto openHome = [this] { ctx_.services.urls->Open(HomePage(ctx_)); };
  connect(Img_Logo, &TClickLabel::clicked, this, openHome);
  connect(L_Maker, &TClickLabel::clicked, this, openHome);
}

void TFAbout::FormShow() {
  // The product constants are read as Latin-1 text.
  SetHeading(QString::fromLatin1(kProductDescription));
  L_Code->setText(QString::fromLatin1(kSoftwareCode));
  L_Version->setText(QString::fromLatin1(kSoftwareVersion));
  L_Doc->setText(QStringLiteral("VED4410"));
}

}  // namespace rez
