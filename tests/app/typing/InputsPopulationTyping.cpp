// The population sheet typed through on the demo study with B01's population removed: the open last group shows
// "w" at once; counts typed with Enter moving along the rows; Esc gives a cell being typed its text back without
// closing the window; Backspace, Delete and the F2 box; a point refused in a count; Tab out of the multiplier;
// Confirm; Esc then closes.
#include "InputsTyping.h"
#include "TypingWalk.h"
#include "study/DEFINESTUDY1.h"
#include <QPointer>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QPushButton>

using namespace vorn;

TYPED_WINDOW_TEST(InputsPopulationTyping, TypesCountsUndoesOneAndConfirms, "Inputs: Population")
{
    inputstyping::InputsProgram p;
    ASSERT_NE(p.w, nullptr);
    p.db().execute(QStringLiteral("DELETE FROM DatPOP WHERE BPUID = 'B01' AND YEAR = 2021"));
    int groups = 0;
    p.open([&](NewFrmInputs &in) {
        ASSERT_TRUE(in.opened());
        inputstyping::chooseFirstBpu(in);
        ASSERT_EQ(in.context().bpuId, "B01");
        inputstyping::clickTab(in.SSTabInputs, 1);
        grid::FlexGrid &pop = *in.demogPage->msflgPop;
        const grid::FlexGridModel &g = pop.model();
        groups = g.rows() - 1;
        ASSERT_GT(groups, 3);
        EXPECT_EQ(g.textMatrix(groups, 1), "w") << "the open last group before anything is stored";

        // Tab leaves the multiplier; back in it, Enter goes on to the first count.
        typing::click(in.demogPage->txtMul);
        typing::press(Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), in.demogPage->txtMul);
        typing::click(in.demogPage->txtMul);
        typing::press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), &pop);
        // Enter goes down the column: the males down theirs, then the females down theirs.
        for (int sex = 0; sex < 2; ++sex) {
            if (sex == 1) {
                pop.model().ensureVisible(1, 3);
                typing::settle();
                typing::clickCell(pop, 1, 3);
            }
            for (int r = 1; r <= groups; ++r) {
                if (r > 1)
                    typing::press(Qt::Key_Return);
                typing::typeText(QString::number((sex + 1) * 1000 + r));
            }
        }
        EXPECT_EQ(g.textMatrix(groups, 3), QString::number(2000 + groups));
        EXPECT_EQ(g.textMatrix(1, 4), QString::number(3002)) << "Persons follows";

        // Esc while typing restores the cell; the window stays.
        typing::clickCell(pop, 2, 2);
        typing::typeText(QStringLiteral("77"));
        EXPECT_EQ(g.textMatrix(2, 2), "77");
        typing::press(Qt::Key_Escape);
        ASSERT_TRUE(in.isVisible()) << "Esc in a cell being typed closed the window";
        EXPECT_EQ(g.textMatrix(2, 2), "1002");

        // Backspace takes the last digit typed.
        typing::clickCell(pop, 3, 2);
        typing::typeText(QStringLiteral("4321"));
        typing::press(Qt::Key_Backspace);
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(3, 2), "432");

        // Delete empties the cell; F2 opens the box whose text Enter types in; Esc in the box drops its text.
        typing::clickCell(pop, 4, 3);
        typing::press(Qt::Key_Delete);
        EXPECT_EQ(g.textMatrix(4, 3), "");
        typing::press(Qt::Key_F2);
        ASSERT_TRUE(in.txtGrid->isVisible());
        typing::typeText(QStringLiteral("555"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(4, 3), "555");
        typing::clickCell(pop, 5, 3);
        typing::press(Qt::Key_F2);
        typing::typeText(QStringLiteral("9"));
        typing::press(Qt::Key_Escape);
        ASSERT_TRUE(in.isVisible());
        EXPECT_EQ(g.textMatrix(5, 3), QString::number(2005));

        // A point is no part of a count: it is refused as it is typed, naming the cell, and at Enter again; the
        // cell keeps its count (1.5 is not 15), and mended with Backspace what is typed is taken.
        typing::clickCell(pop, 6, 2);
        const QString count = g.textMatrix(6, 2);
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("takes a whole number: \".\" cannot be typed into it"));
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("takes a whole number: \".\" cannot be typed into it"));
        typing::typeText(QStringLiteral("1.5"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(6, 2), count);
        typing::press(Qt::Key_Backspace);
        typing::press(Qt::Key_Backspace);
        typing::typeText(QStringLiteral("5"));
        typing::press(Qt::Key_Return);
        EXPECT_EQ(g.textMatrix(6, 2), "15");

        p.prompts().answerMsg(ui::vbOK, QStringLiteral("successfully stored in the DatPop Table"));
        typing::click(in.demogPage->cmdPopConfm);
        typing::settle();

        // With no edit open Esc closes the window, with nothing to ask.
        pop.setFocus();
        EXPECT_TRUE(inputstyping::escapeCloses(in));
    });
    p.expectNoUnexpectedBoxes();

    const std::vector<QStringList> stored = p.rows(
        QStringLiteral("SELECT M, F FROM DatPOP WHERE BPUID = 'B01' AND YEAR = 2021 ORDER BY Bai"));
    ASSERT_EQ(int(stored.size()), groups);
    for (int r = 1; r <= groups; ++r) {
        const QString m = r == 3 ? QStringLiteral("432") : r == 6 ? QStringLiteral("15") : QString::number(1000 + r);
        const QString f = r == 4 ? QStringLiteral("555") : QString::number(2000 + r);
        EXPECT_EQ(stored[size_t(r - 1)], (QStringList{m, f})) << "group " << r;
    }
}

