// The interpolator typed through: the upper age limit asked by its button, seventeen five-year figures typed down
// the source grid with Enter (one mistyped and mended with Backspace, one F2 edit abandoned with Esc), output ages
// typed with Enter (one above the upper limit refused as it is typed, a row removed with Delete), Build with the
// last group closed and, after a double-click marks it open, Build again; the interval sums are checked.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "demography/frmInterpolate.h"
#include "platform/grid/FlexGrid.h"
#include "platform/value/Runtime.h"
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace vorn;

namespace {

// The output ages typed one after the other, each closed with Enter, from the first output row.
void typeAges(grid::FlexGrid &out, const QStringList &ages)
{
    typing::clickCell(out, 1, 0);
    for (const QString &a : ages) {
        typing::typeText(a);
        typing::press(Qt::Key_Return);
    }
}

// The program started and Tools > Interpolator chosen; null when either fails.
frmInterpolate *openInterpolator(shelltest::ShellRun &run)
{
    FRMMAINMENU *w = run.start();
    if (!w || !typing::trigger(*w, {QStringLiteral("Tools"), QStringLiteral("Interpolator")}))
        return nullptr;
    return typing::openWindow<frmInterpolate>(QStringLiteral("frmInterpolate"));
}

} // namespace

TYPED_WINDOW_TEST(InterpolatorTyping, TypesFiguresAndAgesRefusesWhatItWouldDropAndBuilds, "Interpolator")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    frmInterpolate *ip = openInterpolator(run);
    ASSERT_NE(ip, nullptr);

    run.ui.prompter.answerInput(QStringLiteral("80"), QStringLiteral("Enter the Upper Age limit"));
    typing::click(typing::buttonNamed(ip, QStringLiteral("Enter upper Age Limit")));
    grid::FlexGridModel &s = ip->flexSource();
    ASSERT_EQ(s.rows(), 18);
    ASSERT_EQ(s.textMatrix(17, 0), "80");
    run.ui.prompter.reset();

    // Seventeen figures, 12000 falling by 600; the second typed with a stray digit taken back by Backspace.
    QStringList figures;
    for (int g = 0; g <= 16; ++g)
        figures << QString::number(12000 - 600 * g);
    typing::clickCell(ip->sourceGrid(), 1, 1);
    for (int g = 0; g <= 16; ++g) {
        typing::typeText(figures[g] + (g == 1 ? QStringLiteral("9") : QString()));
        if (g == 1)
            typing::press(Qt::Key_Backspace);
        typing::press(Qt::Key_Return);
    }
    for (int g = 0; g <= 16; ++g)
        EXPECT_EQ(s.textMatrix(g + 1, 1), figures[g]) << "row " << g + 1;
    EXPECT_EQ(s.rows(), 18) << "Enter in the last group adds no row";

    // An F2 edit abandoned with Esc leaves the figure as it was.
    typing::clickCell(ip->sourceGrid(), 3, 1);
    typing::press(Qt::Key_F2);
    typing::typeText(QStringLiteral("5"));
    typing::press(Qt::Key_Escape);
    EXPECT_EQ(s.textMatrix(3, 1), figures[2]);

    // Output ages typed with Enter; 85 lies above the upper limit and goes as it is typed; Tab leaves the grid.
    grid::FlexGrid &outGrid = ip->outputGrid();
    grid::FlexGridModel &o = ip->FlexOPAgGrps();
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Your Output Age group should be within your upper age limit"));
    typeAges(outGrid, {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("30"),
                       QStringLiteral("45"), QStringLiteral("60"), QStringLiteral("85")});
    EXPECT_EQ(run.ui.prompter.texts().size(), 1);
    QStringList typedAges;
    for (int r = 1; r < o.rows(); ++r)
        typedAges << o.textMatrix(r, 0);
    EXPECT_FALSE(typedAges.contains(QStringLiteral("85"))) << typedAges.join(',').toStdString();
    // The age 30 goes with Delete.
    for (int r = 1; r < o.rows(); ++r)
        if (o.textMatrix(r, 0) == QLatin1String("30")) {
            typing::clickCell(outGrid, r, 0);
            typing::press(Qt::Key_Delete);
        }
    typing::clickCell(outGrid, o.rows() - 1, 0);
    typing::press(Qt::Key_Tab);
    typing::settle();
    EXPECT_EQ(o.textMatrix(o.rows() - 1, 0), "60") << "leaving the grid drops the empty row Enter left";
    run.ui.prompter.reset();

    // Build with the last group closed: the figure of 80 reaches no interval, and the user is told which row.
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The figure of the last source age group 80 (row 17)"));
    typing::click(typing::buttonNamed(ip, QStringLiteral("Build Single Year")));
    ASSERT_EQ(run.ui.prompter.texts().size(), 1) << run.ui.prompter.texts().join(" | ").toStdString();
    grid::FlexGridModel &d = ip->FlexDest();
    auto sumOf = [&](int from, int to) {
        double t = 0;
        for (int g = from / 5; g <= to / 5; ++g)
            t += figures[g].toDouble();
        return t;
    };
    ASSERT_EQ(d.rows(), 6);
    EXPECT_EQ(d.textMatrix(5, 0), "60");
    EXPECT_NEAR(vb::Val(d.textMatrix(5, 1)), sumOf(60, 75), 0.2);
    run.ui.prompter.reset();

    // A double-click marks the last group open (80-w); it empties the output ages, typed again; Build counts 80.
    typing::doubleClickCell(ip->sourceGrid(), 5, 1);
    EXPECT_EQ(s.textMatrix(17, 0), "80-w");
    typeAges(outGrid, {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("45"),
                       QStringLiteral("60")});
    typing::click(typing::buttonNamed(ip, QStringLiteral("Build Single Year")));
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    ASSERT_EQ(d.rows(), 6);
    const int ends[] = {4, 14, 44, 59, 80};
    const int starts[] = {0, 5, 15, 45, 60};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(vb::Val(d.textMatrix(i + 1, 1)), sumOf(starts[i], ends[i]), 0.005 * (ends[i] - starts[i] + 1))
            << starts[i];
}

// The source grid's headers come back whenever the grid or the Population option gets the focus, and " Clear All"
// names the output grid's column as it empties the grids.
TYPED_WINDOW_TEST(InterpolatorTyping, HeadersAreWrittenOnFocusAndClearAllNamesTheOutputAges, "Interpolator")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    frmInterpolate *ip = openInterpolator(run);
    ASSERT_NE(ip, nullptr);
    grid::FlexGridModel &s = ip->flexSource();

    // A pasted block can overwrite the header cells; the grid's focus writes column 0's header again.
    typing::clickCell(ip->outputGrid(), 1, 0);
    s.setTextMatrix(0, 0, QStringLiteral("pasted"));
    s.setTextMatrix(0, 1, QStringLiteral("pasted"));
    typing::clickCell(ip->sourceGrid(), 1, 1);
    EXPECT_EQ(s.textMatrix(0, 0), "Age Groups");
    EXPECT_EQ(s.textMatrix(0, 1), "pasted");
    // Population is already chosen: only its focus writes its header again.
    ASSERT_TRUE(ip->Option1()->isChecked());
    typing::click(ip->Option1());
    EXPECT_EQ(s.textMatrix(0, 1), "Population");

    typing::click(typing::buttonNamed(ip, QStringLiteral(" Clear All")));
    EXPECT_EQ(ip->FlexOPAgGrps().textMatrix(0, 0), "Output Age Groups");
    EXPECT_EQ(s.textMatrix(0, 0), "Age Groups");
    EXPECT_EQ(s.rows(), 2);
}
