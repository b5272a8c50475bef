// The OPC UA server variable window on a temporary program folder and project, with scripted
// message boxes: the Type rule through the real drop-down editor, row buttons with the
// program-wide clipboard, reload on every show, OK / Cancel and the files they leave.
#include <QComboBox>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <pugixml.hpp>

#include "core/opcua/OPC_UA_Server.h"
#include "gui/kit/Application.h"
#include "gui/kit/FakeServices.h"
#include "gui/kit/GridParts.h"
#include "gui/opcua/UOPC_UA_Server_Access.h"

using namespace rez;
namespace fs = std::filesystem;

namespace {

// A program folder with the open project "Line 1", the fakes and a context.
struct Project {
  // Members are built in declaration order, so the temporary folder exists before ctx is made from
  // its path. The whole program folder is removed when the Project goes out of scope.
  QTemporaryDir dir;
  TFakeServices fake;
  TAppContext ctx{TProgramFolders::FromProgramFolder(ToPath(dir.path())), fake.Services()};

  // Only the project folder is created, not the variables file, so a fresh Project stands for a
  // new project with no OPC UA variables saved yet.
  Project() {
    fs::create_directories(ctx.folders.projects / "Line 1");
    ctx.project.Open(ctx.folders.projects, "Line 1");
  }
  fs::path File() const { return ctx.project.File(kOPCUAServerFile); }
  // Wraps the given row elements in the root and list elements and adds the trailing version
  // comment. The stream is a temporary, so the file is flushed and closed before the statement
  // ends and before any window reads it.
  void Write(const std::string& rows) const {
    std::ofstream(File()) << "<OPC_UA_Server><OPC_UA_Server_Variables>" << rows
                          << "</OPC_UA_Server_Variables></OPC_UA_Server><!--SW_VERSION = 1.000-->";
  }
};

// `extra` is pasted in as raw attribute text, so callers quote values themselves. For example,
// Row("Byte", "Position=\"3\"") gives <row Enable="Y" NodeType="Numeric" Type="Byte"
// Position="3"/>.
std::string Row(const std::string& type, const std::string& extra = {}) {
  return "<row Enable=\"Y\" NodeType=\"Numeric\" Type=\"" + type + "\" " + extra + "/>";
}

// The tests and the TGrid calls count columns and rows from 1, the model from 0. So Index(g,
// Col_Type, 3) is model row 2, column Col_Type - 1.
QModelIndex Index(const TGrid& g, int col, int row) { return g.model()->index(row - 1, col - 1); }

// Picks `entry` in the drop-down editor of a cell, as the engineer does: open the editor, choose,
// press Enter. Returns the entries the editor offered.
QStringList Choose(TGrid& g, int col, int row, const QString& entry) {
  const QModelIndex idx = Index(g, col, row);
  g.setCurrentIndex(idx);
  g.edit(idx);
  // A cell with no drop-down editor yields an empty list here. That list then fails any comparison
  // against expected entries.
  auto* cb = qobject_cast<QComboBox*>(g.indexWidget(idx));
  if (!cb) return {};
  QStringList offered;
  for (int i = 0; i < cb->count(); ++i) offered << cb->itemText(i);
  // An entry not in the list leaves the selection untouched. Choose(g, c, 5, QString()) relies on
  // this to read the offered entries without picking one.
  const int i = cb->findText(entry);
  if (i >= 0) {
    cb->setCurrentIndex(i);
    // QComboBox emits activated only on user interaction, not on setCurrentIndex, so it is emitted
    // by hand to reach the delegate as a real choice would.
    emit cb->activated(i);
  }
  QTest::keyClick(cb, Qt::Key_Return);
  QCoreApplication::processEvents();  // the delegate closes its editor by a queued call
  // An editable combo box reports a marker instead of its entries. A list column that lets the
  // engineer type therefore fails its comparison.
  return cb->isEditable() ? QStringList{"<editable>"} : offered;
}

// Scrolls first because a cell outside the viewport has an empty visual rectangle, and the click
// would land elsewhere. Row 250 lies far below the first page.
void ClickCellCentre(TGrid& g, int col, int row) {
  const QModelIndex idx = Index(g, col, row);
  g.scrollTo(idx);
  QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(idx).center());
}

}  // namespace

class TstOpcUa : public QObject {
  Q_OBJECT

