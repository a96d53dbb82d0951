// The demonstration study's program folder and the user's steps on it.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TestDirs.h"
#include "TypingDriver.h"
#include "platform/db/Database.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/UiServices.h"
#include "results/frmCompDALY.h"
#include "results/frmLoadStatus.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace demotest {

namespace {

// Takes the caption by value, so stripping it leaves the action's own text as it was. Both lookups
// below compare or return captions in this form: "&Compute" reads as "Compute".
QString plain(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// The match is exact, including case and inner spaces, and the first action that fits wins.
QAction *findIn(const QList<QAction *> &actions, const QString &caption)
{
    for (QAction *a : actions)
        if (plain(a->text()) == caption)
            return a;
    return nullptr;
}

} // namespace

// path is read from dir, so dir has to be declared first in the struct. The QTemporaryDir is owned
// here, and the folder goes when the DemoFolder does.
DemoFolder::DemoFolder() : dir(vorntest::makeTempDir()), path(dir->path())
{
    QByteArray stp = vorntest::readFileBytes(vorntest::shippedSetupFile());
    QDir(path).mkpath(QStringLiteral("tmp"));
    // A plain byte replacement: the line txtTempArea=/tmp becomes txtTempArea=<path>/tmp, which is
    // the folder made just above. A setup file without that text is written out unchanged.
    stp.replace("txtTempArea=/tmp", "txtTempArea=" + QDir(path).filePath(QStringLiteral("tmp")).toUtf8());
    EXPECT_TRUE(vorntest::writeTextFile(QDir(path).filePath(QStringLiteral("Vorn.stp")), stp));
    EXPECT_TRUE(QFile::copy(QDir(vorntest::sharedDataDir()).filePath(QStringLiteral("Gph.stp")),
                            QDir(path).filePath(QStringLiteral("Gph.stp"))));
    const QString demo = QStringLiteral(VORN_DEMO_STUDY);
    EXPECT_TRUE(QFile::copy(demo, database())) << "the build makes " << demo.toStdString();
    // QFile::copy carries the source's permissions over, so a read-only demo would give a
    // read-only copy and the deletes below would fail.
    QFile::setPermissions(database(), QFile::ReadOwner | QFile::WriteOwner);
    // The program folder's demo keeps what its user stored; the copy starts without stored results, so a run
    // stores its own (stored rows are never replaced).
    vorn::db::Database db;
    db.open(database());
    for (const char *table : {"RsltYLD", "RsltYLL", "RsltDALY"})
        db.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // Closed before the constructor ends, so the program later opens the file with no other
    // connection from here.
    db.close();
}

QString DemoFolder::database() const
{
    return QDir(path).filePath(QStringLiteral("demo.mdb"));
}

// Goes down one menu level per caption. For {"Compute", "DALYs - Quick"} it finds Compute on the
// bar, takes that menu's actions as the next level and finds the leaf there. An empty list of
// captions gives null.
QAction *menuPath(const vorn::FRMMAINMENU &w, const QStringList &captions)
{
    QList<QAction *> level = w.menuBar()->actions();
    QAction *a = nullptr;
    for (const QString &caption : captions) {
        a = findIn(level, caption);
        if (!a)
            return nullptr;
        // An action without a submenu leaves an empty level, so a further caption finds nothing
        // and the result is null.
        level = a->menu() ? a->menu()->actions() : QList<QAction *>();
    }
    return a;
}

// Climbs from the leaf to the bar, putting each caption in front of those found so far. It ends at
// an action on the menu bar, or where no menu holds the action; an item that yields no action
// gives an empty path.
QStringList captionPath(const vorn::FRMMAINMENU &w, const QString &item)
{
    QStringList path;
    const QList<QAction *> bar = w.menuBar()->actions();
    for (QAction *a = w.item(item); a;) {
        path.prepend(plain(a->text()));
        if (bar.contains(a))
            break;
        QAction *parent = nullptr;
        // A submenu's entry in its parent is its menuAction, so the menu listing the current
        // action gives the next step up. The second test keeps an action from becoming its own
        // parent, which would loop forever.
        for (QMenu *m : w.findChildren<QMenu *>())
            if (m->actions().contains(a) && m->menuAction() != a)
                parent = m->menuAction();
        a = parent;
    }
    return path;
}

QString computeDalysThroughTheWindow(vorn::FRMMAINMENU &w, int dapRow)
{
    // The vector is spelled out to pick the list overload rather than call this one again.
    const QStringList ids = computeDalysThroughTheWindow(w, std::vector<int>{dapRow});
    return ids.isEmpty() ? QString() : ids.first();
}

QStringList computeDalysThroughTheWindow(vorn::FRMMAINMENU &w, const std::vector<int> &dapRows)
{
    // Several sets are computed together in the sensitivity mode.
    QAction *quick = menuPath(w, {QStringLiteral("Compute"), dapRows.size() > 1
                                                                 ? QStringLiteral("DALYs -  Sensitivity Analysis")
                                                                 : QStringLiteral("DALYs - Quick")});
    EXPECT_NE(quick, nullptr);
    if (!quick)
        return {};
    quick->trigger();
    // The window is looked up once the trigger has returned, so it must still be loaded then.
    auto *win = qobject_cast<vorn::frmCompDALY *>(
        vorn::ui::forms().loaded(QString::fromLatin1(vorn::frmCompDALY::kFormName)));
    EXPECT_NE(win, nullptr);
    if (!win)
        return {};
    auto *grid = win->findChild<vorn::grid::FlexGrid *>();
    EXPECT_NE(grid, nullptr);
    if (!grid)
        return {};
    vorn::grid::FlexGridModel &g = grid->model();
    int select = -1;
    // The column is found by its heading in row 0, so the steps don't depend on its position.
    for (int c = 0; c < g.cols(); ++c)
        if (g.textMatrix(0, c) == QLatin1String("Select"))
            select = c;
    EXPECT_GE(select, 0) << "the DAP grid's Select column";
    if (select < 0)
        return {};
    QStringList ids;
    for (int dapRow : dapRows) {
        ids << g.textMatrix(dapRow, 0);
        // A double-click as the mouse gives it: the first press moves to the cell, the second is the double-click.
        const QPoint cell = grid->cellRect(dapRow, select).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        EXPECT_EQ(g.textMatrix(dapRow, select), QStringLiteral("True"));
    }
    EXPECT_EQ(win->ID_COMPUTE()->text(), QStringLiteral("Compute DALYs"));
    QTest::mouseClick(win->ID_COMPUTE(), Qt::LeftButton);
    return ids;
}

vorn::FRMMAINMENU *startWithDalys(shelltest::ShellRun &run)
{
    vorn::FRMMAINMENU *w = run.start();
    EXPECT_NE(w, nullptr);
    if (!w)
        return nullptr;
    // Queued before computing, because the message comes up while the button click is still being
    // handled.
    run.ui.prompter.answerMsg(vorn::ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
    const bool computed = !computeDalysThroughTheWindow(*w).isEmpty();
    EXPECT_TRUE(computed) << "DALYs computed through the window";
    run.ui.prompter.reset();
    return computed ? w : nullptr;
}

vorn::frmLoadStatus *markDapSetToLoad(shelltest::ShellRun &run, vorn::FRMMAINMENU &w, const QString &dapId)
{
    using vorn::frmLoadStatus;
    // Queued before the menu item is triggered, since the question can come up before that call
    // returns.
    run.ui.prompter.answerMsg(vorn::ui::vbYes, QStringLiteral("Data Already exists for the Following Specifications."));
    if (!typing::trigger(w, {QStringLiteral("Compute"), QStringLiteral("Load Stored Results")})) {
        ADD_FAILURE() << "Compute > Load Stored Results is not there or not enabled";
        return nullptr;
    }
    auto *status = qobject_cast<frmLoadStatus *>(run.ui.forms.loaded(QString::fromLatin1(frmLoadStatus::kFormName)));
    // Without a window the grid is null too, so the test below stops before it uses status.
    auto *grid = status ? status->findChild<vorn::grid::FlexGrid *>() : nullptr;
    if (!grid || !status->choiceFaceShown()) {
        ADD_FAILURE() << "the DAP choice of Load Stored Results is not shown";
        return nullptr;
    }
    int row = -1;
    // Row 0 holds the headings, so the search for the Id in column 0 starts at 1; row stays -1
    // when no set matches.
    for (int r = 1; r < status->dapGrid().rows(); ++r)
        if (status->dapGrid().textMatrix(r, 0) == dapId)
            row = r;
    if (row < 0) {
        ADD_FAILURE() << "no row for DAP set " << dapId.toStdString();
        return nullptr;
    }
    typing::clickCell(*grid, row, 5);
    // The mark is read back from the grid's model, so a click that missed the cell ends here
    // instead of loading nothing later.
    if (status->dapGrid().textMatrix(row, 5) != QStringLiteral("True")) {
        ADD_FAILURE() << "the click did not mark DAP set " << dapId.toStdString();
        return nullptr;
    }
    return status;
}

} // namespace demotest
