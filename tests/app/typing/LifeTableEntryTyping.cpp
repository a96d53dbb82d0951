// Life Table Entry typed through, opened from Tools > Life Table: the last age typed with Backspace, the age
// groups generated, a death rate typed into each row with the mouse and Enter, one F2 edit undone with Esc and one
// kept, one rate emptied with Delete and typed again after a double-click, the life table generated; then the
// table shown is the one the typed rates give.
#include "LifeTableEntryProgram.h"
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "lifetable/FrmLifeTableEntry.h"
#include "lifetable/LifeTableForms.h"
#include "lifetable/LifeTableTool.h"
#include "lifetable/frmLifeTable.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/value/Runtime.h"
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace vorn;

TYPED_WINDOW_TEST(LifeTableEntryTyping, TypesTheRatesUndoesAnEditAndGeneratesTheTable, "Life Table Entry")
{
    lifetabletyping::EntryProgram p;
    shelltest::ShellRun &run = p.run;
    FrmLifeTableEntry *e = p.entry;
    ASSERT_NE(e, nullptr);

    typing::click(e->txtLage);
    typing::press(Qt::Key_End);
    for (qsizetype i = e->txtLage->text().size(); i > 0; --i)
        typing::press(Qt::Key_Backspace);
    typing::typeText(QStringLiteral("86"));
    typing::press(Qt::Key_Backspace);
    typing::typeText(QStringLiteral("5"));
    ASSERT_EQ(e->txtLage->text(), "85");
    typing::click(e->cmdGenAgeGrps);
    grid::FlexGrid &g = *e->datas;
    grid::FlexGridModel &m = g.model();
    ASSERT_GE(m.rows(), 4);
    ASSERT_EQ(m.textMatrix(1, 0), "0");

    // A rate a row, rising with age.
    // Enter on the last row would open a new one: that row's rate ends with an arrow key.
    std::vector<QString> rates;
    const int rows = m.rows();
    for (int r = 1; r < rows; ++r) {
        rates.push_back(QString::number(0.002 * r + (r == 1 ? 0.03 : 0.0), 'f', 3));
        typing::typeCell(g, r, 1, rates.back(), r + 1 < rows ? Qt::Key_Return : Qt::Key_Up);
    }
    ASSERT_EQ(m.rows(), rows);
    EXPECT_EQ(m.textMatrix(2, 1), rates[1]);

    // F2 then Esc leaves the rate as it was, and the window open; F2 then Enter keeps the edit.
    typing::clickCell(g, 3, 1);
    typing::press(Qt::Key_F2);
    ASSERT_TRUE(e->findChild<QLineEdit *>(QStringLiteral("txtGrid"))->isVisible());
    typing::typeText(QStringLiteral("9"));
    typing::press(Qt::Key_Escape);
    EXPECT_TRUE(e->isVisible()) << "Esc in the edit box undoes the edit, it does not close the window";
    EXPECT_EQ(m.textMatrix(3, 1), rates[2]);
    typing::clickCell(g, 4, 1);
    typing::press(Qt::Key_F2);
    typing::typeText(QStringLiteral("5"));
    typing::press(Qt::Key_Return);
    rates[3] += QStringLiteral("5");
    EXPECT_EQ(m.textMatrix(4, 1), rates[3]);

    // Delete empties a rate; a double-click on the cell and the rate typed again.
    typing::clickCell(g, 5, 1);
    typing::press(Qt::Key_Delete);
    EXPECT_EQ(m.textMatrix(5, 1), "");
    typing::doubleClickCell(g, 5, 1);
    typing::typeText(rates[4]);
    EXPECT_EQ(m.textMatrix(5, 1), rates[4]);

    typing::click(e->cmdLTGen);
    run.ui.prompter.expectNoUnexpected();
    auto *shown = qobject_cast<frmLifeTable *>(ui::forms().loaded(QString::fromLatin1(kFrmLifeTable)));
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->isVisible());

    // The same entry given to the life-table builder directly: the table shown is the typed rates' table.
    LtEntry entry;
    for (int r = 1; r < m.rows(); ++r)
        entry.rows.push_back({m.textMatrix(r, 0), rates[size_t(r - 1)]});
    entry.imr = e->txtIMR->text();
    entry.imrDenominator = e->txtImrDnmtr->text();
    entry.pgr = e->txtPGR->text();
    entry.asdrDenominator = e->TxtAsdrDnmtr->text();
    entry.method = run.state.settings.iLtMethod;
    LtGenerated expected;
    VornSettings settings = run.state.settings;
    ASSERT_TRUE(generateLifeTable(entry, settings, nullptr, expected));
    const vb::VArray &t = expected.table.array();
    const grid::FlexGridModel &lt = shown->grdLTF->model();
    ASSERT_EQ(lt.rows() - lt.fixedRows(), t.ubound(1) - t.lbound(1) + 1);
    for (int r = t.lbound(1); r <= t.ubound(1); ++r)
        for (int c = t.lbound(2); c <= t.ubound(2); ++c)
            EXPECT_EQ(lt.textMatrix(lt.fixedRows() + r - t.lbound(1), lt.fixedCols() + c - t.lbound(2)),
                      vb::CStr(t(r, c)))
                << "row " << r << " column " << c;
}