 private slots:
  void windowShowsTheColumnsButtonsAndTexts() {
    Project p;
    TFOPC_UA_Server_Access w(p.ctx, nullptr);
    w.show();
    QCOMPARE(w.size(), QSize(1200, 337));
    QCOMPARE(w.windowTitle(), QString("Definition of OPC UA Server Variables"));
    QCOMPARE(w.TitleBand()->L_Heading->text(), QString("Definition of OPC UA Server Variables"));

    // Buttons from the left in their order, with the hints of the row buttons.
    const QList<QPushButton*> order{w.Btn_OK,     w.Btn_Cancel,  w.Btn_DelRow,
                                    w.Btn_InsRow, w.Btn_CopyRow, w.Btn_PasteRow};
    const QStringList captions{"OK", "Cancel", "Delete Row", "Insert Row", "Copy Row", "Paste Row"};
    for (int i = 0; i < order.size(); ++i) {
      QVERIFY(order[i]->isVisible());
      QCOMPARE(order[i]->text(), captions[i]);
      // Each button must sit to the right of the one before it, which fixes the order, not just
      // the set.
      if (i > 0) QVERIFY(order[i]->x() > order[i - 1]->x());
    }
    QVERIFY(w.Btn_PasteRow->geometry().right() < w.width() / 2);
    QCOMPARE(w.Btn_DelRow->toolTip(), QString("Delete the selected Row in the table"));
    QCOMPARE(w.Btn_InsRow->toolTip(), QString("Insert a Row in the Table"));
    QCOMPARE(w.Btn_CopyRow->toolTip(), QString("Copy all Fields of the Selected Row"));
    QCOMPARE(w.Btn_PasteRow->toolTip(), QString("Paste the Copied Fields in the Selected Row"));

    TGrid& g = *w.ASG;
    // RowCount is one more than the 250 numbered variable rows: the vertical header of model row
    // 249 reads 250, matching the 1-based rows of Index.
    QCOMPARE(g.RowCount(), 251);
    QCOMPARE(g.ColCount(), 13);
    QCOMPARE(CornerCaption(&g), QString("N"));
    QCOMPARE(g.verticalHeader()->width(), 40);
    QCOMPARE(g.model()->headerData(249, Qt::Vertical).toString(), QString("250"));
    struct Col {
      const char* header;
      int width;
      QColor colour;
      bool checkBox;
      QStringList list;  // drop-down entries; empty: free text or check box
    };
    const QStringList types{"Boolean", "Signed Byte", "Byte",  "Int16",  "UInt16", "Int32",     "UInt32",
                            "Int64",   "UInt64",      "Float", "Double", "String", "ByteString"};
    const QList<Col> cols{
        {"Enable", 50, QColor(255, 216, 176), true, {}},
        {"Node Type", 120, QColor(224, 250, 254), false, {"Numeric", "String"}},
        {"Type", 120, QColor(224, 250, 254), false, types},
        {"Position", 70, QColor(168, 255, 168), false, {}},
        {"Start Bit", 70, QColor(168, 255, 168), false, {"0", "1", "2", "3", "4", "5", "6", "7"}},
        {"Length", 70, QColor(168, 255, 168), false, {}},
        {"Name", 200, QColor(252, 214, 244), false, {}},
        {"R/W", 70, QColor(252, 214, 244), false, {"Read Only", "Read/Write"}},
        {"Swap", 70, QColor(255, 255, 168), true, {}},
        {"Swap Word", 70, QColor(255, 255, 168), true, {}},
        {"Swap All", 70, QColor(255, 255, 168), true, {}},
        {"Mnemonic", 200, QColor(Qt::white), false, {}},
    };
    // Row 5 is sampled throughout: g.item(4, c - 1) is model row 4, which is grid row 5 in
    // IsCheckBox and Choose.
    for (int c = 1; c <= cols.size(); ++c) {
      const Col& e = cols[c - 1];
      QCOMPARE(g.Header(c), QString(e.header));
      QCOMPARE(g.columnWidth(c - 1), e.width);
      QCOMPARE(g.item(4, c - 1)->background().color(), e.colour);
      QCOMPARE(g.IsCheckBox(c, 5), e.checkBox);
      // The list columns open a drop-down that offers exactly their entries, nothing to type.
      if (!e.list.isEmpty()) QCOMPARE(Choose(g, c, 5, QString()), e.list);
    }
  }

