// The setup file as the program's start reads it: what it cannot use is named at the start, and a file the start
// could not read whole is never written over.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "setup/SetupFile.h"
#include <QDir>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

QString setupOf(const demotest::DemoFolder &demo)
{
    return QDir(demo.path).filePath(QStringLiteral("Vorn.stp"));
}

// The user block as earlier builds wrote it into Vorn.stp: e(x) falls to age 49, then -1.
QByteArray userBlock()
{
    QStringList ages, ex;
    for (int x = 0; x <= 100; ++x) {
        ages << QString::number(x);
        ex << (x >= 50 ? QStringLiteral("-1") : QString::number(80 - x));
    }
    const QByteArray line = (ex.join('|') + '|').toUtf8();
    return "[User Defined Life Table]\r\n[BAI]:" + (ages.join('|') + '|').toUtf8() + "\r\n[EXM]:" + line
           + "\r\n[EXF]:" + line + "\r\n";
}

} // namespace

TEST(SetupStart, UserLifeTableOfTheSetupFileFailingTheChecksIsNamedAndNotUsed)
{
    demotest::DemoFolder demo;
    QByteArray stp = vorntest::readFileBytes(setupOf(demo));
    stp.replace("iLTSType=1", "iLTSType=2");
    stp.replace("[ABGLTBL]", userBlock() + "[ABGLTBL]");
    ASSERT_TRUE(vorntest::writeTextFile(setupOf(demo), stp));

    shelltest::ShellRun run(demo.path);
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The user defined standard life table kept in the setup file "
                                                       "'Vorn.stp' is not used: Row 51: the life expectancy of "
                                                       "females -1 is below 0."));
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(run.ui.prompter.pendingAnswers(), 0) << "the table is named at the start";
    EXPECT_FALSE(standardLifeTable(run.state.settings, 2).isArray()) << "no run can use it";
    EXPECT_TRUE(run.state.settings.stpLoaded) << "the rest of the file is read";
    EXPECT_TRUE(run.state.db.dbMain.isOpen());
}

// Without its first line the study path is read from nowhere: the start says so, and the file keeps the path.
TEST(SetupStart, SetupFileWithoutItsFirstLineIsNamedAndNotRewritten)
{
    demotest::DemoFolder demo;
    QByteArray stp = vorntest::readFileBytes(setupOf(demo));
    stp.remove(0, stp.indexOf("\r\n") + 2);
    ASSERT_TRUE(vorntest::writeTextFile(setupOf(demo), stp));

    shelltest::ShellRun run(demo.path);
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The setup file 'Vorn.stp', line 1: the file must begin with "
                                                       "the line [VORN]"));
    run.ui.prompter.setReportUnusedAnswers(false);
    run.ui.prompter.answerMsg(ui::vbOK).answerMsg(ui::vbOK).answerMsg(ui::vbOK); // the study is not found
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(run.ui.prompter.boxes().empty());
    EXPECT_TRUE(run.ui.prompter.boxes().front().text.contains("line 1: the file must begin with the line [VORN]"))
        << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_FALSE(run.state.settings.stpLoaded);

    // Any rewrite is refused, so the study path stays in the file.
    EXPECT_FALSE(Write_To_Vorn_Stp(run.state.settings).written);
    EXPECT_EQ(vorntest::readFileBytes(setupOf(demo)), stp);
}
