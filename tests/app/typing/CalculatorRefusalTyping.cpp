// The calculators' data sheets refuse a letter and a second point typed into a figure in each sheet's own words,
// ahead of the grid's, and the cell keeps the figure typed so far.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "calculators/frmDALYCal.h"
#include "calculators/frmYLLCal.h"
#include "platform/grid/FlexGrid.h"
#include <QPushButton>

using namespace vorn;

namespace {

void typeAges(grid::FlexGrid &g, int firstRow, const QStringList &ages)
{
    typing::clickCell(g, firstRow, 0);
    for (const QString &a : ages) {
        typing::typeText(a);
        typing::press(Qt::Key_Return);
    }
}

// Types a figure into the sheet's cell, then a letter and a second point: each is refused by a box that begins
// with the sheet's words.
void expectRefusedInWords(shelltest::ShellRun &run, grid::FlexGrid &sheet, int row, int col, const QString &words)
{
    SCOPED_TRACE(sheet.objectName().toStdString());
    typing::clickCell(sheet, row, col);
    typing::typeText(QStringLiteral("1.2"));
    const qsizetype before = run.ui.prompter.texts().size();
    for (const char *key : {"x", "."}) {
        run.ui.prompter.answerMsg(ui::vbOK, words + QStringLiteral("\nInvalid Data. The cell"));
        typing::typeText(QString::fromLatin1(key));
        ASSERT_EQ(run.ui.prompter.texts().size(), before + (QLatin1String(key) == QLatin1String("x") ? 1 : 2))
            << "no box for " << key;
        EXPECT_TRUE(run.ui.prompter.texts().last().startsWith(words + QLatin1Char('\n')))
            << run.ui.prompter.texts().last().toStdString();
    }
    EXPECT_EQ(sheet.model().textMatrix(row, col), "1.2");
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    typing::press(Qt::Key_Return);
    run.ui.prompter.reset();
}

} // namespace

TYPED_WINDOW_TEST(CalculatorRefusalTyping, YllSheetRefusesALetterAndASecondPointInItsWords, "YLL/YLD Calculator")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Tools"), QStringLiteral("YLL Calculator")}));
    auto *f = typing::openWindow<frmYLLCal>(QStringLiteral("frmYLLCal"));
    ASSERT_NE(f, nullptr);
    typeAges(*f->AgeDef, 0, {QStringLiteral("0"), QStringLiteral("15")});
    typing::click(f->ID_BUILD);
    typing::click(f->CmdInputData);
    ASSERT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    grid::FlexGrid &sheet = *f->flexData;
    const int m014 = typing::columnOf(sheet.model(), QStringLiteral("M0-14"));
    ASSERT_GT(m014, 0);
    // The deaths row: the age row's own check on leaving the cell stays out of the way.
    expectRefusedInWords(run, sheet, 2, m014, QStringLiteral("Not a valid Entry"));
}

TYPED_WINDOW_TEST(CalculatorRefusalTyping, DalySheetsRefuseALetterAndASecondPointInTheirWords, "DALY Calculator")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Tools"), QStringLiteral("DALY Calculator")}));
    auto *f = typing::openWindow<frmDALYCal>(QStringLiteral("frmDALYCal"));
    ASSERT_NE(f, nullptr);
    typeAges(*f->AgeDefYldCal, 1, {QStringLiteral("0"), QStringLiteral("15")});
    typeAges(*f->AgeDefYllCal, 1, {QStringLiteral("0"), QStringLiteral("15")});
    typing::click(f->ID_BUILD);
    typing::click(f->CmdInputData);
    ASSERT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    // Each sheet has words of its own; the cells are rows below the age row.
    const struct {
        grid::FlexGrid *sheet;
        int row;
        const char *words;
    } sheets[] = {{f->flexData, 2, "Not a Valid Entry"}, {f->flexYLLData, 2, "Not a valid Entry"}};
    for (const auto &s : sheets) {
        const int m014 = typing::columnOf(s.sheet->model(), QStringLiteral("M0-14"));
        ASSERT_GT(m014, 0) << s.sheet->objectName().toStdString();
        expectRefusedInWords(run, *s.sheet, s.row, m014, QString::fromLatin1(s.words));
    }
}