  void newProjectShowsBlankRowsAndOkWritesAnEmptyList() {
    Project p;
    TFOPC_UA_Server_Access w(p.ctx, nullptr);
    w.show();
    // Samples the first, a middle and the last row. Every blank row must start with Enable ticked,
    // the three swap boxes clear and the text cells empty.
    for (int r : {1, 137, 250}) {
      QVERIFY(w.ASG->Checked(Col_Enable, r));
      for (int c : {Col_Swap, Col_SwapWord, Col_SwapAll}) QVERIFY(!w.ASG->Checked(c, r));
      for (int c : {Col_Type, Col_Length, Col_Name, Col_ReadWrite})
        QCOMPARE(w.ASG->Text(c, r), std::string());
    }
    // OK on an untouched table still writes the file. The list element exists with no row
    // children, so blank rows are left out of the file.
    QTest::mouseClick(w.Btn_OK, Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    pugi::xml_document doc;
    QVERIFY(doc.load_file(p.File().c_str()));
    QVERIFY(doc.child("OPC_UA_Server").child("OPC_UA_Server_Variables"));
    QVERIFY(!doc.child("OPC_UA_Server").child("OPC_UA_Server_Variables").first_child());
  }

  // Each step picks a Type on row 3 over the previous one. Fixed-size types set their length and
  // lock it; String and ByteString give 10 and leave it editable. R/W becomes Read/Write each
  // time.
  void choosingATypeSetsAndLocksTheLength() {
    Project p;
    TFOPC_UA_Server_Access w(p.ctx, nullptr);
    w.show();
    TGrid& g = *w.ASG;
    struct Step {
      const char* type;
      const char* length;
      bool editable;
    };
    for (const Step& s : {Step{"Int32", "4", false}, Step{"String", "10", true}, Step{"Byte", "1", false},
                          Step{"ByteString", "10", true}, Step{"Double", "8", false}}) {
      Choose(g, Col_Type, 3, s.type);
      QCOMPARE(g.Text(Col_Type, 3), std::string(s.type));
      QCOMPARE(g.Text(Col_Length, 3), std::string(s.length));
      QCOMPARE(!g.ReadOnly(Col_Length, 3), s.editable);
      QCOMPARE(g.Text(Col_ReadWrite, 3), std::string("Read/Write"));
    }
    // A locked Length cannot be opened for typing; an unlocked one can.
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    // QAbstractItemView warns when edit() cannot open an editor. The warning is declared expected,
    // so it must appear and is not printed.
    g.edit(Index(g, Col_Length, 3));
    QVERIFY(!g.indexWidget(Index(g, Col_Length, 3)));
    Choose(g, Col_Type, 3, "String");
    g.edit(Index(g, Col_Length, 3));
    QVERIFY(g.indexWidget(Index(g, Col_Length, 3)));
  }

  // A loaded String row keeps the Length and R/W from the file. The Int16 row, given neither,
  // stays empty and locked until its Type is chosen again.
  void loadedStringRowKeepsItsLengthEditable() {
    Project p;
    p.Write(Row("String", "Position=\"10\" Length=\"32\" ReadWrite=\"Read Only\"") +
            Row("Int16", "Position=\"50\""));
    TFOPC_UA_Server_Access w(p.ctx, nullptr);
    w.show();
    TGrid& g = *w.ASG;
    QCOMPARE(g.Text(Col_Length, 1), std::string("32"));
    QVERIFY(!g.ReadOnly(Col_Length, 1));
    QCOMPARE(g.Text(Col_ReadWrite, 1), std::string("Read Only"));
    // No ReadWrite in the file: the cell stays empty until the Type is chosen again.
    QCOMPARE(g.Text(Col_Length, 2), std::string());
    QVERIFY(g.ReadOnly(Col_Length, 2));
    QCOMPARE(g.Text(Col_ReadWrite, 2), std::string());
    // Choosing the Type the row already has still applies the rule: Length 2 and Read/Write.
    Choose(g, Col_Type, 2, "Int16");
    QCOMPARE(g.Text(Col_Length, 2), std::string("2"));
    QCOMPARE(g.Text(Col_ReadWrite, 2), std::string("Read/Write"));
  }

  void deleteOfTheLastRowBlanksAndLocksItUntilTheNextShowAndInsertMovesDown() {
    Project p;
    TFOPC_UA_Server_Access w(p.ctx, nullptr);
    w.show();
    TGrid& g = *w.ASG;
    // setCurrentCell takes 0-based row and column, so row 249 here is grid row 250.
    g.SetText(Col_Name, 250, "last");
    g.SetChecked(Col_Enable, 250, false);
    g.SetChecked(Col_Swap, 250, true);
    g.setCurrentCell(249, Col_Name - 1);

    // The fake boxes answer in queue order, one answer per question. No must leave the row as it
    // was.
    p.fake.boxes.answers = {TMessageBoxes::No};
    QTest::mouseClick(w.Btn_DelRow, Qt::LeftButton);
    QCOMPARE(p.fake.boxes.Texts(), QStringList{"Are you sure to delete the Row number 250"});
    QCOMPARE(g.Text(Col_Name, 250), std::string("last"));

    p.fake.boxes.answers = {TMessageBoxes::Yes};
    QTest::mouseClick(w.Btn_DelRow, Qt::LeftButton);
    // After Yes, row 250 returns to the new-row state: empty texts, Enable ticked, Swap clear, and
    // columns 1 to 12 locked. The loops check c < 13.
    QCOMPARE(g.Text(Col_Name, 250), std::string());
    QVERIFY(g.Checked(Col_Enable, 250));
    QVERIFY(!g.Checked(Col_Swap, 250));
    for (int c = 1; c < 13; ++c) QVERIFY2(g.ReadOnly(c, 250), qPrintable(QString("column %1").arg(c)));
    // A click on the read-only box does not change it; on an editable one it does.
    ClickCellCentre(g, Col_Enable, 250);
    QVERIFY(g.Checked(Col_Enable, 250));
    ClickCellCentre(g, Col_Swap, 249);
    QVERIFY(g.Checked(Col_Swap, 249));

    // reject writes nothing, so the next show reloads the still-missing file. That lifts the locks
    // on row 250 and drops the Swap tick made on row 249.
    w.reject();
    w.show();
    for (int c = 1; c < 13; ++c) QVERIFY2(!g.ReadOnly(c, 250), qPrintable(QString("column %1").arg(c)));
    QVERIFY(!g.Checked(Col_Swap, 249));

    // Insert Row: no question; the row moves down and a blank, enabled, editable row takes its place.
    g.SetText(Col_Name, 1, "first");
    g.SetChecked(Col_Enable, 1, false);
    g.setCurrentCell(0, Col_Name - 1);
    // Inserting at row 1 needs no confirmation. The old row 1, with its unticked Enable, moves to
    // row 2.
    QTest::mouseClick(w.Btn_InsRow, Qt::LeftButton);
    QCOMPARE(g.Text(Col_Name, 2), std::string("first"));
    QVERIFY(!g.Checked(Col_Enable, 2));
    QCOMPARE(g.Text(Col_Name, 1), std::string());
    QVERIFY(g.Checked(Col_Enable, 1));
    QVERIFY(!g.ReadOnly(Col_Name, 1));
  }

  void copyAndPasteBetweenRowsKeepTheLength() {
    Project p;
    p.Write(Row("String", "Position=\"0\" Length=\"32\" Name=\"Text\"") + Row("Int32", "Position=\"40\""));
    TFOPC_UA_Server_Access w(p.ctx, nullptr);
    w.show();
    TGrid& g = *w.ASG;
    g.setCurrentCell(0, 0);
    QTest::mouseClick(w.Btn_CopyRow, Qt::LeftButton);
    // Do_Copy records that this show has a copied row. The copied values themselves sit in the
    // context's program-wide clipboard.
    QVERIFY(w.Do_Copy);

    // Into a blank row: no question.
    g.setCurrentCell(4, 0);
    QTest::mouseClick(w.Btn_PasteRow, Qt::LeftButton);
    // Pasting into a blank row asks nothing. The String row's editable Length of 32 comes along
    // rather than being reset by the Type rule.
    QVERIFY(p.fake.boxes.shown.empty());
    QCOMPARE(g.Text(Col_Name, 5), std::string("Text"));
    QCOMPARE(g.Text(Col_Length, 5), std::string("32"));
    QVERIFY(!g.ReadOnly(Col_Length, 5));

    // Over the Int32 row: asked first; its locked Length becomes the editable 32.
    g.setCurrentCell(1, 0);
    // Pasting over a row with a Type asks first. Yes replaces the Int32 row, so its Length is
    // unlocked to 32.
    p.fake.boxes.answers = {TMessageBoxes::Yes};
    QTest::mouseClick(w.Btn_PasteRow, Qt::LeftButton);
    QCOMPARE(p.fake.boxes.Texts(), QStringList{"Row Already used. Do you want to overwrite the values?"});
    QCOMPARE(g.Text(Col_Type, 2), std::string("String"));
    QCOMPARE(g.Text(Col_Length, 2), std::string("32"));
    QVERIFY(!g.ReadOnly(Col_Length, 2));

    // The clipboard is program-wide, but a new show must copy again before pasting.
    w.reject();
    w.show();
    // Each show resets Do_Copy while the clipboard keeps its values. A paste without a new copy is
    // refused with an error and leaves row 7 empty.
    QVERIFY(!w.Do_Copy);
    QVERIFY(!p.ctx.clipboard.values.empty());
    p.fake.boxes.shown.clear();
    g.setCurrentCell(6, 0);
    QTest::mouseClick(w.Btn_PasteRow, Qt::LeftButton);
    QCOMPARE(p.fake.boxes.Texts(), QStringList{"Error!!! Copy a valid row before Paste it"});
    QCOMPARE(g.Text(Col_Type, 7), std::string());
  }

  void okValidatesAndWritesCancelWritesNothing() {
    Project p;
    TFOPC_UA_Server_Access w(p.ctx, nullptr);
    w.show();
    Choose(*w.ASG, Col_Type, 1, "Int32");
    w.ASG->SetText(Col_Position, 1, "12");
    // Cancel after edits asks nothing and creates no file, because a new project has none to keep.
    QTest::mouseClick(w.Btn_Cancel, Qt::LeftButton);
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(p.fake.boxes.shown.empty());
    QVERIFY(!fs::exists(p.File()));

    w.show();
    TGrid& g = *w.ASG;
    // The show after Cancel reloads from disk, so the cancelled Int32 on row 1 is gone.
    QCOMPARE(g.Text(Col_Type, 1), std::string());
    Choose(g, Col_Type, 1, "Int32");
    // 2000 is refused and 1999 accepted. Row 2's invalid Position "x" raises no error because its
    // Enable is unticked.
    g.SetText(Col_Position, 1, "2000");
    g.SetText(Col_Name, 1, " Speed ");
    Choose(g, Col_Type, 2, "Float");
    g.SetText(Col_Position, 2, "x");
    g.SetChecked(Col_Enable, 2, false);  // unticked rows are not checked
    QTest::mouseClick(w.Btn_OK, Qt::LeftButton);
    // One error box names the first failing row. The window stays open and nothing is written
    // until the rows pass.
    QCOMPARE(p.fake.boxes.Texts(), QStringList{"Error row 1!! Position Must be Between 0 and 2000"});
    QCOMPARE(p.fake.boxes.shown[0].kind, TFakeMessageBoxes::KError);
    QVERIFY(w.isVisible());
    QVERIFY(!fs::exists(p.File()));

    g.SetText(Col_Position, 1, "1999");
    QTest::mouseClick(w.Btn_OK, Qt::LeftButton);
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    pugi::xml_document doc;
    QVERIFY(doc.load_file(p.File().c_str()));
    const pugi::xml_node vars = doc.child("OPC_UA_Server").child("OPC_UA_Server_Variables");
    // Only the two rows given a Type are written. The unticked row 2 is written too, with Enable
    // N.
    QCOMPARE(std::distance(vars.begin(), vars.end()), 2);
    const pugi::xml_node r1 = vars.first_child();
    QCOMPARE(std::string(r1.attribute("Type").value()), std::string("Int32"));
    QCOMPARE(std::string(r1.attribute("Position").value()), std::string("1999"));
    QCOMPARE(std::string(r1.attribute("Length").value()), std::string("4"));
    // The Name is written as typed, spaces included.
    QCOMPARE(std::string(r1.attribute("Name").value()), std::string(" Speed "));
    QCOMPARE(std::string(r1.attribute("ReadWrite").value()), std::string("Read/Write"));
    QCOMPARE(std::string(r1.next_sibling().attribute("Enable").value()), std::string("N"));

    // The next show reads back what OK wrote.
    w.show();
    QCOMPARE(g.Text(Col_Position, 1), std::string("1999"));
    QVERIFY(!g.Checked(Col_Enable, 2));
  }

  void fileWithMoreThan250RowsShowsTheFirst250AndWarns() {
    Project p;
    std::string rows;
    // 252 rows, two more than the grid holds.
    for (int i = 0; i < 252; ++i) rows += Row("Byte", "Position=\"" + std::to_string(i) + "\"");
    p.Write(rows);
    TFOPC_UA_Server_Access w(p.ctx, nullptr);
    w.show();
    // The expected text is built from the count left out (2) and the file path, so it tracks the
    // warning's wording.
    QCOMPARE(p.fake.boxes.Texts(), QStringList{QString::fromStdString(RowsNotLoadedWarning(2, p.File()))});
    QCOMPARE(p.fake.boxes.shown[0].kind, TFakeMessageBoxes::KWarning);
    // Row 250 holds Position 249, the 250th row element, so rows fill the grid in file order.
    QCOMPARE(w.ASG->Text(Col_Position, 250), std::string("249"));
    QVERIFY(w.isVisible());
    w.reject();

    // Through exec(), as the main window runs it: said once, with the window up.
    p.fake.boxes.shown.clear();
    bool upWhenClosed = false;
    // A zero-delay timer runs only once exec's event loop is running. This lets it see whether the
    // window is already up and then end exec by clicking Cancel.
    QTimer::singleShot(0, &w, [&] {
      upWhenClosed = w.isVisible();
      QTest::mouseClick(w.Btn_Cancel, Qt::LeftButton);
    });
    QCOMPARE(w.exec(), int(QDialog::Rejected));
    QVERIFY(upWhenClosed);
    // Going through exec, which shows the window, the warning still appears exactly once.
    QCOMPARE(p.fake.boxes.shown.size(), size_t(1));
    QCOMPARE(p.fake.boxes.shown[0].kind, TFakeMessageBoxes::KWarning);
  }

  void unreadableFileIsKeptAndDeclinedKeepsTheWindowClosed() {
    Project p;
    // The file stops inside a row element, so it cannot be parsed as XML.
    std::ofstream(p.File()) << "<OPC_UA_Server><OPC_UA_Server_Variables><row Type=\"Byte\"";
    TFOPC_UA_Server_Access w(p.ctx, nullptr);

    // exec(): asked before the window appears; No returns at once, nothing shown or changed.
    p.fake.boxes.answers = {TMessageBoxes::No};
    // On the exec path, No returns Rejected before the window is shown. The unreadable file stays
    // where it was.
    QCOMPARE(w.exec(), int(QDialog::Rejected));
    QVERIFY(!w.isVisible());
    QCOMPARE(p.fake.boxes.shown.size(), size_t(1));
    QVERIFY(p.fake.boxes.shown[0].text.contains("OPC_UA_Server.xml"));
    QVERIFY(fs::exists(p.File()));

    // Through the modal runner (plain show): No closes it again.
    p.fake.boxes.answers = {TMessageBoxes::No};
    // Through the fake modal runner the window is shown first. No hides it afterwards, so the
    // check retries until it is gone.
    QCOMPARE(p.fake.modal.Run(w), int(QDialog::Rejected));
    QTRY_VERIFY(!w.isVisible());
    // Declining does not set the file aside under the name with .unreadable appended.
    QVERIFY(!fs::exists(fs::path(p.File()).concat(".unreadable")));

    // Yes: the file is set aside and the window opens on the blank table.
    p.fake.boxes.answers = {TMessageBoxes::Yes};
    // With Yes the file is renamed aside and the table opens blank.
    w.show();
    QCoreApplication::processEvents();
    QVERIFY(w.isVisible());
    QVERIFY(!fs::exists(p.File()));
    QVERIFY(fs::exists(fs::path(p.File()).concat(".unreadable")));
    QCOMPARE(w.ASG->Text(Col_Type, 1), std::string());
  }
};

int main(int argc, char** argv) {
  // The program's own application class is created before any widget; qExec then runs each private
  // slot as a test.
  TRezApplication app(argc, argv);
  TstOpcUa t;
  return QTest::qExec(&t, argc, argv);
}
#include "tst_opcua.moc"
