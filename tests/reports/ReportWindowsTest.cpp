// The summary reports as the user opens them from the Results menu after Compute > DALYs - Quick on the
// demonstration study: the window and caption of each level, shares adding up to 100, N leading causes ranked,
// the N preference left alone, stepping through the units and a printout over several pages.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "platform/ui/FormRegistry.h"
#include "GTestServices.h"
#include "platform/value/Runtime.h"
#include "reports/DetailTable.h"
#include "reports/Frm6DResults.h"
#include "reports/frmSummaryReport.h"
#include "results/ResultLookups.h"
#include "util/DelimitedText.h"
#include "util/ImportToArr.h"
#include "platform/db/Database.h"
#include "platform/ui/Printer.h"
#include <QComboBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <map>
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
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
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

namespace {

// A double-click with the mouse on a cell of the first column.
void dblClickCode(grid::FlexGridModel &g, int r)
{
    const double y = g.rowPos(r) + 10;
    g.userMouseDown(grid::flex::LeftButton, 0, 10, y);
    g.userMouseUp(grid::flex::LeftButton, 0, 10, y);
    g.userDblClick(grid::flex::LeftButton, 0, 10, y);
}

} // namespace

TEST(ReportWindows, EachProvinceDetailLeafShowsEveryAggregateAsTheSumOfItsDistricts)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    const vb::Variant nBefore = run.state.settings.NleadingCauses;

    // Each aggregate's districts, read from the study as the user set them up.
    std::map<QString, QStringList> members;
    db::Recordset rs = run.state.db.dbMain.openRecordset(
        "SELECT PAG1Id, BPUID FROM \"_DctBPU\" WHERE UPPER(bdsid) = UPPER(?) AND PAG1Id IS NOT NULL ORDER BY BPUID",
        {vb::Variant(run.state.ctx.sBDSId)});
    for (; !rs.eof(); rs.moveNext())
        members[vb::CStr(rs.value(0))] << vb::CStr(rs.value(1));
    ASSERT_EQ(members.size(), 2u) << "the demonstration study has two provinces";

    const ResultArrays &r = run.state.results;
    struct Leaf {
        QStringList path;
        const char *caption;
        const vb::VArray *arr;
        const vb::VArray *labels;
        int measure;
        bool sequelae;
    };
    const Leaf leaves[] = {
        {{"Results", "Province", "IDALY", "Detail Tables", " YLLs by Age, Sex and Cause"},
         "YLLs By Age, Sex and Cause",
         &r.ArrYll,
         &r.VctrYllLbls,
         2,
         false},
        {{"Results", "Province", "IDALY", "Detail Tables", " IYLDs by Age, Sex and Cause"},
         "IYLDs By Age, Sex and Cause",
         &r.ArrYld,
         &r.VctrYldLbls,
         2,
         true},
        {{"Results", "Province", "IDALY", "Detail Tables", " IDALYs by Age, Sex and Causes"},
         "IDALYs By Age, Sex and Cause",
         &r.ArrDaly,
         &r.VctrDalyLbls,
         2,
         false},
        {{"Results", "Province", "PDALY", "Detail Tables", " YLLs by Age, Sex and Cause"},
         "YLLs By Age, Sex and Cause",
         &r.ArrYll,
         &r.VctrYllLbls,
         2,
         false},
        {{"Results", "Province", "PDALY", "Detail Tables", " PYLDs by Age, Sex and Cause"},
         "PYLDs By Age, Sex and Cause",
         &r.ArrYld,
         &r.VctrYldLbls,
         3,
         true},
        {{"Results", "Province", "PDALY", "Detail Tables", " PDALYs by Age, Sex and Cause"},
         "PDALYs By Age, Sex and Cause",
         &r.ArrDaly,
         &r.VctrDalyLbls,
         3,
         false},
    };
    const int places = decimalPlaces(run.state.settings.RsltDecPlcs);
    for (const Leaf &leaf : leaves) {
        SCOPED_TRACE(leaf.path.join(" > ").toStdString());
        QAction *a = menuPath(*w, leaf.path);
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        auto *d = qobject_cast<Frm6DResults *>(run.ui.forms.loaded("Frm6DResults"));
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowTitle(), QString(leaf.caption));
        EXPECT_EQ(run.state.menu.SqlaDblClk, leaf.sequelae);
        EXPECT_EQ(d->cmvorn()->currentIndex(), 0);
        EXPECT_EQ(d->cmvorn()->count(), run.state.ctx.MtxDAP.array().ubound(1) + 1);

        const vb::VArray &labels = *leaf.labels;
        const vb::VArray &units = labels(1).array();
        const vb::VArray &groups = labels(4).array();
        const int year = reports::yearPosition(labels, vb::Variant(run.state.ctx.iBDSYear));
        ASSERT_GE(year, 0);
        EXPECT_EQ(d->cmbYear()->currentText(), QString::number(run.state.ctx.iBDSYear));
        QStringList seen;
        for (size_t u = 0; u < members.size(); ++u) {
            if (u > 0)
                d->cmdNext_Click();
            const QString pag1 = d->lblBpuDscrptr()->text();
            ASSERT_TRUE(members.count(pag1)) << pag1.toStdString();
            seen << pag1;
            std::vector<int> pos;
            for (const QString &b : members[pag1]) {
                int at = -1;
                for (int i = 0; i <= units.ubound(1); ++i)
                    if (vb::CStr(units(i)) == b)
                        at = i;
                ASSERT_GE(at, 0) << b.toStdString();
                pos.push_back(at);
            }
            const grid::FlexGridModel &g = d->msflgADW();
            EXPECT_EQ(g.textMatrix(0, 0), "CobCD");
            EXPECT_EQ(g.textMatrix(0, 1), "Description");
            EXPECT_EQ(g.rows() - 1, labels(3).array().ubound(1) + 1);
            EXPECT_EQ(g.cols() - 2, groups.ubound(1) + 1);
            for (int row = 1; row < g.rows(); ++row) {
                const int c = getCobIndex(vb::Variant(g.textMatrix(row, 0)), labels, 3);
                ASSERT_EQ(c, row - 1);
                for (int col = 2; col < g.cols(); ++col) {
                    EXPECT_EQ(g.textMatrix(0, col), vb::CStr(groups(col - 2)));
                    double sum = 0;
                    bool any = false;
                    for (int b : pos) {
                        const vb::Variant &v = leaf.arr->at({year, b, 0, c, col - 2, leaf.measure});
                        if (!v.isNull() && !v.isEmpty()) {
                            sum += v.toDouble();
                            any = true;
                        }
                    }
                    const QString expect = any ? vb::CStr(vb::Variant(vb::Round(sum, places))) : QString();
                    EXPECT_EQ(g.textMatrix(row, col), expect) << pag1.toStdString() << " row " << row << " col " << col;
                }
            }
        }
        EXPECT_EQ(seen.size(), 2);
        EXPECT_FALSE(d->cmdNext()->isEnabled()) << "the last aggregate";
        d->cmdFirst_Click();
        EXPECT_EQ(d->lblBpuDscrptr()->text(), seen.first());

        if (leaf.measure == 3 && !leaf.sequelae) {
            // Save As from the window: each kind holds the table shown, codes included, and reads back equal.
            const grid::FlexGridModel &g = d->msflgADW();
            QStringList shown;
            for (int row = 1; row < g.rows(); ++row) {
                QStringList cells;
                for (int col = 0; col < g.cols(); ++col)
                    cells << g.textMatrix(row, col);
                shown << cells.join(',');
            }
            QTemporaryDir out;
            for (const char *file : {"p.wk1", "p.xls", "p.mdb", "p.dbf", "p.txt"}) {
                const QString path = out.filePath(file);
                run.ui.prompter.answerFile(path).answerMsg(ui::vbOK, "Data exported successfully:");
                d->cmdSavAs()->click();
                const bool dbf = QString(file).endsWith(".dbf"), txt = QString(file).endsWith(".txt");
                const vb::Variant back = ImportToArr(dbf ? out.path() : path, dbf ? "p.dbf" : txt ? ";\r\n" : "p");
                ASSERT_TRUE(back.isArray()) << file;
                QStringList rows;
                for (int i = 0; i <= back.array().ubound(1); ++i) {
                    QStringList cells;
                    for (int j = 0; j <= back.array().ubound(2); ++j)
                        cells << (vb::isBlank(back.array()(i, j)) ? QString() : util::cellText(back.array()(i, j)));
                    rows << cells.join(',');
                }
                EXPECT_EQ(rows.join('/').toStdString(), shown.join('/').toStdString()) << file;
            }
            run.ui.prompter.reset();
        }
        if (leaf.sequelae) {
            // A cause with sequelae opens into its sequela rows and closes again.
            grid::FlexGridModel &g = d->msflgADW();
            const int rows = g.rows();
            int opened = -1;
            for (int row = 1; row < g.rows() && opened < 0; ++row) {
                g.setRow(row);
                dblClickCode(g, row);
                if (g.rows() > rows)
                    opened = row;
            }
            ASSERT_GT(opened, 0) << "no cause of the demonstration study has sequelae";
            EXPECT_TRUE(g.textMatrix(opened + 1, 0).isEmpty());
            EXPECT_TRUE(g.textMatrix(opened + 1, 1).contains('('));
            g.setRow(opened);
            dblClickCode(g, opened);
            EXPECT_EQ(g.rows(), rows);
        }
        d->close();
        EXPECT_FALSE(run.state.menu.SqlaDblClk);
    }
    EXPECT_TRUE(vb::cellEquals(run.state.settings.NleadingCauses, nBefore));
}

