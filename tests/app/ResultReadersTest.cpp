// The windows that read the results, opened from their menu items on the demonstration study as a user opens them:
// each reads the result arrays without turning them out of their compact typed form, the sequela tables inside them
// too, so that looking at the results costs no memory that computing them saved.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "reports/Frm6DResults.h"
#include "results/frmShowRslt.h"
#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

using namespace vorn;
using namespace demotest;

namespace {

// The arrays of a result that are not typed any more ("" when all are): the three arrays and every sequela table
// they hold, read by value so that looking does not change them.
QString untyped(const ResultArrays &r)
{
    QStringList out;
    const std::pair<const char *, const vb::VArray *> arrays[] = {
        {"ArrYld", &r.ArrYld}, {"ArrYll", &r.ArrYll}, {"ArrDaly", &r.ArrDaly}};
    for (const auto &[name, a] : arrays) {
        if (!a->isTyped()) {
            out << QString::fromLatin1(name);
            continue;
        }
        int tables = 0, loose = 0;
        for (size_t i = 0; i < a->size(); ++i) {
            const vb::Variant cell = a->cellAt(i);
            if (cell.isArray() && ++tables && !cell.array().isTyped())
                ++loose;
        }
        if (loose)
            out << QStringLiteral("%1 of the %2 sequela tables of %3")
                       .arg(loose)
                       .arg(tables)
                       .arg(QString::fromLatin1(name));
    }
    return out.join(QStringLiteral(", "));
}

int sequelaTables(const vb::VArray &a)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a.cellAt(i).isArray();
    return n;
}

} // namespace

// One menu leaf that reads the results, reached through the captions the menus show; the form it opens, and the
// one box it ends with when it ends with one.
struct Leaf {
    const char *family;
    const char *item;
    const char *form;
    const char *box;
};

// Each leaf on results just computed, in a program of its own: a reader that unpacks the arrays is found by name,
// not hidden behind one that ran before it.
TEST(ResultReaders, EveryResultWindowReadsTheResultsWithoutUnpackingThem)
{
    const Leaf leaves[] = {
        {"grid", "mnu_idalyYldAgSxCu", frmShowRslt::kFormName, nullptr},
        {"grid", "mnu_IdYllAgSxCa", frmShowRslt::kFormName, nullptr},
        {"grid", "mnu_iDalyAgSxCa", frmShowRslt::kFormName, nullptr},
        {"grid", "mnu_BpPYldAgSxCa", frmShowRslt::kFormName, nullptr},
        {"grid", "mnu_BpPDalyAgSxCa", frmShowRslt::kFormName, nullptr},
        {"grid", "mnu_Pg2YldAgSxCa", frmShowRslt::kFormName, nullptr},
        {"grid", "mnu_Pg2yllAgSxCa", frmShowRslt::kFormName, nullptr},
        {"grid", "mnu_Pg2DalyAgSxCa", frmShowRslt::kFormName, nullptr},
        {"grid", "mnu_pg2PDalyAgSxCa", frmShowRslt::kFormName, nullptr},
        {"reports", "mnu_bpuIDalyPdYldspcauses", "frmDetailsForBpu", nullptr},
        {"reports", "mnu_bpuPDYllSpcauses", "frmDetailsForBpu", nullptr},
        {"reports", "mnu_bpuiDalyPdDalyspcauses", "frmDetailsForBpu", nullptr},
        {"reports", "mnu_nLdCauses", "frmDetailsForBpu", nullptr},
        {"reports", "mnu_BpPPdAgSx", "frmDetailsForBpu", nullptr},
        {"reports", "mnu_pag2DalySpCa", "frmDetails", nullptr},
        {"reports", "mnu_Pg1YldSpCa", "frmDetails", nullptr},
        {"reports", "mnu_pg1DalySpCa", "frmDetails", nullptr},
        {"reports", "mnu_pg1YldAgSxCa", "Frm6DResults", nullptr},
        {"reports", "mnu_Pg1PDalyAgSxCa", "Frm6DResults", nullptr},
        {"charts and levels", "mnu_bpuGraphs", "frmnew", nullptr},
        {"charts and levels", "mnu_pag1Graphs", "frmnew", nullptr},
        {"DALE", "mnu_CmpDale", nullptr, "DALE Computation is done successfully"},
    };
    for (const Leaf &leaf : leaves) {
        SCOPED_TRACE(std::string(leaf.family) + ": " + leaf.item);
        DemoFolder demo;
        shelltest::ShellRun run(demo.path);
        FRMMAINMENU *w = startWithDalys(run);
        ASSERT_NE(w, nullptr);
        const ResultArrays &r = run.state.results;
        ASSERT_EQ(untyped(r).toStdString(), "");
        ASSERT_GT(sequelaTables(r.ArrYld), 0) << "the demo's causes have sequelae";

        const QStringList path = captionPath(*w, QString::fromLatin1(leaf.item));
        QAction *a = menuPath(*w, path);
        ASSERT_NE(a, nullptr) << path.join(" > ").toStdString();
        run.ui.prompter.reset();
        if (leaf.box)
            run.ui.prompter.answerMsg(ui::vbOK, QString::fromLatin1(leaf.box));
        a->trigger();
        EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        if (leaf.form) {
            EXPECT_TRUE(run.ui.forms.isVisible(QString::fromLatin1(leaf.form)));
        }
        EXPECT_EQ(untyped(r).toStdString(), "") << path.join(" > ").toStdString();
    }
}

// The sequela rows of the result grid and of the aggregates' detail table: a double-click on the code of a cause with
// sequelae reads its sequela table.
TEST(ResultReaders, SequelaRowsReadTheSequelaTablesWithoutUnpackingThem)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    const ResultArrays &r = run.state.results;
    run.ui.prompter.reset();
    const std::pair<const char *, const char *> leaves[] = {{"mnu_idalyYldAgSxCu", frmShowRslt::kFormName},
                                                            {"mnu_Pg2YldAgSxCa", frmShowRslt::kFormName},
                                                            {"mnu_pg1YldAgSxCa", Frm6DResults::kFormName}};
    for (const auto &[item, form] : leaves) {
        SCOPED_TRACE(item);
        menuPath(*w, captionPath(*w, QString::fromLatin1(item)))->trigger();
        QWidget *window = run.ui.forms.loaded(QString::fromLatin1(form));
        ASSERT_NE(window, nullptr);
        auto *view = window->findChild<grid::FlexGrid *>();
        ASSERT_NE(view, nullptr);
        const grid::FlexGridModel &g = view->model();
        int ihd = -1;
        for (int row = 1; row < g.rows(); ++row)
            if (g.textMatrix(row, 0) == "B0101")
                ihd = row;
        ASSERT_GT(ihd, 0);
        const QPoint code = view->cellRect(ihd, 0).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, code);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, code);
        ASSERT_TRUE(g.textMatrix(ihd + 1, 1).startsWith("B0101S1(")) << g.textMatrix(ihd + 1, 1).toStdString();
        EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        EXPECT_EQ(untyped(r).toStdString(), "");
    }
}