namespace {

// Study > Inputs on the first BPU: each sheet's counts typed down the males' column, then down the females';
// Confirm. Each Confirm says only that its rows are stored.
void typeAndConfirmPopulationThenAsdr(inputstyping::InputsProgram &p)
{
    ui::ScriptedPrompter &prompts = p.prompts();
    prompts.setReportUnusedAnswers(false);
    prompts.reset();
    p.open([&](NewFrmInputs &in) {
        inputstyping::chooseFirstBpu(in);
        inputstyping::clickTab(in.SSTabInputs, 1);
        const auto typeAndConfirm = [&](grid::FlexGrid &sheet, QPushButton *confirm, const QString &figure,
                                        const QString &table) {
            const int groups = sheet.model().rows() - 1;
            ASSERT_GT(groups, 5);
            for (int sex = 0; sex < 2; ++sex) {
                sheet.model().ensureVisible(1, 2 + sex);
                typing::settle();
                typing::clickCell(sheet, 1, 2 + sex);
                for (int r = 1; r <= groups; ++r) {
                    if (r > 1)
                        typing::press(Qt::Key_Return);
                    typing::typeText(figure);
                }
            }
            prompts.reset();
            prompts.answerMsg(ui::vbOK, QStringLiteral("successfully stored in the %1 Table").arg(table));
            typing::click(confirm);
            typing::settle();
            EXPECT_EQ(prompts.texts().size(), 1) << prompts.texts().join(" | ").toStdString();
            prompts.expectNoUnexpected();
        };
        typeAndConfirm(*in.demogPage->msflgPop, in.demogPage->cmdPopConfm, QStringLiteral("1000"),
                       QStringLiteral("DatPop"));
        inputstyping::clickTab(in.demogPage->DemogphSubtab, 1);
        typeAndConfirm(*in.demogPage->msflgASDR, in.demogPage->cmdASDRConfm, QStringLiteral("0.05"),
                       QStringLiteral("DatASDR"));
    });
}

} // namespace

// A study opened with no population and no death rates stored: the first Confirm of each sheet says only that
// its rows are stored, not that the study has none.
TYPED_WINDOW_TEST(InputsPopulationTyping, FirstConfirmsOnAStudyWithNoneSayOnlyStored, "Inputs: Population")
{
    inputstyping::InputsProgram p([](const QString &database) {
        db::Database db;
        db.open(database);
        db.execute(QStringLiteral("DELETE FROM DatPOP"));
        db.execute(QStringLiteral("DELETE FROM DatASDR"));
    });
    ASSERT_NE(p.w, nullptr);
    typeAndConfirmPopulationThenAsdr(p);
}

// A study opened with no cause ticked, so its loading stopped before its lists of units: one cause ticked in
// Study > Setup by Space and applied opens Study > Inputs, whose first Confirms say only that the rows are stored.
TYPED_WINDOW_TEST(InputsPopulationTyping, FirstConfirmsAfterTheFirstCauseIsTickedSayOnlyStored, "Inputs: Population")
{
    inputstyping::InputsProgram p(
        [](const QString &database) {
            db::Database db;
            db.open(database);
            db.execute(QStringLiteral("DELETE FROM DatPOP"));
            db.execute(QStringLiteral("DELETE FROM DatASDR"));
            db.execute(QStringLiteral("UPDATE _DctBDM SET DEMO = 0"));
        },
        [](ui::ScriptedPrompter &prompts) {
            prompts.answerMsg(ui::vbOK, QStringLiteral("no Records in the BDM Dictionary"));
        });
    ASSERT_NE(p.w, nullptr);
    ASSERT_FALSE(p.run.state.ctx.VctrBPULst.isArray()) << "the study's loading stopped before its units";
    bool ticked = false;
    p.run.ui.forms.setModalHook(QString::fromLatin1(formname::DEFINESTUDY1), [&](QWidget *win) {
        auto *s = qobject_cast<DEFINESTUDY1 *>(win);
        ASSERT_NE(s, nullptr);
        typing::settle();
        inputstyping::clickTab(s->SSTabDstudy, 3);
        QTableView *causes = s->DbGridCauseGrps;
        const QModelIndex name = causes->model()->index(0, 1);
        QTest::mouseClick(causes->viewport(), Qt::LeftButton, {}, causes->visualRect(name).center());
        typing::press(Qt::Key_Right);
        typing::press(Qt::Key_Space);
        p.prompts().answerMsg(ui::vbOK, QStringLiteral("1 cause is ticked"));
        typing::click(s->cmdApply);
        typing::settle();
        ticked = true;
        // Esc closes the window, which may be deleted at once.
        const QPointer<DEFINESTUDY1> open(s);
        typing::press(Qt::Key_Escape);
        if (open && open->isVisible())
            open->hide();
    });
    ASSERT_TRUE(typing::trigger(*p.w, {QStringLiteral("Study"), QStringLiteral("Setup")}));
    ASSERT_TRUE(ticked);
    p.prompts().expectNoUnexpected();
    typeAndConfirmPopulationThenAsdr(p);
}
