// The entry rule at every door, typed: a value past its quantity's bound is refused in the cell or box it is typed
// into, a comma is refused saying the decimal is typed with a point, typing over a selection replaces it, a box
// says what it refuses and drops nothing in silence, and the sheets keep their own words for a second point.
#include "DemoProgram.h"
#include "InputsTyping.h"
#include "LifeTableEntryProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "app/ShellForms.h"
#include "lifetable/FrmLifeTableEntry.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FormRegistry.h"
#include "setup/frmVORNSetup.h"
#include "workbench/CauseOfDeathPage.h"
#include "workbench/DwtPage.h"
#include "workbench/EpiPage.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <functional>

using namespace vorn;

namespace {

// The inputs window on the demo study with the first BPU chosen, its answers not all asked for.
void onFirstBpu(inputstyping::InputsProgram &p, const std::function<void(NewFrmInputs &)> &steps)
{
    ASSERT_NE(p.w, nullptr);
    p.prompts().setReportUnusedAnswers(false);
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        inputstyping::chooseFirstBpu(in);
        steps(in);
    });
}

// The box clicked and all its text selected, so what is typed replaces it.
void selectAllOf(QWidget *box)
{
    typing::click(box);
    typing::press(Qt::Key_A, Qt::ControlModifier);
}

} // namespace

// A count that is plausible as typed (even for a one-year group) but not times the multiplier is refused at Confirm
// by the population bound, naming both numbers, not as "not a positive integer".
TYPED_WINDOW_TEST(EntryRuleTyping, AMultipliedPopulationIsRefusedByItsBound, "Inputs: Population")
{
    inputstyping::InputsProgram p;
    onFirstBpu(p, [&](NewFrmInputs &in) {
        inputstyping::clickTab(in.SSTabInputs, 1);
        grid::FlexGrid &pop = *in.demogPage->msflgPop;
        typing::typeCell(pop, 1, 2, QStringLiteral("5000000"));
        selectAllOf(in.demogPage->txtMul);
        typing::typeText(QStringLiteral("300"));
        ASSERT_EQ(in.demogPage->txtMul->text(), "300");
        const qsizetype from = p.prompts().texts().size();
        for (int i = 0; i < 4; ++i)
            p.prompts().answerMsg(ui::vbOK);
        typing::click(in.demogPage->cmdPopConfm);
        typing::settle();
        const QStringList said = p.prompts().texts().mid(from);
        ASSERT_FALSE(said.isEmpty());
        EXPECT_TRUE(said.first().contains("5000000 times the multiplier 300: 1500000000"))
            << said.first().toStdString();
        EXPECT_TRUE(said.first().contains("is outside 0 to 1000000000 people")) << said.first().toStdString();
        EXPECT_FALSE(said.join('\n').contains("positive integer")) << said.join('\n').toStdString();
        p.prompts().reset();
        p.prompts().answerMsg(ui::vbYes, QStringLiteral("lose them"));
    });
}

// A disability weight is a share: 5 is refused as it is typed, naming the cell; a second point gets the sheets' own
// words first.
TYPED_WINDOW_TEST(EntryRuleTyping, ADisabilityWeightOfFiveIsRefusedAsTyped, "Inputs: Disability Weights")
{
    inputstyping::InputsProgram p;
    onFirstBpu(p, [&](NewFrmInputs &in) {
        inputstyping::clickTab(in.SSTabInputs, 4);
        auto *dwt = dynamic_cast<DwtPage *>(in.dwtPage);
        ASSERT_NE(dwt, nullptr);
        grid::FlexGrid &grid = *dwt->MSFlgDWT;
        const grid::FlexGridModel &g = grid.model();
        const QString heading = g.textMatrix(0, 2);
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("The cell %1, ").arg(heading));
        typing::clickCell(grid, 1, 2);
        const QString was = g.textMatrix(1, 2);
        typing::typeText(QStringLiteral("5"));
        EXPECT_NE(g.textMatrix(1, 2), "5");
        EXPECT_TRUE(p.prompts().texts().last().contains("from 0 to 1: 5 is outside"));
        typing::press(Qt::Key_Backspace);
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("Please enter valid input\nInvalid Data. The cell"));
        typing::typeText(QStringLiteral("0.5."));
        EXPECT_EQ(g.textMatrix(1, 2), was) << "0.5 was never typed alone";
        typing::press(Qt::Key_Escape);
        grid.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
}

