// The inputs window's own behaviours typed through on the demo study: weights typed for a second cause are stored
// by Confirm; Confirm over a BPU's stored proportions stores on Enter; the model-region cell takes a region's first
// letter; Alt+C on the cause-of-death page presses its Confirm; the epidemiological sheets show the BPU and the
// code they are about.
#include "InputsTyping.h"
#include "TypingWalk.h"
#include "workbench/DwtPage.h"
#include "workbench/EpiPage.h"
#include <QLabel>
#include <QPushButton>

using namespace vorn;

// Types a weight for one cause, confirms it, moves on with Command2 and confirms a weight for the
// next, so the second Confirm runs in a window that has already stored once.
TYPED_WINDOW_TEST(InputsWindowRulesTyping, ConfirmStoresTheWeightsOfASecondCause, "Inputs: Disability Weights")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    QString code, asg;
    p.open([&](NewFrmInputs &in) {
        DwtPage *dwt = inputstyping::showWeights(in);
        // A failed ASSERT in here leaves only the lambda: the checks after p.open still run, with
        // code and asg empty.
        ASSERT_NE(dwt, nullptr);
        grid::FlexGrid &grid = *dwt->MSFlgDWT;
        const grid::FlexGridModel &g = grid.model();
        // The first cause typed and confirmed, then the next one.
        typing::typeCell(grid, 1, 2, QStringLiteral("0.2"));
        // Answers are queued before the click that raises the box, each matched by a piece of the
        // box's text.
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("stored"));
        ASSERT_TRUE(dwt->cmdConfrm->isEnabled());
        typing::click(dwt->cmdConfrm);
        typing::click(dwt->Command2);
        ASSERT_GT(g.rows(), 1);
        // Read after Command2, so that the query looks for the second cause's row; read sooner, it
        // would find the 0.2 of the first. Row 0 holds the headings, and column 2's is the ASG of
        // the cell typed.
        code = g.textMatrix(1, 0);
        asg = g.textMatrix(0, 2);
        typing::typeCell(grid, 1, 2, QStringLiteral("0.35"));
        EXPECT_TRUE(dwt->cmdConfrm->isEnabled()) << "Confirm stays disabled after the first cause";
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("Data is stored in the table"));
        typing::click(dwt->cmdConfrm);
        typing::settle();
        grid.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();
    const auto r = p.rows(QStringLiteral("SELECT Dwt FROM DatDwt WHERE BDSId = 'DEMO' AND YEAR = 2021 AND COBCd = "
                                         "'%1' AND ASG = '%2'")
                              .arg(code, asg));
    ASSERT_FALSE(r.empty()) << "the second cause's weight was not stored";
    EXPECT_NEAR(r[0][0].toDouble(), 0.35, 1e-6);
}

// Confirm here passes two questions, the sum total and then the change to stored proportions,
// before it reports the rows stored. The row is read back once the window has closed.
TYPED_WINDOW_TEST(InputsWindowRulesTyping, ConfirmOverStoredProportionsStoresOnEnter, "Inputs: Cause of Death")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    QString cause, label;
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 2);
        grid::FlexGrid &cod = *in.codPage->msflgCOD;
        cause = cod.model().textMatrix(1, 0);
        label = cod.model().textMatrix(0, 2);
        typing::typeCell(cod, 1, 2, QStringLiteral("0.125"));
        p.prompts().answerMsg(ui::vbYes, QStringLiteral("The sum total"));
        p.prompts().answerMsg(ui::vbYes, QStringLiteral("Do you wish to modify it?"));
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("successfully stored in the DatCSM Table"));
        typing::click(in.codPage->cmdConfmCOD);
        typing::settle();
        // Stays null if the question never came up, which the ASSERT below catches before the
        // pointer is used.
        const ui::ScriptedPrompter::Box *modify = nullptr;
        for (const auto &b : p.prompts().boxes())
            if (b.text.contains(QStringLiteral("modify it")))
                modify = &b;
        ASSERT_NE(modify, nullptr);
        // The scripted Yes would store whatever the default button is, so the stored row alone
        // proves nothing about Enter; the default is checked by itself.
        EXPECT_EQ(modify->defaultButton, ui::vbDefaultButton1) << "Enter on the question stores nothing";
    });
    p.expectNoUnexpectedBoxes();
    const auto r = p.rows(QStringLiteral("SELECT CSMP FROM DatCSM WHERE BPUID = 'B01' AND YEAR = 2021 AND COBCd = '%1' "
                                         "AND ASG = '%2'")
                              .arg(cause, label));
    ASSERT_FALSE(r.empty());
    EXPECT_NEAR(r[0][0].toDouble(), 0.125, 1e-6);
}

