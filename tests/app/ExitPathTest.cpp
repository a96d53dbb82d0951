// Every way out of the program leaves the study file recorded as closed cleanly, so a file written in the session
// (as a computation writes it) gets the structure check alone at the next start.
#include "ShellFixture.h"
#include "TypingDriver.h"
#include "app/MenuTree.h"
#include "app/ShellForms.h"
#include "platform/grid/FlexGrid.h"
#include "studydb/StudyDatabase.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;

TEST(ProgramExit, EveryWayOutRecordsTheCleanClose)
{
    struct Way {
        const char *name;
        std::function<void(FRMMAINMENU &)> leave;
    };
    const Way ways[] = {
        {"File > Exit",
         [](FRMMAINMENU &w) {
             ASSERT_TRUE(typing::trigger(w, {QStringLiteral("File"), QStringLiteral("Exit")}));
         }},
        {"Ctrl+X",
         [](FRMMAINMENU &w) {
             w.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
             QTest::keyClick(&w, Qt::Key_X, Qt::ControlModifier);
         }},
        {"the toolbar's Exit", [](FRMMAINMENU &w) { w.item(toolbarItemName(QStringLiteral("Exit")))->trigger(); }},
        {"closing the main window", [](FRMMAINMENU &w) { w.close(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        ProgramFolder pf;
        pf.writeSetup();
        ProgramFolder::buildStudy(pf.dbPath());
        const QString list = QDir(pf.path).filePath(QString::fromLatin1(kSoundFilesName));
        {
            ShellRun run(pf.path);
            FRMMAINMENU *w = run.start();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(run.state.db.dbMain.isOpen());
            // The session writes the file, as computing and storing results does.
            run.state.db.dbMain.execute(QStringLiteral("INSERT INTO UserComments (FldName) VALUES ('x')"));
            ASSERT_EQ(pageCheckNeeded(list, pf.dbPath()), PageCheck::Changed);
            way.leave(*w);
            EXPECT_EQ(run.programEnded, 1);
        }
        EXPECT_EQ(pageCheckNeeded(list, pf.dbPath()), PageCheck::StructureOnly);
    }
}

// Ctrl+X with typed work open in a tool window asks first, as closing that window does; No keeps the program
// and the window, and a later File > Exit asks again.
TEST(ProgramExit, CtrlXAsksAboutTypedWorkBeforeItEnds)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Population Units")}));
    QWidget *units = typing::shownWindow(QStringLiteral("defpopunits"));
    ASSERT_NE(units, nullptr);
    auto *grid = units->findChild<grid::FlexGrid *>(QStringLiteral("MSFGBPU"));
    ASSERT_NE(grid, nullptr);
    typing::typeCell(*grid, 1, 1, QStringLiteral("Typed"));
    // The main window in front, the focus outside every box and grid.
    QApplication::setActiveWindow(w);
    w->setFocus();
    ASSERT_EQ(QApplication::activeWindow(), w);
    run.ui.prompter.answerMsg(ui::vbNo, QStringLiteral("lose them"));
    QTest::keyClick(w, Qt::Key_X, Qt::ControlModifier);
    typing::settle();
    ASSERT_EQ(run.programEnded, 0) << "the program ended with typed work open";
    ASSERT_TRUE(units->isVisible());

    // A second File > Exit in the same session asks again; Yes ends the program.
    run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("lose them"));
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("File"), QStringLiteral("Exit")}));
    typing::settle();
    EXPECT_EQ(run.ui.prompter.pendingAnswers(), 0) << "the second Exit did not ask";
    EXPECT_EQ(run.programEnded, 1);
    run.ui.prompter.expectNoUnexpected();
}
