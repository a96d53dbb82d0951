// The computation's inputs after a run on the demonstration study: the epidemiological inputs and the deaths by
// cause stay in memory with the results, so they are built typed, the kernel reads them by value, and the View
// menu's windows on them read them without turning them into ordinary cells.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "results/frmShowRslt.h"
#include <QAction>
#include <gtest/gtest.h>

using namespace vorn;
using namespace demotest;

namespace {

// The input arrays that are not typed any more ("" when all are): ArrADWIP with every sequela table it holds, and
// ArrDBC, read by value so that looking does not change them.
QString untypedInputs(const CompInputs &in, int &sequelaTables)
{
    QStringList out;
    sequelaTables = 0;
    const std::pair<const char *, const vb::Variant *> arrays[] = {{"ArrADWIP", &in.ArrADWIP}, {"ArrDBC", &in.ArrDBC}};
    for (const auto &[name, v] : arrays) {
        if (!v->isArray() || !v->array().isTyped()) {
            out << QString::fromLatin1(name);
            continue;
        }
        const vb::VArray &a = v->array();
        int loose = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            const vb::Variant cell = a.cellAt(i);
            if (cell.isArray() && ++sequelaTables && !cell.array().isTyped())
                ++loose;
        }
        if (loose)
            out << QStringLiteral("%1 sequela tables of %2").arg(loose).arg(QString::fromLatin1(name));
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

TEST(InputReaders, TheRunAndTheInputWindowsLeaveTheInputsTyped)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    const CompInputs &in = run.state.inputs;
    int tables = 0;
    ASSERT_EQ(untypedInputs(in, tables).toStdString(), "") << "after the kernel ran on them";
    ASSERT_GT(tables, 0) << "the demo's causes have sequelae";

    // Disability weights (read from ArrADWIP) and deaths by age, sex and cause (ArrDBC, built again).
    for (const char *item : {"mnu_ADW", "mnu_DthASG"}) {
        SCOPED_TRACE(item);
        const QStringList path = captionPath(*w, QString::fromLatin1(item));
        QAction *a = menuPath(*w, path);
        ASSERT_NE(a, nullptr) << path.join(" > ").toStdString();
        run.ui.prompter.reset();
        a->trigger();
        EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        EXPECT_TRUE(run.ui.forms.isVisible(QString::fromLatin1(frmShowRslt::kFormName)));
        EXPECT_EQ(untypedInputs(in, tables).toStdString(), "") << path.join(" > ").toStdString();
    }
}
