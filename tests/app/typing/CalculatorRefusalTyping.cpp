// The calculators' data sheets refuse a letter and a second point typed into a figure in each sheet's own words,
// ahead of the grid's, and the cell keeps the figure typed so far.
#include "CalculatorProgram.h"
#include "TypingWalk.h"
#include "calculators/frmDALYCal.h"
#include "calculators/frmYLLCal.h"
#include "platform/grid/FlexGrid.h"
#include <QPushButton>
#include <utility>
#include <vector>

using namespace vorn;

namespace {

// Types the starting ages 0 and 15 into each age grid (from its first data row), builds the groups and opens
// data entry.
void enterData(shelltest::ShellRun &run, const std::vector<std::pair<grid::FlexGrid *, int>> &ageGrids,
               QPushButton *build, QPushButton *input)
{
    for (const auto &[g, firstRow] : ageGrids) {
        typing::clickCell(*g, firstRow, 0);
        for (const char *age : {"0", "15"}) {
            typing::typeText(QString::fromLatin1(age));
            typing::press(Qt::Key_Return);
        }
    }
    typing::click(build);
    typing::click(input);
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
}

// Types a figure into the sheet's cell, then a letter and a second point (each taken off again with Backspace):
// each is refused by a box that begins with the sheet's words.
void expectRefusedInWords(shelltest::ShellRun &run, grid::FlexGrid &sheet, int row, int col, const QString &words)
{
    SCOPED_TRACE(sheet.objectName().toStdString());
    typing::clickCell(sheet, row, col);
    const QString was = sheet.model().textMatrix(row, col);
    typing::typeText(QStringLiteral("1.2"));
    const qsizetype before = run.ui.prompter.texts().size();
    for (const char *key : {"x", "."}) {
        run.ui.prompter.answerMsg(ui::vbOK, words + QStringLiteral("\nInvalid Data. The cell"));
        typing::typeText(QString::fromLatin1(key));
        ASSERT_EQ(run.ui.prompter.texts().size(), before + (QLatin1String(key) == QLatin1String("x") ? 1 : 2))
            << "no box for " << key;
        EXPECT_TRUE(run.ui.prompter.texts().last().startsWith(words + QLatin1Char('\n')))
            << run.ui.prompter.texts().last().toStdString();
        // The cell keeps its text from before while the key refused is shown; Backspace mends what is typed.
        EXPECT_EQ(sheet.model().textMatrix(row, col), was);
        typing::press(Qt::Key_Backspace);
    }
    EXPECT_EQ(sheet.model().textMatrix(row, col), "1.2");
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    typing::press(Qt::Key_Return);
    run.ui.prompter.reset();
}

} // namespace

TYPED_WINDOW_TEST(CalculatorRefusalTyping, YllSheetRefusesALetterAndASecondPointInItsWords, "YLL/YLD Calculator")
{
    calculatortyping::CalculatorProgram<frmYLLCal> p("YLL Calculator", "frmYLLCal");
    ASSERT_NE(p.form, nullptr);
    enterData(p.run, {{p.form->AgeDef, 0}}, p.form->ID_BUILD, p.form->CmdInputData);
    grid::FlexGrid &sheet = *p.form->flexData;
    const int m014 = typing::columnOf(sheet.model(), QStringLiteral("M0-14"));
    ASSERT_GT(m014, 0);
    // The deaths row: the age row's own check on leaving the cell stays out of the way.
    expectRefusedInWords(p.run, sheet, 2, m014, QStringLiteral("Not a valid Entry"));
}

TYPED_WINDOW_TEST(CalculatorRefusalTyping, DalySheetsRefuseALetterAndASecondPointInTheirWords, "DALY Calculator")
{
    calculatortyping::CalculatorProgram<frmDALYCal> p("DALY Calculator", "frmDALYCal");
    frmDALYCal *f = p.form;
    ASSERT_NE(f, nullptr);
    enterData(p.run, {{f->AgeDefYldCal, 1}, {f->AgeDefYllCal, 1}}, f->ID_BUILD, f->CmdInputData);
    // Each sheet has words of its own; the cells are rows below the age row.
    const struct {
        grid::FlexGrid *sheet;
        const char *words;
    } sheets[] = {{f->flexData, "Not a Valid Entry"}, {f->flexYLLData, "Not a valid Entry"}};
    for (const auto &s : sheets) {
        const int m014 = typing::columnOf(s.sheet->model(), QStringLiteral("M0-14"));
        ASSERT_GT(m014, 0) << s.sheet->objectName().toStdString();
        expectRefusedInWords(p.run, *s.sheet, 2, m014, QString::fromLatin1(s.words));
    }
}
