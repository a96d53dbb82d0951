// The DALY calculator typed through: YLD and YLL starting ages typed with Enter (a stray digit taken back with
// Backspace, an overwrite undone with Esc, an overwrite that would make the YLL list go down refused, a row removed
// with Delete), Build Age Intervals, Input Data, the YLD and YLL figures typed (the cases through the F2 editor),
// the decimals typed after Tab, a DAP set chosen with a click, Compute; then the DALY of the coarser group equals
// the IYLD and the YLL the window shows for the groups inside it.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "calculators/frmDALYCal.h"
#include "platform/grid/FlexGrid.h"
#include "platform/value/Runtime.h"
#include <QLineEdit>
#include <QPushButton>

using namespace vorn;

namespace {

QStringList ages(const grid::FlexGridModel &g)
{
    QStringList out;
    for (int r = 1; r < g.rows(); ++r)
        if (!g.textMatrix(r, 0).isEmpty())
            out << g.textMatrix(r, 0);
    return out;
}

void typeAges(grid::FlexGrid &g, const QStringList &list)
{
    typing::clickCell(g, 1, 0);
    for (const QString &a : list) {
        typing::typeText(a);
        typing::press(Qt::Key_Return);
    }
}

} // namespace

TYPED_WINDOW_TEST(DalyCalculatorTyping, TypesBothSidesRefusesAListThatGoesDownAndAddsThem, "DALY Calculator")
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(typing::trigger(*w, {QStringLiteral("Tools"), QStringLiteral("DALY Calculator")}));
    auto *f = typing::openWindow<frmDALYCal>(QStringLiteral("frmDALYCal"));
    ASSERT_NE(f, nullptr);

    typeAges(*f->AgeDefYldCal, {QStringLiteral("0"), QStringLiteral("15"), QStringLiteral("60")});
    grid::FlexGrid &yllAges = *f->AgeDefYllCal;
    typing::clickCell(yllAges, 1, 0);
    for (const char *a : {"0", "5", "16", "45", "60", "70"}) {
        typing::typeText(QString::fromLatin1(a));
        if (QLatin1String(a) == QLatin1String("16")) {
            typing::press(Qt::Key_Backspace);
            typing::typeText(QStringLiteral("5"));
        }
        typing::press(Qt::Key_Return);
    }
    const grid::FlexGridModel &ya = yllAges.model();
    EXPECT_EQ(ages(ya), (QStringList{"0", "5", "15", "45", "60", "70"}));
    // 9 over 5 undone with Esc; 50 over 15 would put it above 45: Enter refuses it and stays on the cell, Esc
    // gives 15 back; 70 goes with Delete.
    typing::clickCell(yllAges, 2, 0);
    typing::typeText(QStringLiteral("9"));
    typing::press(Qt::Key_Escape);
    EXPECT_EQ(ya.textMatrix(2, 0), "5");
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("less than the one below it (45)"));
    typing::clickCell(yllAges, 3, 0);
    typing::typeText(QStringLiteral("50"));
    typing::press(Qt::Key_Return);
    EXPECT_EQ(ya.row(), 3);
    EXPECT_EQ(run.ui.prompter.texts().size(), 1);
    typing::press(Qt::Key_Escape);
    EXPECT_EQ(ya.textMatrix(3, 0), "15");
    run.ui.prompter.reset();
    typing::clickCell(yllAges, 6, 0);
    typing::press(Qt::Key_Delete);
    EXPECT_EQ(ages(ya), (QStringList{"0", "5", "15", "45", "60"}));

    typing::click(f->ID_BUILD);
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    grid::FlexGridModel &out = f->flexDALYData->model();
    ASSERT_EQ(out.cols(), 7) << "the DALY rows follow the coarser YLD groups";
    EXPECT_EQ(out.textMatrix(0, 1), "F0-14");
    typing::click(f->CmdInputData);

    grid::FlexGrid &yldSheet = *f->flexData;
    grid::FlexGrid &yllSheet = *f->flexYLLData;
    const int f014 = typing::columnOf(yldSheet.model(), QStringLiteral("F0-14"));
    ASSERT_GT(f014, 0);
    typing::typeCell(yldSheet, 1, f014, QStringLiteral("3.5"));
    typing::typeCell(yldSheet, 2, f014, QStringLiteral("2"));
    typing::typeCell(yldSheet, 3, f014, QStringLiteral("0.2"));
    typing::clickCell(yldSheet, 4, f014);
    typing::press(Qt::Key_F2);
    typing::typeText(QStringLiteral("150"));
    typing::press(Qt::Key_Return);
    typing::settle();
    EXPECT_EQ(yldSheet.model().textMatrix(4, f014), "150");
    const int f04 = typing::columnOf(yllSheet.model(), QStringLiteral("F0-4"));
    const int f514 = typing::columnOf(yllSheet.model(), QStringLiteral("F05-14"));
    ASSERT_GT(f04, 0);
    ASSERT_GT(f514, 0);
    typing::typeCell(yllSheet, 1, f04, QStringLiteral("1.5"));
    typing::typeCell(yllSheet, 2, f04, QStringLiteral("4"));
    typing::typeCell(yllSheet, 1, f514, QStringLiteral("9"));
    typing::typeCell(yllSheet, 2, f514, QStringLiteral("2"));

    typing::clickCell(*f->flexBuiltInDAP, 2, 5);
    EXPECT_EQ(f->flexBuiltInDAP->model().textMatrix(2, 5), "True");
    typing::click(f->ID_DecPlcs);
    f->ID_DecPlcs->selectAll();
    typing::typeText(QStringLiteral("6"));
    typing::press(Qt::Key_Tab);
    typing::click(f->ID_COMPUTE);
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();

    // The first result rows: IYLD under the YLD inputs, YLL under the YLL inputs, DALY in its own grid.
    const grid::FlexGridModel &yld = yldSheet.model(), &yll = yllSheet.model();
    ASSERT_GE(out.rows(), 2);
    ASSERT_GE(yld.rows(), 6);
    ASSERT_GE(yll.rows(), 4);
    const double iyld = vb::Val(yld.textMatrix(5, f014));
    const double y04 = vb::Val(yll.textMatrix(3, f04)), y514 = vb::Val(yll.textMatrix(3, f514));
    EXPECT_GT(iyld, 0);
    EXPECT_GT(y04, 0);
    EXPECT_GT(y514, 0);
    EXPECT_NEAR(vb::Val(out.textMatrix(1, typing::columnOf(out, QStringLiteral("F0-14")))), iyld + y04 + y514, 1e-5);
}
