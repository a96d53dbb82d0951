// Values past every plausible bound typed as a person types them: each is refused with its value and its place
// named, and nothing is stored or shown from it.
#include "DemoProgram.h"
#include "InputsTyping.h"
#include "LifeTableEntryProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "lifetable/FrmLifeTableEntry.h"
#include "lifetable/LifeTableForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FormRegistry.h"
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace vorn;

namespace {

// The boxes shown since `from` that name every one of the words.
int boxesNaming(const ui::ScriptedPrompter &p, qsizetype from, const QStringList &words)
{
    int n = 0;
    const QStringList texts = p.texts();
    for (qsizetype i = from; i < texts.size(); ++i)
        n += std::all_of(words.begin(), words.end(), [&](const QString &w) { return texts[i].contains(w); });
    return n;
}

} // namespace

// Two thousand million people in one age-sex group: the key that takes the count past the bound is refused where
// it is typed, naming the cell and the range, and so is a paste of it; the cell keeps its stored count.
TYPED_WINDOW_TEST(HostileValuesTyping, APopulationPastItsBoundIsRefusedNamingTheValueAndTheCell, "Inputs: Population")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    const auto before = p.rows(QStringLiteral("SELECT Bai, M, F FROM DatPOP WHERE BPUID = 'B01' ORDER BY YEAR, Bai"));
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        grid::FlexGrid &pop = *in.demogPage->msflgPop;
        const grid::FlexGridModel &g = pop.model();
        p.prompts().answerMsg(
            ui::vbOK,
            QStringLiteral("The cell Male, 0 takes a whole number from 0 to 1000000000: 2000000000 is outside"));
        const QString stored = g.textMatrix(1, 2);
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("Male: \"2000000000\"")); // Enter, again
        typing::typeCell(pop, 1, 2, QStringLiteral("2000000000"));
        EXPECT_EQ(g.textMatrix(1, 2), stored) << "200000000 was never typed";
        typing::clickCell(pop, 2, 2);
        const QString kept = g.textMatrix(2, 2);
        ui::clipboard().setText(QStringLiteral("2000000000"));
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("outside 0 to 1000000000 people"));
        typing::press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(g.textMatrix(2, 2), kept);
        pop.setFocus(); // nothing was taken: Esc closes without a question
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    EXPECT_EQ(p.rows(QStringLiteral("SELECT Bai, M, F FROM DatPOP WHERE BPUID = 'B01' ORDER BY YEAR, Bai")), before);
}

// An open age group whose death rate is a millionth of a millionth: its survivors would live 1e12 years.
TYPED_WINDOW_TEST(HostileValuesTyping, AnOpenGroupRateOfEndlessLivesIsRefusedNamingTheRate, "Life Table Entry")
{
    lifetabletyping::EntryProgram p;
    shelltest::ShellRun &run = p.run;
    FrmLifeTableEntry *e = p.entry;
    ASSERT_NE(e, nullptr);
    typing::retype(e->txtLage, QStringLiteral("85"));
    typing::click(e->cmdGenAgeGrps);
    grid::FlexGrid &g = *e->datas;
    const grid::FlexGridModel &m = g.model();
    const int rows = m.rows();
    ASSERT_GE(rows, 4);
    ASSERT_EQ(m.textMatrix(rows - 1, 0), "85");
    for (int r = 1; r < rows; ++r)
        typing::typeCell(g, r, 1, r + 1 < rows ? QString::number(0.002 * r, 'f', 3) : QStringLiteral("0.000000000001"),
                         r + 1 < rows ? Qt::Key_Return : Qt::Key_Up);
    ASSERT_EQ(m.textMatrix(rows - 1, 1), "0.000000000001");

    const qsizetype from = run.ui.prompter.texts().size();
    run.ui.prompter.setReportUnusedAnswers(false);
    // The refusal, then the window's own word that no table was made.
    run.ui.prompter.answerMsg(ui::vbOK).answerMsg(ui::vbOK, QStringLiteral("Unable to compute life table"));
    typing::click(e->cmdLTGen);
    typing::settle();
    EXPECT_EQ(boxesNaming(run.ui.prompter, from,
                          {QStringLiteral("(0.000000000001) for the BAI 85 divided by the ASDR denominator is "
                                          "below 0.0222222 in the open age group starting at 85")}),
              1)
        << run.ui.prompter.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(typing::shownWindow(QString::fromLatin1(kFrmLifeTable)), nullptr) << "a table was shown from the rate";
}
