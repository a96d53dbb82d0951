// The same study gives the same figures in every session: the first-interval choice that turns the population
// and death rates into single years of age comes from the study's own age groups wherever they are converted, not
// from what an earlier start left in the settings. And a study whose groups the conversion cannot use is refused
// where the groups are entered, and the run that meets one says why.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "InputsTyping.h"
#include "platform/value/Runtime.h"
#include "results/ComputeRun.h"
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Every cell of an array, nested arrays included, as text.
void cellsOf(const vb::Variant &v, QStringList &out)
{
    if (!v.isArray()) {
        out << (v.type() == vb::VarType::Double ? QString::number(v.toDouble(), 'g', 17) : v.debugText());
        return;
    }
    const vb::VArray &a = v.array();
    for (size_t i = 0; i < a.size(); ++i)
        cellsOf(a.cellAt(i), out);
}

QStringList figures(const vb::Variant &v)
{
    QStringList out;
    cellsOf(v, out);
    return out;
}

struct Answers {
    QStringList daly, dale;
};

// DALYs of the first DAP set computed through the window, then DALE through its menu item.
Answers computeAndDale(shelltest::ShellRun &run, FRMMAINMENU &w)
{
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
    EXPECT_FALSE(demotest::computeDalysThroughTheWindow(w).isEmpty());
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("DALE Computation is done successfully"));
    EXPECT_TRUE(typing::trigger(w, {QStringLiteral("Compute"), QStringLiteral("DALE")}));
    return {figures(vb::Variant(run.state.results.ArrDaly)), figures(run.state.arrays.ArrDale)};
}

} // namespace

TEST(OneStudyOneAnswer, TheStudyComputesTheSameAfterARestart)
{
    demotest::DemoFolder demo;
    // The study opens with no population stored: the start-up has none to take the first interval from.
    std::vector<vb::Variant> kept;
    {
        db::Database db;
        db.open(demo.database());
        for (db::Recordset rs = db.openRecordset(QStringLiteral("SELECT BPUID, YEAR, Bai, M, F FROM DatPOP"));
             !rs.eof(); rs.moveNext())
            for (int i = 0; i < 5; ++i)
                kept.push_back(rs.value(i));
        db.execute(QStringLiteral("DELETE FROM DatPOP"));
    }
    Answers first;
    {
        shelltest::ShellRun run(demo.path);
        FRMMAINMENU *w = run.start();
        ASSERT_NE(w, nullptr);
        run.ui.prompter.reset();
        // The population comes back: one district's through the population sheet, the others' as an import would
        // store them.
        db::Database &db = run.state.db.dbMain;
        int typed = 0;
        for (size_t r = 0; r < kept.size(); r += 5) {
            if (kept[r].toString() == QLatin1String("B01") && kept[r + 1].toInt() == 2021) {
                ++typed;
                continue;
            }
            db.execute(QStringLiteral("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES (?, ?, ?, ?, ?)"),
                       {kept[r], kept[r + 1], kept[r + 2], kept[r + 3], kept[r + 4]});
        }
        ASSERT_GT(typed, 5);
        bool ran = false;
        run.ui.forms.setModalHook(QString::fromLatin1(formname::NewFrmInputs), [&](QWidget *form) {
            auto *in = qobject_cast<NewFrmInputs *>(form);
            ASSERT_NE(in, nullptr);
            ran = true;
            typing::settle();
            inputstyping::chooseFirstBpu(*in);
            inputstyping::clickTab(in->SSTabInputs, 1);
            grid::FlexGrid &pop = *in->demogPage->msflgPop;
            ASSERT_EQ(pop.model().rows() - 1, typed);
            // Enter goes down the column: the males are typed down theirs, then the females down theirs.
            for (int sex = 0; sex < 2; ++sex) {
                pop.model().ensureVisible(1, 2 + sex); // the males' column scrolled the first row away
                typing::settle();
                typing::clickCell(pop, 1, 2 + sex);
                int rowsTyped = 0;
                for (size_t r = 0; r < kept.size(); r += 5)
                    if (kept[r].toString() == QLatin1String("B01") && kept[r + 1].toInt() == 2021) {
                        if (rowsTyped++ > 0)
                            typing::press(Qt::Key_Return); // not after the last row: the sheet grows by Enter
                        typing::typeText(kept[r + 3 + sex].toString());
                    }
            }
            run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("successfully stored in the DatPop Table"));
            typing::click(in->demogPage->cmdPopConfm);
            typing::settle();
            in->close();
        });
        ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Inputs")}));
        ASSERT_TRUE(ran);
        first = computeAndDale(run, *w);
        ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("Exit")}));
        run.ui.prompter.expectNoUnexpected();
    }
    ASSERT_GT(first.daly.size(), 100);
    ASSERT_GT(first.dale.size(), 10);

    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    const Answers again = computeAndDale(run, *w);
    EXPECT_EQ(again.daly, first.daly);
    EXPECT_EQ(again.dale, first.dale);
    run.ui.prompter.expectNoUnexpected();
}

// Five population groups (0, 5, 15, 45, 65), both population and death rates stored: the run stops, and its
// message says why, not only the error list.
TEST(OneStudyOneAnswer, TheRunThatCannotConvertTheGroupsSaysWhy)
{
    shelltest::ProgramFolder pf;
    pf.writeSetup();
    shelltest::ProgramFolder::buildStudy(pf.dbPath());
    {
        db::Database db;
        db.open(pf.dbPath());
        db.execute(QStringLiteral("DELETE FROM _DfnAgeGrps"));
        for (int age : {0, 5, 15, 45, 65}) {
            db.execute(QStringLiteral("INSERT INTO _DfnAgeGrps (BDSId, YLL, YLD, PND) VALUES ('S1', ?, ?, ?)"),
                       {vb::Variant(int16_t(age)), vb::Variant(int16_t(age)), vb::Variant(int16_t(age))});
            for (const char *bpu : {"B1", "B2"}) {
                db.execute(QStringLiteral("INSERT INTO DatPOP (BPUID, YEAR, Bai, M, F) VALUES (?, 2000, ?, 100, 110)"),
                           {vb::Variant(QString::fromLatin1(bpu)), vb::Variant(int16_t(age))});
                db.execute(
                    QStringLiteral(
                        "INSERT INTO DatASDR (BPUID, YEAR, Bai, F, M, P) VALUES (?, 2000, ?, 0.01, 0.02, 0.015)"),
                    {vb::Variant(QString::fromLatin1(bpu)), vb::Variant(int16_t(age))});
            }
        }
    }
    shelltest::ShellRun run(pf.path);
    // The start-up meets the same groups: its error list is offered.
    run.ui.prompter.answerMsg(ui::vbNo, QStringLiteral("Few errors occured during Initalization of Vorn Data"));
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    run.ui.prompter.reset();
    run.ui.prompter.answerMsg(ui::vbOK, QString::fromLatin1(runmsg::FailureA));
    run.ui.prompter.answerMsg(ui::vbNo, QStringLiteral("do you wish to view them"));
    ASSERT_FALSE(demotest::computeDalysThroughTheWindow(*w).isEmpty());
    ASSERT_GE(run.ui.prompter.boxes().size(), 1u);
    const QString text = run.ui.prompter.boxes().front().text;
    EXPECT_TRUE(text.startsWith(QString::fromLatin1(runmsg::FailureA) + QStringLiteral("\r\n\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("fewer than six age groups"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("B1"))) << "the first reason recorded names its unit";
}
