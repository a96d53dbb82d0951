// Population Units typed through: a new unit typed into the units grid, an F2 edit undone with Esc and another
// kept, a cell emptied with Delete, a key in the "Pick ... from an existing study" combo that must copy nothing,
// the unit mapped with a double-click and a single click, Apply; then the units stored in the database.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "study/defpopunits.h"
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace vorn;

namespace {

void clickEntry(QListWidget *list, const QString &text, bool twice)
{
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << text.toStdString();
    const QPoint at = list->visualItemRect(items.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    typing::settle();
}

QString stored(db::Database &db, const QString &sql)
{
    db::Recordset rs = db.openRecordset(sql);
    return rs.eof() ? QStringLiteral("<none>") : rs.value(0).toString();
}

// The program started and Study > Population Units opened from its menu; null (a failure added) when not shown.
defpopunits *openUnits(shelltest::ShellRun &run)
{
    FRMMAINMENU *w = run.start();
    if (!w || !typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Population Units")})) {
        ADD_FAILURE() << "Study > Population Units";
        return nullptr;
    }
    return typing::openWindow<defpopunits>(QStringLiteral("defpopunits"));
}

} // namespace

TYPED_WINDOW_TEST(PopulationUnitsTyping, TypesAUnitUndoesAnEditMapsItAndApplies, "Population Units")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    defpopunits *u = openUnits(run);
    ASSERT_NE(u, nullptr);
    grid::FlexGrid &bpus = *u->MSFGBPU;
    grid::FlexGridModel &b = bpus.model();
    ASSERT_EQ(b.textMatrix(5, 0), "B05");
    const int last = b.rows() - 1;

    // Enter on the last row opens a new row below, in the same column; the new unit is typed cell by cell.
    typing::clickCell(bpus, last, 2);
    typing::press(Qt::Key_Return);
    ASSERT_EQ(b.rows(), last + 2) << "Enter on the last row adds a row";
    const int row = last + 1;
    EXPECT_EQ(b.row(), row);
    EXPECT_EQ(b.col(), 2);
    typing::clickCell(bpus, row, 0);
    typing::typeText(QStringLiteral("B06"));
    typing::clickCell(bpus, row, 1);
    typing::typeText(QStringLiteral("District 6x"));
    typing::press(Qt::Key_Backspace);
    typing::clickCell(bpus, row, 2);
    typing::typeText(QStringLiteral("8"));
    EXPECT_EQ(b.textMatrix(row, 0), "B06");
    EXPECT_EQ(b.textMatrix(row, 1), "District 6");
    // Delete on one cell empties it; the priority is typed again.
    typing::clickCell(bpus, row, 2);
    typing::press(Qt::Key_Delete);
    EXPECT_EQ(b.textMatrix(row, 2), "");
    typing::typeText(QStringLiteral("6"));

    // An edit in the F2 box undone with Esc leaves the cell and the window; a second one is kept with Enter.
    typing::clickCell(bpus, 1, 1);
    typing::press(Qt::Key_F2);
    ASSERT_TRUE(u->txtGrid->isVisible());
    typing::typeText(QStringLiteral(" wrong"));
    typing::press(Qt::Key_Escape);
    EXPECT_TRUE(u->isVisible()) << "Esc in the edit box undoes the edit, it does not close the window";
    EXPECT_EQ(b.textMatrix(1, 1), "District 1");
    typing::clickCell(bpus, 1, 1);
    typing::press(Qt::Key_F2);
    typing::typeText(QStringLiteral(" North"));
    typing::press(Qt::Key_Return);
    EXPECT_EQ(b.textMatrix(1, 1), "District 1 North");

    // A letter typed into the combo of studies to copy from must not copy the study's units over the grid.
    typing::click(u->BPUUEXISTING);
    ASSERT_TRUE(u->CMBBPU->isVisible());
    u->CMBBPU->setFocus();
    typing::typeText(QStringLiteral("D"));
    typing::press(Qt::Key_Down);
    EXPECT_EQ(b.textMatrix(1, 1), "District 1 North") << "a key in the combo copied the stored units";
    EXPECT_EQ(b.textMatrix(row, 0), "B06");

    // The map tab: the new unit double-clicked, its province chosen with a single click, Set.
    u->SSBPU->setCurrentIndex(2);
    typing::settle();
    clickEntry(u->lstbpu, QStringLiteral("B06"), true);
    EXPECT_EQ(u->txtbpu->text(), "B06");
    clickEntry(u->List1, QStringLiteral("P2"), false);
    typing::click(u->bpuset);
    const grid::FlexGridModel &map = u->MapGrid->model();
    EXPECT_EQ(map.textMatrix(map.rows() - 1, 0), "B06");
    EXPECT_EQ(map.textMatrix(map.rows() - 1, 1), "P2");

    // Tab moves on from the PAG2 id to its name, which is typed over.
    u->SSBPU->setCurrentIndex(3);
    typing::settle();
    typing::click(u->TXTPAG2id);
    typing::press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), u->txtpag2desc);
    u->txtpag2desc->selectAll();
    typing::typeText(QStringLiteral("Region One"));

    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Population Units updated successfully"));
    typing::click(u->cmdApply);
    EXPECT_TRUE(run.ui.prompter.unexpected().empty());

    db::Database &db = run.state.db.dbMain;
    const QString unit = QStringLiteral("SELECT %1 FROM _DctBPU WHERE BDSId = 'DEMO' AND BPUID = '%2'");
    EXPECT_EQ(stored(db, unit.arg(QStringLiteral("BPUName"), QStringLiteral("B06"))), "District 6");
    EXPECT_EQ(stored(db, unit.arg(QStringLiteral("Prty"), QStringLiteral("B06"))), "6");
    EXPECT_EQ(stored(db, unit.arg(QStringLiteral("PAG1Id"), QStringLiteral("B06"))), "P2");
    EXPECT_EQ(stored(db, unit.arg(QStringLiteral("BPUName"), QStringLiteral("B01"))), "District 1 North");
    EXPECT_EQ(stored(db, QStringLiteral("SELECT PAG2Name FROM _DctPAG2 WHERE BDSId = 'DEMO'")), "Region One");
}

// A new unit typed along its row with Tab between the cells, as a person fills a row: id, Tab, name, Tab,
// priority; Tab from the row's last cell leaves the grid.
TYPED_WINDOW_TEST(PopulationUnitsTyping, TabMovesAlongTheRowOfANewUnit, "Population Units")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    defpopunits *u = openUnits(run);
    ASSERT_NE(u, nullptr);
    grid::FlexGrid &bpus = *u->MSFGBPU;
    grid::FlexGridModel &b = bpus.model();
    const int last = b.rows() - 1;
    typing::clickCell(bpus, last, 2);
    typing::press(Qt::Key_Return);
    ASSERT_EQ(b.rows(), last + 2);
    const int row = last + 1;
    typing::clickCell(bpus, row, 0);
    typing::typeText(QStringLiteral("B07"));
    typing::press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &bpus) << "Tab left the grid from the unit's id";
    typing::typeText(QStringLiteral("District 7"));
    typing::press(Qt::Key_Tab);
    typing::typeText(QStringLiteral("7"));
    EXPECT_EQ(b.textMatrix(row, 0), "B07");
    EXPECT_EQ(b.textMatrix(row, 1), "District 7");
    EXPECT_EQ(b.textMatrix(row, 2), "7");
    typing::press(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), &bpus) << "Tab from the row's last cell moves on";
    EXPECT_TRUE(run.ui.prompter.unexpected().empty());
}