// The sheets' own words: a second point in every sheet that takes decimals, and the cause-of-death sheet's range
// text for a proportion above 1 (pasted: typing refuses it a key earlier).
TYPED_WINDOW_TEST(EntryRuleTyping, TheSheetsKeepTheirOwnRefusalWords, "Inputs: Cause of Death")
{
    inputstyping::InputsProgram p;
    onFirstBpu(p, [&](NewFrmInputs &in) {
        auto secondPoint = [&](grid::FlexGrid &g, int row, int col, const char *sheet) {
            SCOPED_TRACE(sheet);
            const qsizetype from = p.prompts().texts().size();
            p.prompts().answerMsg(ui::vbOK);
            typing::clickCell(g, row, col);
            typing::typeText(QStringLiteral("0.1."));
            const QStringList said = p.prompts().texts().mid(from);
            ASSERT_EQ(said.size(), 1) << said.join('\n').toStdString();
            EXPECT_TRUE(said.first().startsWith("Please enter valid input\n")) << said.first().toStdString();
            typing::press(Qt::Key_Escape);
        };
        inputstyping::clickTab(in.SSTabInputs, 1);
        inputstyping::clickTab(in.demogPage->DemogphSubtab, 1);
        secondPoint(*in.demogPage->msflgASDR, 1, 2, "death rates");
        inputstyping::clickTab(in.demogPage->DemogphSubtab, 2);
        secondPoint(*in.demogPage->msflgDP, 1, 2, "demographic parameters");
        inputstyping::clickTab(in.SSTabInputs, 2);
        grid::FlexGrid &cod = *in.codPage->msflgCOD;
        secondPoint(cod, 1, 2, "cause of death");
        typing::clickCell(cod, 1, 2);
        ui::clipboard().setText(QStringLiteral("5"));
        const qsizetype from = p.prompts().texts().size();
        p.prompts().answerMsg(ui::vbOK);
        typing::press(Qt::Key_V, Qt::ControlModifier);
        const QStringList said = p.prompts().texts().mid(from);
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.first().startsWith("Value should be less than or equal to 1 or greater than or equal to 0\n"))
            << said.first().toStdString();
        // Typed, the proportion is refused a key earlier, in the same words.
        typing::clickCell(cod, 2, 2);
        const qsizetype typedFrom = p.prompts().texts().size();
        p.prompts().answerMsg(ui::vbOK);
        typing::typeText(QStringLiteral("5"));
        const QStringList typedSaid = p.prompts().texts().mid(typedFrom);
        ASSERT_EQ(typedSaid.size(), 1);
        EXPECT_TRUE(
            typedSaid.first().startsWith("Value should be less than or equal to 1 or greater than or equal to 0\n"))
            << typedSaid.first().toStdString();
        inputstyping::clickTab(in.SSTabInputs, 3);
        auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
        ASSERT_NE(epi, nullptr);
        secondPoint(*epi->flex1, 1, 2, "epidemiology by cause");
        for (int n = 0; n < 50 && !epi->ChkSqleOvrd->isEnabled() && epi->cmdNext->isEnabled(); ++n)
            typing::click(epi->cmdNext);
        ASSERT_TRUE(epi->ChkSqleOvrd->isEnabled());
        inputstyping::clickTab(epi->EpiTab, 1);
        secondPoint(*epi->grdSqle, 1, 2, "epidemiology by sequela");
        p.prompts().reset();
        p.prompts().answerMsg(ui::vbYes, QStringLiteral("lose them"));
    });
}