TEST(ReportWindows, ALongReportPrintedToPdfReadsBackWithEveryRow)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    grid::FlexGridModel g;
    g.setRows(241);
    g.setCols(4);
    g.setFixedCols(0);
    for (int c = 0; c < 4; ++c)
        g.setTextMatrix(0, c, QStringLiteral("Head%1").arg(c));
    g.setColWidth(1, 2400); // as the window widens its columns to their texts
    for (int row = 1; row < 241; ++row) {
        g.setTextMatrix(row, 0, QStringLiteral("C%1").arg(row, 3, 10, QLatin1Char('0')));
        g.setTextMatrix(row, 1, QStringLiteral("Cause number %1").arg(row));
        g.setTextMatrix(row, 2, QString::number(row * 10));
        g.setTextMatrix(row, 3, QStringLiteral("%1.5").arg(row));
    }
    ui::GTestServices services;
    auto dir = std::make_unique<QTemporaryDir>();
    const QString pdf = dir->filePath("report.pdf");
    services.prompter.answerMsg(ui::vbOK, QStringLiteral("Printed Succesfully"));
    {
        ui::PaperPrinter paper(pdf);
        ASSERT_TRUE(printReportGrid(g, paper));
    }
    QProcess proc;
    proc.start(pdftotext, {"-layout", pdf, "-"});
    ASSERT_TRUE(proc.waitForFinished(30000));
    ASSERT_EQ(proc.exitCode(), 0);
    const QString text = QString::fromUtf8(proc.readAllStandardOutput());
    EXPECT_GE(text.count(QChar('\f')), 3) << "several pages";
    EXPECT_GE(text.count("Head3"), 4) << "the heading row on every page";
    for (int row = 1; row < 241; ++row)
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("C%1\\s+Cause number %2\\s+%3\\s+%2\\.5")
                                                         .arg(row, 3, 10, QLatin1Char('0'))
                                                         .arg(row)
                                                         .arg(row * 10))))
            << "row " << row << "\n"
            << (row == 1 ? text.toStdString() : std::string());
}
