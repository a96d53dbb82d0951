// Windows a menu item or a question opens come where the user looks: the error list in front of the main window,
// the outline window showing the outline last chosen.
#include "ShellFixture.h"
#include "app/Initialiser.h"
#include "app/ShellForms.h"
#include "dictionary/frmCOB.h"
#include "platform/ui/FormRegistry.h"
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace vorn;
using namespace shelltest;

TEST(WindowFront, TheErrorListAskedForComesInFrontOfTheMainWindow)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    run.state.errors.record(-6, QStringLiteral("No population rows"), QStringLiteral("test"));
    run.ui.prompter.answerMsg(ui::vbYes, QStringLiteral("do you wish to view it"));
    EXPECT_TRUE(offerErrorList(run.state, QStringLiteral("Initalization of Vorn Data"), QStringLiteral("Init"), {}));
    // The main window shows itself again after the question, as it does when the list comes at its start.
    w->show();
    w->raise();
    w->activateWindow();
    QWidget *list = run.ui.forms.loaded(QString::fromLatin1(formname::frmgridtest));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == list; }, 20000))
        << "the error list is the window in front";
}

TEST(WindowFront, TheOutlineWindowShowsTheOutlineChosenFromTheViewMenu)
{
    ProgramFolder pf;
    pf.writeSetup();
    ProgramFolder::buildStudy(pf.dbPath());
    ShellRun run(pf.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    struct Step {
        const char *item;
        const char *caption;
    };
    for (const Step &s : {Step{"mnu_CauseGrps", " Causes of Burden Outline"},
                          Step{"mnu_popunits_outline", " Population Schema Outline"},
                          Step{"mnu_CauseGrps", " Causes of Burden Outline"}}) {
        w->item(QString::fromLatin1(s.item))->trigger();
        auto *outline = qobject_cast<frmCOB *>(run.ui.forms.loaded(QString::fromLatin1(formname::frmCOB)));
        ASSERT_NE(outline, nullptr);
        EXPECT_TRUE(outline->windowTitle().endsWith(QLatin1String(s.caption)))
            << s.item << ": " << outline->windowTitle().toStdString();
        ASSERT_NE(outline->COB->topLevelItem(0), nullptr);
        EXPECT_EQ(outline->COB->topLevelItem(0)->text(0),
                  QLatin1String(s.item) == QLatin1String("mnu_CauseGrps") ? "Cause of Burden" : "Population Schema")
            << s.item;
    }
}
