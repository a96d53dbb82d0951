// A refused value shows its place on every sheet of the Inputs window: the grid each sheet's fault names is one of
// the window's, and Confirm on a population count the bounds refuse says why, puts the cursor on the cell and
// gives the grid the keys, with nothing stored.
#include "InputsTyping.h"
#include "TypingWalk.h"
#include "workbench/SheetValues.h"
#include <QLineEdit>
#include <QPushButton>

using namespace vorn;

TYPED_WINDOW_TEST(InputsFaultTyping, ARefusedCountShowsItsCellAndEverySheetsGridIsTheWindows, "Inputs: Population")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.db().execute(QStringLiteral("DELETE FROM DatPOP WHERE BPUID = 'B01' AND YEAR = 2021"));
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        for (const char *name : {sheetgrid::population, sheetgrid::deathRates, sheetgrid::parameters,
                                 sheetgrid::causeOfDeath, sheetgrid::epiByCause, sheetgrid::epiBySequela})
            EXPECT_NE(in.findChild<grid::FlexGrid *>(QString::fromLatin1(name)), nullptr)
                << name << " names no grid of the Inputs window";

        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        grid::FlexGrid &pop = *in.demogPage->msflgPop;
        const grid::FlexGridModel &g = pop.model();
        const int groups = g.rows() - 1;
        ASSERT_GT(groups, 3);
        for (int sex = 0; sex < 2; ++sex)
            for (int r = 1; r <= groups; ++r) {
                typing::clickCell(pop, r, 2 + sex);
                typing::typeText(r == 3 && sex == 1 ? QStringLiteral("0") : QStringLiteral("1000"));
                typing::press(Qt::Key_Return);
            }
        in.demogPage->txtMul->setFocus();
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("Population must be a positive integer"));
        typing::click(in.demogPage->cmdPopConfm);
        typing::settle();
        EXPECT_TRUE(p.prompts().unexpected().empty());
        EXPECT_EQ(g.row(), 3);
        EXPECT_EQ(g.col(), 3);
        EXPECT_EQ(QApplication::focusWidget(), &pop);
        EXPECT_EQ(p.rows(QStringLiteral("SELECT COUNT(*) FROM DatPOP WHERE BPUID = 'B01' AND YEAR = 2021")),
                  (std::vector<QStringList>{{"0"}}));
        // The counts typed are let go as the window closes.
        p.prompts().setReportUnusedAnswers(false);
        p.prompts().answerMsg(ui::vbYes);
    });
}
