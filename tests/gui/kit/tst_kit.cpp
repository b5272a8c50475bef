// The window kit: look, general error report, scripted services and the grid adapter.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <stdexcept>

#include "gui/kit/Application.h"
#include "gui/kit/FakeServices.h"
#include "gui/kit/Grid.h"
#include "gui/kit/Window.h"

using namespace rez;

// Qt Test runs each private slot as one test and calls init before every one of them, so each test
// gets fresh fake services and a fresh context.
class TstKit : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  // The fakes record the message boxes shown, hand out queued answers and run scripted modal
  // dialogs; the context is built on top of them.
  TFakeServices fake_;
  // Held by pointer so init can rebuild it against the reset fakes, with program folders inside
  // the temporary directory.
  std::unique_ptr<TAppContext> ctx_;

 private slots:
  void init() {
    // Reset first, so boxes, answers and scripts left over from the previous test are gone before
    // the context takes the services.
    fake_ = {};
    ctx_ = std::make_unique<TAppContext>(TProgramFolders::FromProgramFolder(ToPath(dir_.path())),
                                         fake_.Services());
  }

  void dialogHasTheCommonLook() {
    TRezDialog d(*ctx_, nullptr, QSize(331, 162));
    QCOMPARE(d.size(), QSize(331, 162));
    QCOMPARE(d.palette().color(QPalette::Window), QColor(0xF8, 0xF7, 0xED));
    QCOMPARE(d.font().pointSize(), 8);
    QCOMPARE(d.TitleBand()->L_Code->text(), QString("REZ4410"));
    QVERIFY(d.TitleBand()->L_Code->font().pointSize() > 8);
  }

  void exceptionInHandlerIsReportedAndWindowStaysUsable() {
    TRezDialog d(*ctx_, nullptr, QSize(200, 150));
    int calls = 0;
    // The first click throws, so the dialog must show the text as an error box and stay open; only
    // the second click reaches accept.
    d.SetOkHandler([&] {
      if (++calls == 1) throw std::runtime_error("Cannot write ParGen.xml: disk full");
      d.accept();
    });
    d.show();
    QTest::mouseClick(d.Btn_OK, Qt::LeftButton);
    QCOMPARE(fake_.boxes.Texts(), QStringList{"Cannot write ParGen.xml: disk full"});
    QCOMPARE(fake_.boxes.shown[0].kind, TFakeMessageBoxes::KError);
    QVERIFY(d.isVisible());
    QTest::mouseClick(d.Btn_OK, Qt::LeftButton);
    QCOMPARE(d.result(), int(QDialog::Accepted));
  }

  void applicationNotifyIsTheLastNet() {
    // main creates a TRezApplication, so the cast succeeds; the context is set only for this test
    // and cleared afterwards, so the application holds no pointer to a context that the next init
    // replaces.
    auto* app = dynamic_cast<TRezApplication*>(QCoreApplication::instance());
    QVERIFY(app);
    app->SetContext(ctx_.get());
    QPushButton b;
    // The slot throws with no handler around it, so only the application's notify can turn the
    // exception into a message box.
    connect(&b, &QPushButton::clicked, [] { throw std::runtime_error("boom"); });
    QTest::mouseClick(&b, Qt::LeftButton);
    app->SetContext(nullptr);
    QCOMPARE(fake_.boxes.Texts(), QStringList{"boom"});
  }

  void fakeModalRunnerRunsTheScriptAndReturnsTheResult() {
    TRezDialog d(*ctx_, nullptr, QSize(200, 150));
    d.setObjectName("Probe");
    // Scripts are looked up by object name, and this one clicks OK inside the fake modal run.
    fake_.modal.SetScript("Probe", [](QDialog& dlg) {
      QTest::mouseClick(static_cast<TRezDialog&>(dlg).Btn_OK, Qt::LeftButton);
    });
    QCOMPARE(fake_.modal.Run(d), int(QDialog::Accepted));
    QVERIFY(!d.isVisible());
    d.setObjectName("Unscripted");
    // A name with no script yields Rejected.
    QCOMPARE(fake_.modal.Run(d), int(QDialog::Rejected));
  }

  void gridStoresCheckBoxesAsYNAndHonoursReadOnly() {
    TGrid g;
    g.SetSize(3, 4);
    g.SetColumnCheckBox(1, true);
    g.SetHeader(2, "Name", "Name of the variable");
    QCOMPARE(g.ColCount(), 4);
    // The counts include one fixed header column and row: SetSize(3, 4) asks for 3 data columns
    // and 4 data rows and reports 4 and 5. Value and SetValue take (column, row) from 1, which is
    // Qt item(row-1, column-1), so Value(1, 1) is item(0, 0).
    QCOMPARE(g.RowCount(), 5);
    QCOMPARE(g.HeaderHint(2), QString("Name of the variable"));
    // Cells of a checkbox column start as "N".
    QCOMPARE(g.Value(1, 1), QString("N"));
    g.SetValue(1, 1, "Y");
    QVERIFY(g.Checked(1, 1));
    QCOMPARE(g.Value(1, 1), QString("Y"));
    g.SetValue(2, 1, "Temp");
    QCOMPARE(g.Text(2, 1), std::string("Temp"));
    // Read-only cells refuse both editing and toggling.
    g.SetReadOnly(1, 2, true);
    g.SetReadOnly(2, 2, true);
    // Cell (1, 2) is item(1, 0): being read-only, it loses checkability, and text cell (2, 2)
    // loses editability; clearing read-only brings checkability back.
    QVERIFY(!(g.item(1, 0)->flags() & Qt::ItemIsUserCheckable));
    QVERIFY(!(g.item(1, 1)->flags() & Qt::ItemIsEditable));
    g.SetReadOnly(1, 2, false);
    QVERIFY(g.item(1, 0)->flags() & Qt::ItemIsUserCheckable);
  }

  void gridListEditorOffersOnlyItsEntries() {
    TGrid g;
    g.SetSize(2, 2);
    // Column 2 edits through a fixed combo box of exactly these entries, which preselects the
    // cell's value.
    g.SetColumnList(2, {"BOOL", "BYTE", "WORD"});
    g.SetValue(2, 1, "BYTE");
    g.show();
    g.setCurrentCell(0, 1);
    g.editItem(g.item(0, 1));
    auto* cb = g.findChild<QComboBox*>();
    QVERIFY(cb);
    QVERIFY(!cb->isEditable());
    QCOMPARE(cb->count(), 3);
    QCOMPARE(cb->currentText(), QString("BYTE"));
    cb->setCurrentIndex(2);
    // Called directly, so the chosen entry is written back without waiting for focus to move.
    g.itemDelegate()->setModelData(cb, g.model(), g.model()->index(0, 1));
    QCOMPARE(g.Value(2, 1), QString("WORD"));
  }

  void commitEditKeepsTheValueBeingTyped() {
    TGrid g;
    g.SetSize(2, 2);
    g.show();
    g.setCurrentCell(1, 0);
    g.editItem(g.item(1, 0));
    auto* le = g.findChild<QLineEdit*>();
    QVERIFY(le && g.IsEditing());
    le->setText("typed");
    // Writes the open editor's text into cell (1, 2), which is item(1, 0), and closes the editor.
    g.CommitEdit();
    QVERIFY(!g.IsEditing());
    QCOMPARE(g.Value(1, 2), QString("typed"));
  }

  void rowOperationsWorkOnTheGrid() {
    TGrid g;
    g.SetSize(2, 3);
    g.SetColumnCheckBox(1, true);
    g.SetValue(1, 1, "Y");
    g.SetValue(2, 1, "a");
    g.SetValue(2, 2, "b");
    // Deleting row 1 shifts "b" up; the new blank last row gets "Y" in column 1 and a read-only
    // column 2.
    Delete_Row(1, g, true);
    QCOMPARE(g.Value(2, 1), QString("b"));
    QCOMPARE(g.Value(1, 3), QString("Y"));  // enable-first on the blank last row
    QVERIFY(g.ReadOnly(2, 3));
    Copy_Row(g, 1, ctx_->clipboard);
    TContextRowPrompt prompt(*ctx_);
    // The single queued Yes answers the overwrite prompt, which appears because row 2 column 2 is
    // no longer empty.
    fake_.boxes.answers = {TMessageBoxes::Yes};
    g.SetValue(2, 2, "used");
    QCOMPARE(Paste_Row(g, 2, true, ctx_->clipboard, prompt), TPasteResult::Pasted);
    QCOMPARE(fake_.boxes.Texts(), QStringList{"Row Already used. Do you want to overwrite the values?"});
    QCOMPARE(g.Value(2, 2), QString("b"));
  }

  void enterJumpsOnlyWithTheOption() {
    TGrid g;
    g.SetSize(2, 2);
    g.SetOptions(&ctx_->settings);
    g.show();
    // setCurrentCell takes Qt indices from 0, while CurrentRow and CurrentCol report numbers from
    // 1.
    g.setCurrentCell(0, 1);  // last column of row 1
    ctx_->settings.enableJumpFieldTables = true;
    // With the option on, Return on the last column moves to column 1 of the next row.
    QTest::keyClick(&g, Qt::Key_Return);
    QCOMPARE(g.CurrentRow(), 2);
    QCOMPARE(g.CurrentCol(), 1);
    ctx_->settings.enableJumpFieldTables = false;
    g.setCurrentCell(0, 0);
    // With the option off, Return moves one column right in the same row.
    QTest::keyClick(&g, Qt::Key_Return);
    QCOMPARE(g.CurrentCol(), 1);
    QCOMPARE(g.CurrentRow(), 1);
  }
};

int main(int argc, char** argv) {
  // The application must be created first, and be a TRezApplication, for the notify test's cast.
  TRezApplication app(argc, argv);
  TstKit t;
  return QTest::qExec(&t, argc, argv);
}
#include "tst_kit.moc"
