// Two copies of the program on one study, the other one a process of its own: the program started second says
// which program holds the study and refuses every change through the menus with that reason, leaving the file as
// it was; the program that holds a study lets it go when it opens another one or closes it.
#include "DemoProgram.h"
#include "QtPrint.h"
#include "ShellFixture.h"
#include "NoFilePrivileges.h"
#include "StudyHolder.h"
#include "TestDirs.h"
#include "results/frmCompDALY.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;
using ui::vbOK;
using ui::vbYes;
using vorntest::StudyHolder;

namespace {

void trigger(FRMMAINMENU &w, const char *item)
{
    QAction *a = w.item(QString::fromLatin1(item));
    ASSERT_NE(a, nullptr) << item;
    a->trigger();
}

// What the refused writes say: why, and which program holds the study.
QString refusal(const StudyHolder &holder)
{
    return QStringLiteral("cannot be changed here: study_holder (process %1 on host %2")
        .arg(holder.pid())
        .arg(QSysInfo::machineHostName());
}

// The notice of the opening.
QString notice(const QString &study, const StudyHolder &holder)
{
    return QStringLiteral("The study database %1 is open for changes in study_holder (process %2 ")
        .arg(QDir::toNativeSeparators(study))
        .arg(holder.pid());
}

} // namespace

TEST(StudyLock, TheSecondProgramSaysWhoHoldsTheStudyAndItsZapsAndImportsChangeNothing)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath(), true);
    StudyHolder holder(pf.dbPath());
    ASSERT_EQ(holder.opened, "held");
    const QByteArray before = vorntest::readFileBytes(pf.dbPath());

    ShellRun run(pf.path);
    // The fixture's population lacks some age groups: the initialiser offers its error list each time.
    const QString errorsFound = QStringLiteral("Few errors occured during Initalization of Vorn Data");
    run.ui.prompter.answerMsg(vbOK, notice(pf.dbPath(), holder)).answerMsg(ui::vbNo, errorsFound);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(run.state.ctx.sBDSId, "S1") << "the study is read";
    EXPECT_TRUE(run.state.db.dbMain.isReadOnly());

    // File > Zap: both zaps ask, then say why nothing was purged; neither says it was done.
    run.ui.prompter.reset();
    run.ui.prompter
        .answerMsg(vbYes, QStringLiteral("Are you sure you want to purge the already existing data tables and Results"))
        .answerMsg(vbOK, QStringLiteral("An error occured. The Error could be The study database "))
        .answerMsg(vbYes, QStringLiteral("Are you sure you want to purge the already existing Study Define tables ?"))
        .answerMsg(vbOK, refusal(holder));
    trigger(*w, "Mnu_Submnu_ExtStDt");
    trigger(*w, "mnu_exStdSetup");
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(run.ui.prompter.texts()[1].contains(refusal(holder))) << run.ui.prompter.texts()[1].toStdString();

    // File > Import of a dictionary: refused with the same reason.
    ASSERT_TRUE(vorntest::writeTextFile(pf.file("groups.txt"), "1;Communicable\r\n2;Noncommunicable\r\n"));
    run.ui.prompter.reset();
    run.ui.prompter.answerFile(pf.file("groups.txt"))
        .answerMsg(vbYes, QStringLiteral("Are you sure the Data in the Text File is in the Format: "))
        .answerMsg(vbYes, QStringLiteral(" Deleting the Data in this table effects all the other dictionaries."))
        .answerMsg(vbOK, refusal(holder));
    trigger(*w, "mnu_GrpDic");
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join('\n').toStdString();
    for (const QString &text : run.ui.prompter.texts())
        EXPECT_FALSE(text.contains(QStringLiteral("uccessfully"))) << text.toStdString();
    EXPECT_FALSE(run.runArmedInitialiser()) << "nothing changed, so nothing is loaded again";

    EXPECT_EQ(vorntest::readFileBytes(pf.dbPath()), before) << "the study is as the holder left it";
    EXPECT_EQ(holder.ask("write"), "written") << "the holder still changes it";

    // The holder lets it go: File > Open of the same study opens it for changes.
    EXPECT_EQ(holder.quit(), 0);
    run.ui.prompter.reset();
    run.ui.prompter.answerFile(pf.dbPath()).answerMsg(ui::vbNo, errorsFound);
    trigger(*w, "mnu_Open");
    run.runArmedInitialiser();
    EXPECT_FALSE(run.state.db.dbMain.isReadOnly());
    EXPECT_TRUE(run.state.db.readOnlyNotice.isEmpty());
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join('\n').toStdString();
}