TYPED_WINDOW_TEST(InputsWindowRulesTyping, TheModelRegionCellTakesARegionsFirstLetter, "Inputs: Demographic Parameters")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        inputstyping::clickTab(in.demogPage->DemogphSubtab, 2);
        grid::FlexGrid &dp = *in.demogPage->msflgDP;
        typing::clickCell(dp, 1, 0);
        // The cell is clicked once and each letter replaces the region without Enter, in either
        // case of letter ("s", "N"). West comes last, and the refused "x" below must leave it
        // standing. Only the first pair spells out its type, which the others take from it, so a
        // new first entry needs std::pair too.
        for (const auto &[key, region] : {std::pair{"s", "South"}, {"N", "North"}, {"e", "East"}, {"w", "West"}}) {
            typing::typeText(QString::fromLatin1(key));
            EXPECT_EQ(dp.model().textMatrix(1, 0), region) << "typed " << key;
        }
        // Any other key says how the region is chosen.
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("West, South, North or East"));
        typing::typeText(QStringLiteral("x"));
        EXPECT_EQ(dp.model().textMatrix(1, 0), "West");
        // Nothing here closes the window, so this answers the question raised as p.open ends.
        p.prompts().answerMsg(ui::vbYes, QStringLiteral("lose them")); // the region chosen is not confirmed
    });
    p.expectNoUnexpectedBoxes();
}

// Checks that each label has text and is wide enough to draw it.
TYPED_WINDOW_TEST(InputsWindowRulesTyping, TheEpidemiologicalSheetsShowTheirBpuAndCode, "Inputs: Epidemiology By Cause")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 3);
        auto *epi = dynamic_cast<EpiPage *>(in.epiPage);
        ASSERT_NE(epi, nullptr);
        for (QLabel *l : {epi->lblBDdec, epi->lblBpuID, epi->lblcode}) {
            ASSERT_FALSE(l->text().isEmpty()) << l->objectName().toStdString();
            // text() gives the whole string even when the label cuts it off, so the width is
            // measured as well: a text 60 pixels wide in a label of 48 fails.
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()))
                << l->objectName().toStdString() << " shows \"" << l->text().toStdString() << "\" in " << l->width()
                << " pixels";
        }
    });
}

// Alt+C names both the "Cause of Death" tab and the Confirm of the page shown: it presses Confirm.
TYPED_WINDOW_TEST(InputsWindowRulesTyping, AltCOnTheCauseOfDeathTabPressesConfirm, "Inputs: Cause of Death")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 2);
        grid::FlexGrid &cod = *in.codPage->msflgCOD;
        typing::typeCell(cod, 1, 2, QStringLiteral("0.125"));
        // A disabled button ignores its shortcut, so without this check a failure below could be
        // blamed on Alt+C.
        ASSERT_TRUE(in.codPage->cmdConfmCOD->isEnabled());
        // Confirm answered No says that nothing was stored.
        p.prompts().answerMsg(ui::vbNo, QStringLiteral("The sum total")).answerMsg(ui::vbOK, "Nothing was stored");
        typing::press(Qt::Key_C, Qt::AltModifier);
        typing::settle();
        // The page must still be the one shown before the key, and the box texts below show that
        // Confirm ran.
        EXPECT_EQ(in.SSTabInputs->currentIndex(), 2);
        EXPECT_TRUE(p.prompts().texts().join(' ').contains(QStringLiteral("The sum total")))
            << "Alt+C did not press Confirm: " << p.prompts().texts().join(" | ").toStdString();
        EXPECT_TRUE(p.prompts().texts().join(' ').contains(QStringLiteral("Nothing was stored")));
        // Confirm was answered No, so the 0.125 is still unsaved and closing the window asks about
        // it.
        p.prompts().answerMsg(ui::vbYes, QStringLiteral("lose them"));
    });
    p.prompts().setReportUnusedAnswers(false);
}
