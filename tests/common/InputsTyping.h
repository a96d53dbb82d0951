// What the typed tests of the inputs window share (the typing walk's and the sheets'): the program on the demo
// study, Study > Inputs opened through its menu item with the steps run while the window is up, a BPU chosen and a
// tab clicked with the mouse.
#pragma once
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingDriver.h"
#include "app/ShellForms.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "workbench/DwtPage.h"
#include "workbench/NewFrmInputs.h"
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace inputstyping {

// Esc with no edit open closes the window.
inline bool escapeCloses(vorn::NewFrmInputs &in)
{
    return typing::escapeCloses(&in);
}

struct InputsProgram {
    InputsProgram() = default;
    // beforeStart changes the demo study's file before the program opens it.
    explicit InputsProgram(const std::function<void(const QString &database)> &beforeStart)
        : prepared((beforeStart(folder.database()), true))
    {
    }
    // startBoxes queues the answers to the boxes the program shows as it starts.
    InputsProgram(const std::function<void(const QString &database)> &beforeStart,
                  const std::function<void(vorn::ui::ScriptedPrompter &)> &startBoxes)
        : prepared((beforeStart(folder.database()), true)), answered((startBoxes(run.ui.prompter), true))
    {
    }

    demotest::DemoFolder folder;
    bool prepared = false;
    shelltest::ShellRun run{folder.path};
    bool answered = false;
    vorn::FRMMAINMENU *w = run.start();

    vorn::db::Database &db() { return run.state.db.dbMain; }
    vorn::ui::ScriptedPrompter &prompts() { return run.ui.prompter; }

    // Study > Inputs through its menu item; steps run while the window is up, which is closed after them.
    void open(const std::function<void(vorn::NewFrmInputs &)> &steps)
    {
        bool ran = false;
        run.ui.forms.setModalHook(QString::fromLatin1(vorn::formname::NewFrmInputs), [&](QWidget *form) {
            QPointer<vorn::NewFrmInputs> in = qobject_cast<vorn::NewFrmInputs *>(form);
            ASSERT_NE(in, nullptr);
            ran = true;
            typing::settle();
            steps(*in);
            if (in && in->isVisible())
                in->close();
        });
        ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Study"), QStringLiteral("Inputs")}));
        EXPECT_TRUE(ran);
    }

    // The rows of a query, each as its fields' texts, Null as "NULL".
    std::vector<QStringList> rows(const QString &sql)
    {
        std::vector<QStringList> out;
        for (vorn::db::Recordset rs = db().openRecordset(sql); !rs.eof(); rs.moveNext()) {
            QStringList row;
            for (int i = 0; i < rs.fieldCount(); ++i)
                row << (rs.value(i).isNull() ? QStringLiteral("NULL") : rs.value(i).toString());
            out.push_back(row);
        }
        return out;
    }

    void expectNoUnexpectedBoxes() { prompts().expectNoUnexpected(); }
};

inline void clickTab(QTabWidget *tabs, int index)
{
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    typing::settle();
}

// The first BPU of the list chosen by a double-click on its row.
inline void chooseFirstBpu(vorn::NewFrmInputs &in)
{
    typing::doubleClickCell(*in.msflgBPU, 1, 0);
    typing::settle();
}

// The disability-weights tab of the first BPU, opened with the mouse: its page, or null.
inline vorn::DwtPage *showWeights(vorn::NewFrmInputs &in)
{
    chooseFirstBpu(in);
    clickTab(in.SSTabInputs, 4);
    return dynamic_cast<vorn::DwtPage *>(in.dwtPage);
}

} // namespace inputstyping