TEST(StudyLock, TheSecondProgramComputesButStoresNothing)
{
    demotest::DemoFolder demo;
    StudyHolder holder(demo.database());
    ASSERT_EQ(holder.opened, "held");
    const QByteArray before = vorntest::readFileBytes(demo.database());

    ShellRun run(demo.path);
    run.ui.prompter.answerMsg(vbOK, notice(demo.database(), holder));
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    run.ui.prompter.reset();
    run.ui.prompter.answerMsg(vbOK, refusal(holder))
        .answerMsg(vbOK, QStringLiteral("Calculation of DALY is complete, but the results could not be stored."));
    ASSERT_FALSE(demotest::computeDalysThroughTheWindow(*w).isEmpty());
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(run.state.results.ArrDaly.isAllocated()) << "the results stay in memory to be viewed";
    EXPECT_EQ(vorntest::readFileBytes(demo.database()), before);
}

TEST(StudyLock, OpeningAnotherStudyOrClosingLetsTheStudyGo)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    const QString other = pf.dbPath(QStringLiteral("other.mdb"));
    ProgramFolder::buildStudy(other);
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(run.state.db.dbMain.isReadOnly());
    EXPECT_EQ(StudyHolder(pf.dbPath()).opened, "read-only") << "this program holds its study";

    run.ui.prompter.reset();
    run.ui.prompter.answerFile(other);
    trigger(*w, "mnu_Open");
    run.runArmedInitialiser();
    ASSERT_EQ(QFileInfo(run.state.db.dbMain.path()).fileName(), "other.mdb");
    EXPECT_EQ(StudyHolder(pf.dbPath()).opened, "held") << "File > Open let the first study go";
    EXPECT_EQ(StudyHolder(other).opened, "read-only");

    trigger(*w, "Cls");
    ASSERT_FALSE(run.state.db.dbMain.isOpen());
    EXPECT_EQ(StudyHolder(other).opened, "held") << "File > Close let it go";
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join('\n').toStdString();
}

// A study whose file cannot be written opens read-only through File > Open, and the notice at opening names the
// file and the cause; a zap is then refused with that reason, not the engine's bare "read-only".
TEST(StudyLock, AReadOnlyStudyNamesItsFileAndCauseWhenItOpens)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    const QString other = pf.dbPath(QStringLiteral("other.mdb"));
    ProgramFolder::buildStudy(other, true);
    ASSERT_TRUE(QFile::setPermissions(other, QFile::ReadOwner));
    const QString cause
        = QStringLiteral("the file %1 cannot be written (Permission denied)").arg(QDir::toNativeSeparators(other));
    {
        vorntest::NoFilePrivileges asUser;
        ShellRun run(pf.path);
        FRMMAINMENU *w = run.start();
        ASSERT_NE(w, nullptr);
        run.ui.prompter.reset();
        run.ui.prompter.answerFile(other)
            .answerMsg(vbOK, QStringLiteral("The study database %1 is opened read-only: %2")
                                 .arg(QDir::toNativeSeparators(other), cause))
            .answerMsg(ui::vbNo, QStringLiteral("Few errors occured during Initalization of Vorn Data"));
        trigger(*w, "mnu_Open");
        run.runArmedInitialiser();
        EXPECT_TRUE(run.state.db.dbMain.isReadOnly());
        EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join('\n').toStdString();

        run.ui.prompter.reset();
        run.ui.prompter
            .answerMsg(vbYes,
                       QStringLiteral("Are you sure you want to purge the already existing data tables and Results"))
            .answerMsg(vbOK, cause);
        trigger(*w, "Mnu_Submnu_ExtStDt");
        EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join('\n').toStdString();
    }
    QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
}
