// The summary reports as the user opens them from the Results menu after Compute > DALYs - Quick on the
// demonstration study: the window and caption of each level, shares adding up to 100, N leading causes ranked,
// the N preference left alone, stepping through the units and a printout over several pages.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GTestServices.h"
#include "platform/value/Runtime.h"
#include "reports/frmSummaryReport.h"
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace vorn;
using namespace demotest;

namespace {

double shareSum(const grid::FlexGridModel &g)
{
    double sum = 0;
    for (int r = 1; r < g.rows(); ++r)
        sum += vb::Val(g.textMatrix(r, 3));
    return sum;
}

} // namespace

TEST(ReportWindows, TheResultsMenuOpensEachLevelsSummaryReport)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Calculation of DALY is complete."));
    ASSERT_FALSE(computeDalysThroughTheWindow(*w).isEmpty());
    run.ui.prompter.reset();
    const vb::Variant nBefore = run.state.settings.NleadingCauses;

    auto open = [&](const QStringList &path, const char *form) -> frmSummaryReport * {
        QAction *a = menuPath(*w, path);
        EXPECT_NE(a, nullptr) << path.join(" > ").toStdString();
        if (!a)
            return nullptr;
        a->trigger();
        EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        return qobject_cast<frmSummaryReport *>(run.ui.forms.loaded(QString::fromLatin1(form)));
    };

    frmSummaryReport *bpu = open({"Results", "District", "IDALY", "Summary Tables",
                                  "Percentage Distribution of IDALYs among specific causes"},
                                 frmSummaryReport::kUnitForm);
    ASSERT_NE(bpu, nullptr);
    EXPECT_EQ(bpu->windowTitle(), QStringLiteral("Percentage Distribution Of DALY By Specific Cause"));
    EXPECT_EQ(bpu->MSFlexGrid1().textMatrix(0, 3), QStringLiteral("IDALY Percentage"));
    EXPECT_NEAR(shareSum(bpu->MSFlexGrid1()), 100.0, 0.05 * bpu->MSFlexGrid1().rows());
    const QString firstBpu = bpu->lblslcRgn()->text();
    EXPECT_EQ(firstBpu, vb::CStr(run.state.ctx.VctrBPULst.array()(0)));
    bpu->cmdNxt_Click();
    EXPECT_NE(bpu->lblslcRgn()->text(), firstBpu);
    EXPECT_NEAR(shareSum(bpu->MSFlexGrid1()), 100.0, 0.05 * bpu->MSFlexGrid1().rows());
    // A launch on the open window starts again at the first BPU, its figures under its own label.
    open({"Results", "District", "IDALY", "Summary Tables", "N Leading Causes"}, frmSummaryReport::kUnitForm);
    EXPECT_EQ(bpu->lblslcRgn()->text(), firstBpu);
    EXPECT_EQ(bpu->windowTitle(), QStringLiteral("N Leading Causes"));
    const grid::FlexGridModel &g = bpu->MSFlexGrid1();
    for (int r = 2; r < g.rows(); ++r)
        EXPECT_GE(vb::Val(g.textMatrix(r - 1, 3)), vb::Val(g.textMatrix(r, 3))) << "row " << r;
    bpu->txtnldCausDts()->setText(QStringLiteral("999"));
    bpu->applyN();
    EXPECT_EQ(bpu->txtnldCausDts()->text().toInt(), run.state.ctx.MtxCobCd.array().ubound(1) + 1);
    bpu->txtnldCausDts()->setText(QString());
    bpu->storeN();
    EXPECT_EQ(vb::CStr(run.state.settings.NleadingCauses), QStringLiteral("999")) << "an empty box is not stored";
    run.state.settings.NleadingCauses = nBefore;
    open({"Results", "District", "IDALY", "Summary Tables", "N Leading Causes"}, frmSummaryReport::kUnitForm);
    EXPECT_TRUE(vb::cellEquals(run.state.settings.NleadingCauses, nBefore)) << "viewing keeps the preference";

    frmSummaryReport *pag2 = open({"Results", "Region", "PDALY", "Summary Tables",
                                   "Percentage Distribution of PDALYs among specific causes"},
                                  frmSummaryReport::kAggregateForm);
    ASSERT_NE(pag2, nullptr);
    EXPECT_EQ(pag2->windowTitle(), QStringLiteral("Percentage Distribution Of PDALYs By Specific Cause"));
    EXPECT_FALSE(pag2->frameNav()->isVisible());
    EXPECT_NEAR(shareSum(pag2->MSFlexGrid1()), 100.0, 0.05 * pag2->MSFlexGrid1().rows());

    frmSummaryReport *pag1 = open({"Results", "Province", "IDALY", "Summary Tables",
                                   " Percentage Distribution of IDALYs among specific causes"},
                                  frmSummaryReport::kAggregateForm);
    ASSERT_NE(pag1, nullptr);
    EXPECT_TRUE(pag1->frameNav()->isVisible());
    EXPECT_FALSE(pag1->lblslcRgn()->text().isEmpty());
    EXPECT_NEAR(shareSum(pag1->MSFlexGrid1()), 100.0, 0.05 * pag1->MSFlexGrid1().rows());
}

TEST(ReportWindows, ALongReportIsPrintedWithEveryRowAcrossPages)
{
    grid::FlexGridModel g;
    g.setRows(301);
    g.setCols(4);
    for (int r = 0; r < 301; ++r)
        for (int c = 0; c < 4; ++c)
            g.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    ui::GTestServices services;
    ui::RecordingPrinter &printer = services.printer;
    services.prompter.answerMsg(ui::vbOK, QStringLiteral("Printed Succesfully"));
    ASSERT_TRUE(printReportGrid(g, printer));
    ASSERT_EQ(printer.endedDocuments().size(), 1u);
    const auto docs = printer.endedDocuments();
    const auto &doc = docs[0];
    EXPECT_GT(doc.pages.size(), 3u);
    QString all;
    for (const auto &p : doc.pages)
        all += p.text() + QLatin1Char('\n');
    for (int r = 0; r < 301; ++r)
        EXPECT_TRUE(all.contains(QStringLiteral("r%1c3\n").arg(r))) << r;
    EXPECT_EQ(services.prompter.texts().join(QLatin1Char('|')), QStringLiteral("Printed Succesfully"));
}