// The Life Table tool's boxes: a comma is refused saying the decimal is typed with a point (nothing dropped in
// silence, so "29,6" never becomes 296), and the growth rate follows the bound the sheets and the open-interval
// tool use.
TYPED_WINDOW_TEST(EntryRuleTyping, TheLifeTableBoxesRefuseACommaAndAGrowthRateOfHalf, "Life Table Entry")
{
    lifetabletyping::EntryProgram p;
    shelltest::ShellRun &run = p.run;
    FrmLifeTableEntry *e = p.entry;
    ASSERT_NE(e, nullptr);
    selectAllOf(e->txtIMR);
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The box IMR takes a number: \",\" cannot be typed into it. "
                                                       "The decimal is typed with a point"));
    typing::typeText(QStringLiteral("29,"));
    EXPECT_EQ(e->txtIMR->text(), "29");
    typing::typeText(QStringLiteral(".6"));
    EXPECT_EQ(e->txtIMR->text(), "29.6");
    selectAllOf(e->txtPGR);
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The box PGR takes a number: \",\""));
    typing::typeText(QStringLiteral("0,"));
    EXPECT_EQ(e->txtPGR->text(), "0") << "typing over the selection replaced it";
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The box PGR takes a number from -0.1 to 0.1: 0.5 is outside"));
    typing::typeText(QStringLiteral(".5"));
    EXPECT_EQ(e->txtPGR->text(), "0.");
    typing::typeText(QStringLiteral("01"));
    EXPECT_EQ(e->txtPGR->text(), "0.01");
    run.ui.prompter.expectNoUnexpected();
}

// Preferences: the sample percentage takes 1 to 100 and says so (500 is not cut to 50 in silence, nor "ab0" to
// 0); the number of leading causes typed over its selected text replaces it.
TYPED_WINDOW_TEST(EntryRuleTyping, PreferencesBoxesSayWhatTheyRefuse, "Preferences")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    bool ran = false;
    run.ui.forms.setModalHook(QString::fromLatin1(formname::frmVORNSetup), [&](QWidget *win) {
        auto *dlg = qobject_cast<frmVORNSetup *>(win);
        ASSERT_NE(dlg, nullptr);
        ran = true;
        dlg->SSTab1->setCurrentIndex(0);
        typing::settle();
        QSpinBox *pct = dlg->findChild<QSpinBox *>(QStringLiteral("txtSampPct"));
        ASSERT_NE(pct, nullptr);
        const QString was = pct->text();
        selectAllOf(pct);
        run.ui.prompter.answerMsg(ui::vbOK,
                                  QStringLiteral("The box Sample percentage takes a whole number from 1 to 100: 500"));
        typing::typeText(QStringLiteral("500"));
        EXPECT_EQ(pct->text(), "50");
        selectAllOf(pct);
        run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("\"a\" cannot be typed"))
            .answerMsg(ui::vbOK, QStringLiteral("\"b\" cannot be typed"))
            .answerMsg(ui::vbOK, QStringLiteral("from 1 to 100: 0 is outside"));
        typing::typeText(QStringLiteral("ab0"));
        typing::press(Qt::Key_Tab);
        typing::settle();
        EXPECT_EQ(pct->text(), was) << "a refused value left gives way to the value from before";

        dlg->SSTab1->setCurrentIndex(4);
        typing::settle();
        dlg->txtNleadingCauses->setText(QStringLiteral("6"));
        selectAllOf(dlg->txtNleadingCauses);
        typing::typeText(QStringLiteral("2"));
        EXPECT_EQ(dlg->txtNleadingCauses->text(), "2");
        run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("lose them"));
        dlg->close();
    });
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("Preferences")}));
    typing::settle();
    EXPECT_TRUE(ran);
    run.ui.forms.clearModalHooks();
    run.ui.prompter.setReportUnusedAnswers(false);
    run.ui.prompter.expectNoUnexpected();
}
