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
#include "reports/SummaryReport.h"
#include "results/ResultLookups.h"
#include "util/DelimitedText.h"
#include "util/ImportToArr.h"
#include "platform/db/Database.h"
#include "platform/ui/Printer.h"
#include "platform/grid/FlexGrid.h"
#include "results/frmLoadStatus.h"
#include <QTest>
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
// The exchange engine's boxes go to the program's prompter, as the windows send them.
vorn::ui::PrompterNotices programBoxes;

// Adds up column 3 from row 1 down, leaving out the heading row. It sums the texts as shown, not
// the stored figures, so the total carries the rounding of each row and callers compare it with a
// tolerance.
double shareSum(const grid::FlexGridModel &g)
{
    double sum = 0;
    for (int r = 1; r < g.rows(); ++r)
        sum += vb::Val(g.textMatrix(r, 3));
    return sum;
}

} // namespace

// One shell run serves the whole test, and the order of launches matters: the unit window is
// launched, stepped, launched again and given a different N before the preference is put back. The
// aggregate form is then opened for Region and after that for Province.
TEST(ReportWindows, TheResultsMenuOpensEachLevelsSummaryReport)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    // Held by value, because the test overwrites the setting further down and needs the original
    // to restore it and to compare with.
    const vb::Variant nBefore = run.state.settings.NleadingCauses;

    // The lambda returns a value, so it uses EXPECT and an explicit null return; the ASSERT macros
    // contain a bare return and do not compile here. A missing menu item, a form that is not
    // loaded and a form of another type all come back as null.
    auto open = [&](const QStringList &path, const char *form) -> frmSummaryReport * {
        QAction *a = menuPath(*w, path);
        EXPECT_NE(a, nullptr) << path.join(" > ").toStdString();
        if (!a)
            return nullptr;
        a->trigger();
        // A launch that succeeds shows no message. The texts of the boxes go into the failure
        // output, so an unexpected box can be read there.
        EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        return qobject_cast<frmSummaryReport *>(run.ui.forms.loaded(QString::fromLatin1(form)));
    };

    frmSummaryReport *bpu = open({"Results", "District", "IDALY", "Summary Tables",
                                  "Percentage Distribution of IDALYs among specific causes"},
                                 frmSummaryReport::kUnitForm);
    ASSERT_NE(bpu, nullptr);
    EXPECT_EQ(bpu->windowTitle(), QStringLiteral("DEMO - 2021 : Percentage Distribution Of DALY By Specific Cause"));
    EXPECT_EQ(bpu->MSFlexGrid1().textMatrix(0, 3), QStringLiteral("IDALY Percentage"));
    // The tolerance grows with the table, as each share can be off by its own rounding: half of
    // the last place is 0.05 for a share with one decimal. A grid of 21 rows, heading included,
    // allows 100 plus or minus 1.05.
    EXPECT_NEAR(shareSum(bpu->MSFlexGrid1()), 100.0, 0.05 * bpu->MSFlexGrid1().rows());
    const QString firstBpu = bpu->lblslcRgn()->text();
    EXPECT_EQ(firstBpu, vb::CStr(run.state.ctx.VctrBPULst.array()(0)));
    // Steps through the handler itself. The label must change with the step, and the shares of the
    // new unit must add up to 100 on their own.
    bpu->cmdNxt_Click();
    EXPECT_NE(bpu->lblslcRgn()->text(), firstBpu);
    EXPECT_NEAR(shareSum(bpu->MSFlexGrid1()), 100.0, 0.05 * bpu->MSFlexGrid1().rows());
    // A launch on the open window starts again at the first BPU, its figures under its own label.
    open({"Results", "District", "IDALY", "Summary Tables", "N Leading Causes"}, frmSummaryReport::kUnitForm);
    // The window was left on its second unit by the step above, so finding the first label again
    // shows that a launch resets the position. The result of that launch is discarded and bpu is
    // read on, which relies on the form being reused under its name.
    EXPECT_EQ(bpu->lblslcRgn()->text(), firstBpu);
    EXPECT_EQ(bpu->windowTitle(), QStringLiteral("DEMO - 2021 : N Leading Causes"));
    const grid::FlexGridModel &g = bpu->MSFlexGrid1();
    // Starts at row 2 because each row is compared with the one above it and row 0 holds headings.
    // Equal neighbours are allowed, as causes with the same share may stand in either order.
    for (int r = 2; r < g.rows(); ++r)
        EXPECT_GE(vb::Val(g.textMatrix(r - 1, 3)), vb::Val(g.textMatrix(r, 3))) << "row " << r;
    bpu->txtnldCausDts()->setText(QStringLiteral("999"));
    bpu->applyN();
    // 999 is more than the study has causes, so applyN cuts the box down to their number. The
    // upper bound counts from zero, hence the plus one: a bound of 19 means 20 causes.
    EXPECT_EQ(bpu->txtnldCausDts()->text().toInt(), run.state.ctx.MtxCobCd.array().ubound(1) + 1);
    bpu->txtnldCausDts()->setText(QString());
    bpu->storeN();
    // The setting holds the 999 that was typed, not the smaller number the box was cut down to,
    // and storeN on an emptied box leaves that value in place.
    EXPECT_EQ(vb::CStr(run.state.settings.NleadingCauses), QStringLiteral("999")) << "an empty box is not stored";
    // Puts back the preference changed by the typing above. The launch that follows must then
    // leave it untouched, which is what the comparison after it proves.
    run.state.settings.NleadingCauses = nBefore;
    open({"Results", "District", "IDALY", "Summary Tables", "N Leading Causes"}, frmSummaryReport::kUnitForm);
    EXPECT_TRUE(vb::cellEquals(run.state.settings.NleadingCauses, nBefore)) << "viewing keeps the preference";

    frmSummaryReport *pag2 = open({"Results", "Region", "PDALY", "Summary Tables",
                                   "Percentage Distribution of PDALYs among specific causes"},
                                  frmSummaryReport::kAggregateForm);
    ASSERT_NE(pag2, nullptr);
    EXPECT_EQ(pag2->windowTitle(), QStringLiteral("DEMO - 2021 : Percentage Distribution Of PDALYs By Specific Cause"));
    // The Region report has nothing to step through, so the frame with the step buttons stays
    // away; the Province report below needs it.
    EXPECT_FALSE(pag2->frameNav()->isVisible());
    EXPECT_NEAR(shareSum(pag2->MSFlexGrid1()), 100.0, 0.05 * pag2->MSFlexGrid1().rows());

    // Province and Region reports are looked up under the same form name, so the checks through
    // pag2 are finished before this launch can change what that form shows.
    frmSummaryReport *pag1 = open({"Results", "Province", "IDALY", "Summary Tables",
                                   " Percentage Distribution of IDALYs among specific causes"},
                                  frmSummaryReport::kAggregateForm);
    ASSERT_NE(pag1, nullptr);
    // A Qt widget counts as visible only when its parents are shown too, so this also tells that
    // the window itself is open.
    EXPECT_TRUE(pag1->frameNav()->isVisible());
    EXPECT_FALSE(pag1->lblslcRgn()->text().isEmpty());
    EXPECT_NEAR(shareSum(pag1->MSFlexGrid1()), 100.0, 0.05 * pag1->MSFlexGrid1().rows());
}

// Prints a grid of known texts to a recording printer and searches the recorded pages for each
// row, so a row lost at a page break is noticed.
TEST(ReportWindows, ALongReportIsPrintedWithEveryRowAcrossPages)
{
    grid::FlexGridModel g;
    g.setRows(301);
    g.setCols(4);
    // Each text names its own row and column, such as r12c3, so a match in the printout can come
    // from one cell alone.
    for (int r = 0; r < 301; ++r)
        for (int c = 0; c < 4; ++c)
            g.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    ui::GTestServices services;
    ui::RecordingPrinter &printer = services.printer;
    // Queued before printing, because the message appears inside printReportGrid and the prompter
    // must have its answer ready by then.
    services.prompter.answerMsg(ui::vbOK, QStringLiteral("Printed successfully"));
    ASSERT_TRUE(printReportGrid(g, printer));
    ASSERT_EQ(printer.endedDocuments().size(), 1u);
    // The list is kept in a local so that the reference taken from it on the next line has an
    // owner for the rest of the test.
    const auto docs = printer.endedDocuments();
    const auto &doc = docs[0];
    EXPECT_GT(doc.pages.size(), 3u);
    QString all;
    // The added line end closes the last line of each page, so the search below, which wants a
    // line end after the last column, also finds rows at the foot of a page.
    for (const auto &p : doc.pages)
        all += p.text() + QLatin1Char('\n');
    // Looks for the last column followed by a line end. The leading r keeps numbers apart: r1c3
    // does not occur inside r11c3. Row 0 is included, so the heading must be printed as well.
    for (int r = 0; r < 301; ++r)
        EXPECT_TRUE(all.contains(QStringLiteral("r%1c3\n").arg(r))) << r;
    EXPECT_EQ(services.prompter.texts().join(QLatin1Char('|')), QStringLiteral("Printed successfully"));
}

namespace {

// A double-click with the mouse on a cell of the first column.
void dblClickCode(grid::FlexGridModel &g, int r)
{
    // Ten units in from the left and ten below the top of the row fall inside the first cell. The
    // position is asked for at each call, because rows opened higher up move the ones below.
    const double y = g.rowPos(r) + 10;
    // Press and release come before the double-click, so the grid gets the events in the order in
    // which a mouse delivers them.
    g.userMouseDown(grid::flex::LeftButton, 0, 10, y);
    g.userMouseUp(grid::flex::LeftButton, 0, 10, y);
    g.userDblClick(grid::flex::LeftButton, 0, 10, y);
}

} // namespace

// Computes each expected cell anew from the district figures in the result arrays and the province
// membership in the database, then compares it with the text in the grid. The leaves are opened
// one after another in one window, which is closed at the end of each round.
TEST(ReportWindows, EachProvinceDetailLeafShowsEveryAggregateAsTheSumOfItsDistricts)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    const vb::Variant nBefore = run.state.settings.NleadingCauses;

    // Each aggregate's districts, read from the study as the user set them up.
    std::map<QString, QStringList> members;
    // Study ids are compared without regard to case, and districts without a province are left
    // out, since they belong to no aggregate. The rows then gather into one list of districts for
    // each province id.
    db::Recordset rs = run.state.db.dbMain.openRecordset(
        "SELECT PAG1Id, BPUID FROM \"_DctBPU\" WHERE UPPER(bdsid) = UPPER(?) AND PAG1Id IS NOT NULL ORDER BY BPUID",
        {vb::Variant(run.state.ctx.sBDSId)});
    for (; !rs.eof(); rs.moveNext())
        members[vb::CStr(rs.value(0))] << vb::CStr(rs.value(1));
    ASSERT_EQ(members.size(), 2u) << "the demonstration study has two provinces";

    const ResultArrays &r = run.state.results;
    // What differs from leaf to leaf: measure is the last index into the result array, and
    // sequelae tells whether a double-click on a cause may open further rows. The arrays are held
    // by pointer and belong to the run, which outlives the list.
    struct Leaf {
        QStringList path;
        const char *caption;
        const vb::VArray *arr;
        const vb::VArray *labels;
        int measure;
        bool sequelae;
    };
    // The YLL table reads measure 2 under both IDALY and PDALY. The YLD and DALY tables read
    // measure 2 under IDALY and measure 3 under PDALY, from the same array.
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
        // The trace adds the menu path to each failure in this round; otherwise the six leaves
        // could not be told apart in the output.
        SCOPED_TRACE(leaf.path.join(" > ").toStdString());
        QAction *a = menuPath(*w, leaf.path);
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        auto *d = qobject_cast<Frm6DResults *>(run.ui.forms.loaded("Frm6DResults"));
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowTitle(), QStringLiteral("DEMO - 2021 : ") + leaf.caption);
        // The flag must follow the leaf just opened, so a table without sequelae has to find it
        // off even after one that had them.
        EXPECT_EQ(run.state.menu.SqlaDblClk, leaf.sequelae);
        EXPECT_EQ(d->cmvorn()->currentIndex(), 0);
        // One entry for each DAP set of the run, with the first chosen. The sums below rely on
        // that choice when they read the DAP index 0.
        EXPECT_EQ(d->cmvorn()->count(), run.state.ctx.MtxDAP.array().ubound(1) + 1);

        // The labels are numbered like the dimensions of the result array: 1 holds the units, 3
        // the causes and 4 the groups that become the columns. A position found in a label list is
        // therefore an index into that dimension.
        const vb::VArray &labels = *leaf.labels;
        const vb::VArray &units = labels(1).array();
        const vb::VArray &groups = labels(4).array();
        // A position below zero means the study year is not among the labels; stopping here keeps
        // it from being used as an array index.
        const int year = reports::yearPosition(labels, vb::Variant(run.state.ctx.iBDSYear));
        ASSERT_GE(year, 0);
        EXPECT_EQ(d->cmbYear()->currentText(), QString::number(run.state.ctx.iBDSYear));
        QStringList seen;
        // The window opens on its first aggregate, so Next is pressed before each later round but
        // not before the first one.
        for (size_t u = 0; u < members.size(); ++u) {
            if (u > 0)
                d->cmdNext_Click();
            const QString pag1 = d->lblBpuDscrptr()->text();
            // Must stop the test on an unknown id: the lookup with brackets below would add an
            // empty entry to the map and so lengthen the loop that runs over its size.
            ASSERT_TRUE(members.count(pag1)) << pag1.toStdString();
            seen << pag1;
            std::vector<int> pos;
            // Translates the district ids of this province into positions along the unit
            // dimension. A district without results keeps -1 and ends the test before it can serve
            // as an index.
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
            // The heading takes one row, and the code and description take two columns; what
            // remains must match the causes and the groups in number.
            EXPECT_EQ(g.rows() - 1, labels(3).array().ubound(1) + 1);
            EXPECT_EQ(g.cols() - 2, groups.ubound(1) + 1);
            for (int row = 1; row < g.rows(); ++row) {
                // Row order must equal the order of the causes in the array: row 1 is cause 0. The
                // code in the first column is looked up rather than trusted, so a grid in another
                // order fails here and not in the sums.
                const int c = getCobIndex(vb::Variant(g.textMatrix(row, 0)), labels, 3);
                ASSERT_EQ(c, row - 1);
                for (int col = 2; col < g.cols(); ++col) {
                    EXPECT_EQ(g.textMatrix(0, col), vb::CStr(groups(col - 2)));
                    double sum = 0;
                    bool any = false;
                    for (int b : pos) {
                        // The indices are year, district, DAP set, cause, group and measure.
                        // Columns start two later than groups, so grid column 2 reads group 0.
                        const vb::Variant &v = leaf.arr->at({year, b, 0, c, col - 2, leaf.measure});
                        // Cells without a value are skipped, and any remembers whether there was a
                        // real one. Districts with 0 and null give a shown 0, while null and null
                        // give an empty cell.
                        if (!v.isNull() && !v.isEmpty()) {
                            sum += v.toDouble();
                            any = true;
                        }
                    }
                    // The sum is rounded once, after adding. With one decimal, 1.04 and 1.04 make
                    // 2.08 and show as 2.1; rounding each first would give 2.0.
                    const QString expect = any ? vb::CStr(vb::Variant(vb::Round(sum, places))) : QString();
                    EXPECT_EQ(g.textMatrix(row, col), expect) << pag1.toStdString() << " row " << row << " col " << col;
                }
            }
        }
        EXPECT_EQ(seen.size(), 2);
        // In this window Next goes off on arrival at the last aggregate, without another press.
        EXPECT_FALSE(d->cmdNext()->isEnabled()) << "the last aggregate";
        d->cmdFirst_Click();
        EXPECT_EQ(d->lblBpuDscrptr()->text(), seen.first());

        // Holds for the last leaf alone, the PDALY table, so the exports run once and not for each
        // of the six. The window is back on its first aggregate by now.
        if (leaf.measure == 3 && !leaf.sequelae) {
            // Save As from the window: each kind holds the table shown, codes included, and reads back equal.
            const grid::FlexGridModel &g = d->msflgADW();
            // The texts on screen are the reference for each file kind. Row 0 is left out because
            // the imported array is compared as data rows without headings.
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
                // Saving asks twice, first for the file and then with the closing message, so both
                // answers are queued in that order before the click.
                run.ui.prompter.answerFile(path).answerMsg(ui::vbOK, "Data exported successfully.");
                d->cmdSavAs()->click();
                const bool dbf = QString(file).endsWith(".dbf"), txt = QString(file).endsWith(".txt");
                // The second argument depends on the kind of file: for dbf the source is the
                // folder and the argument names the file, for text it gives the field and row
                // separators, and for the others it is the name p.
                const vb::Variant back = ImportToArr(dbf ? out.path() : path,
                                                     dbf   ? "p.dbf"
                                                     : txt ? ";\r\n"
                                                           : "p",
                                                     &programBoxes);
                ASSERT_TRUE(back.isArray()) << file;
                QStringList rows;
                // Bounds are inclusive and count from zero in both dimensions. Blank values become
                // empty strings, to match the empty cells of the grid.
                for (int i = 0; i <= back.array().ubound(1); ++i) {
                    QStringList cells;
                    for (int j = 0; j <= back.array().ubound(2); ++j)
                        cells << (vb::isBlank(back.array()(i, j)) ? QString() : util::cellText(back.array()(i, j)));
                    rows << cells.join(',');
                }
                EXPECT_EQ(rows.join('/').toStdString(), shown.join('/').toStdString()) << file;
            }
            // Clears the boxes of the exports; the next check for an empty prompter would
            // otherwise count them.
            run.ui.prompter.reset();
        }
        if (leaf.sequelae) {
            // A cause with sequelae opens into its sequela rows and closes again.
            grid::FlexGridModel &g = d->msflgADW();
            // The row count before any double-click is the measure for both steps: more rows mean
            // a cause has opened, the same number again means it has closed.
            const int rows = g.rows();
            int opened = -1;
            // Tries the causes from the top until one makes the grid grow. A cause without
            // sequelae leaves the count unchanged, and the loop moves on.
            for (int row = 1; row < g.rows() && opened < 0; ++row) {
                g.setRow(row);
                dblClickCode(g, row);
                if (g.rows() > rows)
                    opened = row;
            }
            ASSERT_GT(opened, 0) << "no cause of the demonstration study has sequelae";
            // Sequela rows stand directly under their cause, with an empty code cell and a bracket
            // in the description, which is how they differ from cause rows.
            EXPECT_TRUE(g.textMatrix(opened + 1, 0).isEmpty());
            EXPECT_TRUE(g.textMatrix(opened + 1, 1).contains('('));
            g.setRow(opened);
            dblClickCode(g, opened);
            EXPECT_EQ(g.rows(), rows);
        }
        d->close();
        // Closing must switch the flag off, so that it does not carry over to the next table.
        EXPECT_FALSE(run.state.menu.SqlaDblClk);
    }
    EXPECT_TRUE(vb::cellEquals(run.state.settings.NleadingCauses, nBefore));
}

// Sends a grid through the real paper printer into a PDF and reads the text back with an outside
// tool, so the test covers what is on the pages and not just the calls made to the printer.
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
        // Codes are padded to three digits, so row 7 becomes C007 and no code is the beginning of
        // another.
        g.setTextMatrix(row, 0, QStringLiteral("C%1").arg(row, 3, 10, QLatin1Char('0')));
        g.setTextMatrix(row, 1, QStringLiteral("Cause number %1").arg(row));
        g.setTextMatrix(row, 2, QString::number(row * 10));
        g.setTextMatrix(row, 3, QStringLiteral("%1.5").arg(row));
    }
    ui::GTestServices services;
    auto dir = std::make_unique<QTemporaryDir>();
    const QString pdf = dir->filePath("report.pdf");
    services.prompter.answerMsg(ui::vbOK, QStringLiteral("Printed successfully"));
    {
        // The printer lives in a block of its own, so it is destroyed before the file is read and
        // nothing of it still holds the PDF.
        ui::PaperPrinter paper(pdf);
        ASSERT_TRUE(printReportGrid(g, paper));
    }
    QProcess proc;
    // The layout option keeps the cells of a row on one line, which the pattern below depends on;
    // the final dash sends the text to standard output.
    proc.start(pdftotext, {"-layout", pdf, "-"});
    // Also false when the tool cannot be started, so the exit code is read only after a finished
    // run.
    ASSERT_TRUE(proc.waitForFinished(30000));
    ASSERT_EQ(proc.exitCode(), 0);
    const QString text = QString::fromUtf8(proc.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so counting them counts the pages.
    EXPECT_GE(text.count(QChar('\f')), 3) << "several pages";
    EXPECT_GE(text.count("Head3"), 4) << "the heading row on every page";
    // Row 7 must read C007, Cause number 7, 70 and 7.5 in this order, with any run of spaces
    // between the columns. The whole text is added to the failure of row 1 alone, which keeps the
    // output from repeating it 240 times.
    for (int row = 1; row < 241; ++row)
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("C%1\\s+Cause number %2\\s+%3\\s+%2\\.5")
                                                         .arg(row, 3, 10, QLatin1Char('0'))
                                                         .arg(row)
                                                         .arg(row * 10))))
            << "row " << row << "\n"
            << (row == 1 ? text.toStdString() : std::string());
}

namespace {

// Every cell of a summary window's grid, row by row, under the unit it shows.
QStringList reportRows(frmSummaryReport &w)
{
    // The unit label comes first, so equal figures shown under a different unit still make the
    // lists differ. The heading row is included as well.
    QStringList rows{w.lblslcRgn()->text()};
    const grid::FlexGridModel &g = w.MSFlexGrid1();
    for (int r = 0; r < g.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g.cols(); ++c)
            cells << g.textMatrix(r, c);
        rows << cells.join('|');
    }
    return rows;
}

// The DALY share and leading-cause reports of each level, a unit window stepped once.
std::map<QString, QStringList> shareReports(shelltest::ShellRun &run, FRMMAINMENU &w)
{
    // A choice of leaves across the three levels, with both measures and both report kinds among
    // them. The caller expects seven entries, so its count has to change with this list.
    const QStringList leaves[] = {
        {"Results", "District", "IDALY", "Summary Tables", "Percentage Distribution of IDALYs among specific causes"},
        {"Results", "District", "IDALY", "Summary Tables", "N Leading Causes"},
        {"Results", "District", "PDALY", "Summary Tables", "Percentage Distribution of PDALYs among specific causes"},
        {"Results", "District", "IDALY", "Summary Tables", "Percentage Distribution of IYLDs among specific causes"},
        {"Results", "Province", "IDALY", "Summary Tables", " Percentage Distribution of IDALYs among specific causes"},
        {"Results", "Region", "IDALY", "Summary Tables", "Percentage Distribution of IDALYs among specific causes"},
        {"Results", "Region", "PDALY", "Summary Tables", "N Leading Causes"},
    };
    std::map<QString, QStringList> out;
    for (const QStringList &path : leaves) {
        QAction *a = menuPath(w, path);
        EXPECT_NE(a, nullptr) << path.join(" > ").toStdString();
        // A missing item leaves its path out of the map, and the caller's check on the number of
        // reports then fails as well.
        if (!a)
            continue;
        a->trigger();
        EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
        // The path does not say which of the two forms a leaf uses, so both names are tried and
        // the visible one is taken. This works because each window is closed after reading,
        // leaving no earlier one open.
        for (const char *form : {frmSummaryReport::kUnitForm, frmSummaryReport::kAggregateForm})
            if (auto *s = qobject_cast<frmSummaryReport *>(run.ui.forms.loaded(QString::fromLatin1(form)));
                s && s->isVisible()) {
                QStringList rows = reportRows(*s);
                // Windows with step buttons are read twice, before and after one step; a report
                // without them gives a single block of rows.
                if (s->frameNav()->isVisible()) {
                    s->cmdNxt_Click();
                    rows << reportRows(*s);
                }
                out[path.join(" > ")] = rows;
                s->close();
            }
    }
    return out;
}

} // namespace

// Takes the same reports twice, first from the results just computed and then after loading them
// from the database, and compares them text by text. Any loss or reordering in storing and loading
// shows up as a different row.
TEST(ReportWindows, ShareReportsAfterARunEqualTheSameReportsAfterLoadingTheStoredResults)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    const std::map<QString, QStringList> computed = shareReports(run, *w);
    ASSERT_EQ(computed.size(), 7u);

    // Compute > Load Stored Results over the results in memory: Yes to the overwrite question, the same DAP set
    // marked with the mouse, OK.
    const QString dapId = vb::CStr(run.state.ctx.MtxDAP.array().at({0, 0}));
    // The helper goes through the window up to the marked set and leaves it open, so the test
    // presses OK itself once its answer is queued.
    frmLoadStatus *status = demotest::markDapSetToLoad(run, *w, dapId);
    ASSERT_NE(status, nullptr);
    run.ui.prompter.reset();
    run.ui.prompter.answerMsg(ui::vbOK, " The Results have been loaded");
    QTest::mouseClick(status->cmdOK(), Qt::LeftButton);
    // Fires the timer by hand, so the test does not depend on waiting for it. The closing message
    // is looked for only after this.
    status->Timer1().fireNow();
    ASSERT_EQ(run.ui.prompter.texts().size(), 1);
    // The line end after the sentence shows that the message goes on with further text, which is
    // not compared.
    ASSERT_TRUE(run.ui.prompter.texts().first().startsWith(" The Results have been loaded\r\n"));
    run.ui.prompter.reset();

    const std::map<QString, QStringList> loaded = shareReports(run, *w);
    for (const auto &[leaf, rows] : computed) {
        SCOPED_TRACE(leaf.toStdString());
        // Stops on a missing leaf, since reading it with at would throw.
        ASSERT_TRUE(loaded.count(leaf));
        EXPECT_EQ(loaded.at(leaf).join('\n').toStdString(), rows.join('\n').toStdString());
    }
}

TEST(ReportWindows, ASecondRunOverStoredResultsKeepsThemAndSaysHowToReplaceThem)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    db::Database &db = run.state.db.dbMain;
    // Queries the table afresh at each call. The row count stands beside the sum so that added
    // rows are noticed even when they leave the total unchanged.
    auto storedTotal = [&db] {
        db::Recordset rs = db.openRecordset(QStringLiteral("SELECT SUM(IDALY), COUNT(*) FROM \"RsltDALY\""), {});
        return vb::CStr(rs.value(0)) + QStringLiteral("/") + vb::CStr(rs.value(1));
    };
    // Taken before the population is doubled. The change to the inputs matters: a second run over
    // the same inputs could rewrite the rows with equal figures, and the totals would not show it.
    const QString before = storedTotal();

    // The inputs change, and the same DAP set is computed again.
    db.execute(QStringLiteral("UPDATE \"DatPOP\" SET \"M\" = \"M\" * 2, \"F\" = \"F\" * 2"));
    run.ui.prompter.answerMsg(ui::vbOK, "were kept and not replaced");
    ASSERT_FALSE(computeDalysThroughTheWindow(*w).isEmpty());
    // One box alone: the notice that results were kept, with no second message beside it.
    ASSERT_EQ(run.ui.prompter.boxes().size(), 1u) << run.ui.prompter.texts().join(" | ").toStdString();
    const QString message = run.ui.prompter.texts().first();
    EXPECT_EQ(storedTotal(), before) << "stored results are never replaced";
    EXPECT_TRUE(message.contains(QStringLiteral("BPU ") + vb::CStr(run.state.ctx.VctrBPULst.array()(0))));

    // Each way the message names is a menu item of the program.
    const QStringList ways[] = {{"Compute", "Load Stored Results"},
                                {"File", "Zap", "All Study Data"},
                                {"File", "Export", "Study Data", "All Study Data"}};
    // The words in the message and the menu are checked from the same list, so renaming a menu
    // item without changing the message fails here.
    for (const QStringList &way : ways) {
        EXPECT_TRUE(message.contains(way.join(" > "))) << way.join(" > ").toStdString();
        EXPECT_NE(menuPath(*w, way), nullptr) << way.join(" > ").toStdString();
    }
}

namespace {

// The grid row of a cause code, -1 when it is not shown.
int causeRow(const grid::FlexGridModel &g, const QString &code)
{
    // Row 0 is skipped, so a found row is at least 1 and callers can test for more than zero.
    for (int r = 1; r < g.rows(); ++r)
        if (g.textMatrix(r, 0) == code)
            return r;
    return -1;
}

// Opens a report without looking at the prompter, so it also serves launches that are expected to
// end in a message. The window returned may be null, or loaded but not shown.
frmSummaryReport *openSummary(shelltest::ShellRun &run, FRMMAINMENU &w, const QStringList &path, const char *form)
{
    QAction *a = menuPath(w, path);
    EXPECT_NE(a, nullptr) << path.join(" > ").toStdString();
    if (!a)
        return nullptr;
    a->trigger();
    return qobject_cast<frmSummaryReport *>(run.ui.forms.loaded(QString::fromLatin1(form)));
}

} // namespace

// A cause renamed while a report is open shows its new name at the next table the window builds.
TEST(ReportWindows, ACauseRenamedWhileAReportIsOpenShowsItsNewNameAtTheNextTable)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    frmSummaryReport *s = openSummary(run, *w,
                                      {"Results", "District", "IDALY", "Summary Tables",
                                       "Percentage Distribution of IDALYs among specific causes"},
                                      frmSummaryReport::kUnitForm);
    ASSERT_NE(s, nullptr);
    const int row = causeRow(s->MSFlexGrid1(), "B0101");
    ASSERT_GT(row, 0);
    EXPECT_EQ(s->MSFlexGrid1().textMatrix(row, 1), "Ischaemic heart disease");

    // A second window of another kind is opened beside the first, as both must pick up the new
    // name on their own.
    QAction *detail = menuPath(*w, {"Results", "Province", "IDALY", "Detail Tables", " IDALYs by Age, Sex and Causes"});
    ASSERT_NE(detail, nullptr);
    detail->trigger();
    auto *d = qobject_cast<Frm6DResults *>(run.ui.forms.loaded(QString::fromLatin1(Frm6DResults::kFormName)));
    ASSERT_NE(d, nullptr);
    const int detailRow = causeRow(d->msflgADW(), "B0101");
    ASSERT_GT(detailRow, 0);
    EXPECT_EQ(d->msflgADW().textMatrix(detailRow, 1), "Ischaemic heart disease");

    // Changes the name in the database behind the open windows. Nothing tells them about it, so
    // the new name can appear only if the next table reads the names again.
    run.state.db.dbMain.execute(
        QStringLiteral("UPDATE \"_DctBDM\" SET \"Disease\" = 'Coronary heart disease' WHERE \"CobCd\" = 'B0101'"));
    QTest::mouseClick(s->cmdNxtButton(), Qt::LeftButton);
    // The row is searched again instead of reusing the earlier one, because the order of causes
    // may differ from unit to unit.
    EXPECT_EQ(s->MSFlexGrid1().textMatrix(causeRow(s->MSFlexGrid1(), "B0101"), 1), "Coronary heart disease");
    QTest::mouseClick(d->cmdNext(), Qt::LeftButton);
    EXPECT_EQ(d->msflgADW().textMatrix(causeRow(d->msflgADW(), "B0101"), 1), "Coronary heart disease");
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
}

// A share report over results some cells of which have no value says under its table how many it lacks.
TEST(ReportWindows, ATableOverCellsWithoutValueSaysHowManyItLacks)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    const QStringList path{"Results", "District", "IDALY", "Summary Tables",
                           "Percentage Distribution of IDALYs among specific causes"};
    frmSummaryReport *s = openSummary(run, *w, path, frmSummaryReport::kUnitForm);
    ASSERT_NE(s, nullptr);
    // isHidden asks about the label itself, while isVisible would also depend on its parents.
    EXPECT_TRUE(s->lackingLabel()->isHidden());

    // Empties two cells in the live results: first year, first unit, first DAP set, causes 0 and
    // 1, group 1, measure 2. The first unit's table reads both, so its note must say 2.
    vb::VArray &daly = run.state.results.ArrDaly;
    for (int c : {0, 1})
        daly.at({0, 0, 0, c, 1, 2}) = vb::Variant::null();
    // The table already built does not follow a change in the array, so the report is launched
    // again to build it anew.
    s = openSummary(run, *w, path, frmSummaryReport::kUnitForm);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->lackingLabel()->isHidden());
    EXPECT_EQ(s->lackingLabel()->text(), reports::lackingNote(2));
    QTest::mouseClick(s->cmdNxtButton(), Qt::LeftButton); // the next unit lacks nothing
    EXPECT_TRUE(s->lackingLabel()->isHidden());
}

// A view that is refused, or a report that cannot be built, opens no window behind its message.
TEST(ReportWindows, ARefusedOrFailedLaunchLeavesNoWindowBehindItsMessage)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    run.ui.prompter.reset();

    // A fresh start: nothing computed yet.
    run.ui.prompter.answerMsg(ui::vbOK, "ArrYld is not formed. Please compute the daly again");
    // The answer is queued ahead of the trigger, because the refusal appears while the menu action
    // runs.
    QAction *iyld = menuPath(*w, {"Results", "Region", "IDALY", "Detail Tables", " IYLDs By Age Sex and Cause"});
    ASSERT_NE(iyld, nullptr);
    iyld->trigger();
    EXPECT_EQ(run.ui.prompter.texts().size(), 1);
    EXPECT_FALSE(run.ui.forms.isVisible(QStringLiteral("frmShowRslt")));
    run.ui.prompter.reset();

    // Results in memory, but the study's year list gone (as after a failed study load): the report cannot find
    // its year, says so, and shows no empty window.
    ASSERT_NE(startWithDalys(run), nullptr);
    // A copy is kept because the list is blanked to provoke the failure and put back at the end,
    // leaving the study complete when the run shuts down.
    const vb::Variant years = run.state.ctx.VctrYrLst;
    run.state.ctx.VctrYrLst = vb::Variant();
    run.ui.prompter.answerMsg(ui::vbOK, "Results are not Loaded");
    openSummary(run, *w,
                {"Results", "District", "IDALY", "Summary Tables",
                 "Percentage Distribution of IDALYs among specific causes"},
                frmSummaryReport::kUnitForm);
    // One message and no visible window. The pointer from the launch is ignored, as a form may be
    // loaded without being shown and the user sees only the latter.
    EXPECT_EQ(run.ui.prompter.texts().size(), 1);
    EXPECT_FALSE(run.ui.forms.isVisible(QString::fromLatin1(frmSummaryReport::kUnitForm)));
    run.state.ctx.VctrYrLst = years;
}

// Next and Previous disable themselves only when pressed at their end; an aggregate report starts with Previous
// disabled. The N box: Backspace empties it, a digit goes to the end, a full box drops it; a DAP change with an
// empty box asks for the default of 10.
TEST(ReportWindows, StepButtonsAndTheNBoxAsTheUserPressesThem)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    const vb::VArray &bpus = run.state.ctx.VctrBPULst.array();
    // The loops below press a button four times to get from district 0 to district 4, so another
    // number of districts would make their checks meaningless.
    ASSERT_EQ(bpus.ubound(1), 4) << "the demonstration study has five districts";
    frmSummaryReport *s = openSummary(run, *w, {"Results", "District", "IDALY", "Summary Tables", "N Leading Causes"},
                                      frmSummaryReport::kUnitForm);
    ASSERT_NE(s, nullptr);
    // The DAP box shows its set's text whole, also in a window made narrow.
    (s->parentWidget() ? s->parentWidget() : static_cast<QWidget *>(s))->resize(420, 400);
    // Lets the resize and the layout take effect before the widths are measured.
    QCoreApplication::processEvents();
    const QString dapText = s->cmvorn()->currentText();
    EXPECT_TRUE(dapText.startsWith("DAP ") && dapText.contains("discount rate")) << dapText.toStdString();
    EXPECT_GE(s->cmvorn()->width(), s->cmvorn()->fontMetrics().horizontalAdvance(dapText));
    EXPECT_GE(s->cmvorn()->width(), s->cmvorn()->sizeHint().width());
    QPushButton *next = s->cmdNxtButton(), *prev = s->cmdPrevButton();
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(prev->isEnabled());
    // Four presses reach the last district. It takes a fifth, which cannot move, to switch Next
    // off, so the label stays the same while the button changes.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(s->lblslcRgn()->text(), vb::CStr(bpus(4)));
    EXPECT_TRUE(next->isEnabled()) << "arriving at the last district leaves Next enabled";
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(s->lblslcRgn()->text(), vb::CStr(bpus(4)));
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(prev->isEnabled());
    // Stepping back also switches Next on again. As at the other end, Previous goes off only at
    // the further press that finds no district before the first.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_EQ(s->lblslcRgn()->text(), vb::CStr(bpus(0)));
    EXPECT_TRUE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    QTest::mouseClick(prev, Qt::LeftButton);
    EXPECT_FALSE(prev->isEnabled());

    // The N box types as every number box does: at the caret, over a selection, refusing in words what it cannot
    // take.
    QLineEdit *box = s->txtnldCausDts();
    box->setFocus();
    // Selects the whole text first, so the single Backspace empties the box whatever N it opened
    // with.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "");
    QTest::keyClicks(box, "12");
    // With the caret moved to the front, 5 goes before 12 and gives 512; the same digit added at
    // the end would have given 125.
    QTest::keyClick(box, Qt::Key_Home);
    run.ui.prompter.answerMsg(ui::vbOK, "The box N Leading Causes takes a whole number: \"x\"");
    QTest::keyClicks(box, "5x");
    EXPECT_EQ(box->text(), "512") << "a digit goes to the caret; a letter is refused, saying so";
    run.ui.prompter.answerMsg(ui::vbOK, "The box N Leading Causes takes at most 3 characters");
    // 512 already fills the three places, so a digit at the end is refused.
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_7);
    EXPECT_EQ(box->text(), "512") << "a full box refuses the digit, saying so";
    // With the text selected, the typed digit replaces all three characters, so the limit that
    // refused the 7 does not apply.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_6);
    EXPECT_EQ(box->text(), "6") << "typing over the selection replaces it";
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "");
    run.ui.prompter.answerMsg(ui::vbOK, "Enter number greater than or equal to 1");
    // Return on the empty box is answered like a number below 1, with a notice and no default
    // offered.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(run.ui.prompter.last()->title, "Restriction");
    // Remembered so that the cancelled change below can be shown to leave the table at its length.
    const int shown = s->MSFlexGrid1().rows();

    // A DAP change with the box empty asks; Cancel keeps the table, OK takes 10 (at most the study's causes).
    run.ui.prompter.answerMsg(ui::vbCancel, "Enter a valid number for NLeading Cause\nDo you want The Default as 10");
    // The signal is sent directly, as choosing the entry already current has to count as a change
    // here: the run has set 0 selected, and activated fires on a user's choice even when the index
    // stays the same.
    emit s->cmvorn()->activated(0);
    EXPECT_EQ(run.ui.prompter.last()->title, "Value foe N Leading cause not set");
    EXPECT_EQ(run.ui.prompter.last()->buttons, ui::vbOKCancel);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(s->MSFlexGrid1().rows(), shown);
    run.ui.prompter.answerMsg(ui::vbOK, "Do you want The Default as 10");
    emit s->cmvorn()->activated(0);
    // The default of 10 is cut to the number of causes: a study with 8 gives N 8 and 9 rows with
    // the heading, one with 130 gives 10 and 11.
    const int causes = run.state.ctx.MtxCobCd.array().ubound(1) + 1;
    EXPECT_EQ(box->text(), QString::number(std::min(10, causes)));
    EXPECT_EQ(s->MSFlexGrid1().rows(), std::min(10, causes) + 1);

    // An aggregate report opens as First leaves it.
    frmSummaryReport *pag1 = openSummary(run, *w,
                                         {"Results", "Province", "IDALY", "Summary Tables",
                                          " Percentage Distribution of IDALYs among specific causes"},
                                         frmSummaryReport::kAggregateForm);
    ASSERT_NE(pag1, nullptr);
    // Unlike the district window, which opens with both buttons on, the aggregate form starts with
    // Previous already off.
    EXPECT_FALSE(pag1->cmdPrevButton()->isEnabled());
    EXPECT_TRUE(pag1->cmdNxtButton()->isEnabled());
}

// A DAP change the user cancels (or refuses with an N below 1) builds no table: the box goes back to the set whose
// figures the grid still shows.
TEST(ReportWindows, ACancelledDapChangeLeavesTheFiguresUnderTheirOwnSet)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = run.start();
    ASSERT_NE(w, nullptr);
    run.ui.prompter.answerMsg(ui::vbOK, "Calculation of DALY is complete.");
    // Two sets are computed because a change of DAP needs another set to move to; the size check
    // makes sure both were marked.
    ASSERT_EQ(computeDalysThroughTheWindow(*w, std::vector<int>{1, 2}).size(), 2);
    run.ui.prompter.reset();
    frmSummaryReport *s = openSummary(run, *w, {"Results", "District", "IDALY", "Summary Tables", "N Leading Causes"},
                                      frmSummaryReport::kUnitForm);
    ASSERT_NE(s, nullptr);
    QComboBox *dap = s->cmvorn();
    ASSERT_EQ(dap->count(), 2);
    // Takes the code and column 2 of each row, enough to tell one set's figures from another's. It
    // reads the grid at each call, so comparing two results compares two moments.
    auto table = [s] {
        QStringList rows;
        const grid::FlexGridModel &g = s->MSFlexGrid1();
        for (int r = 0; r < g.rows(); ++r)
            rows << g.textMatrix(r, 0) + '|' + g.textMatrix(r, 2);
        return rows;
    };
    const QStringList first = table();
    QLineEdit *box = s->txtnldCausDts();

    // One way to refuse a change: the text put in the N box, the button answered and a part of the
    // message that must appear.
    struct Refusal {
        const char *n;
        int answer;
        const char *box;
    };
    // An empty box leads to the question about the default, answered with Cancel, while 0 leads to
    // the notice about the smallest N. Both must end with the first set and its table.
    const Refusal refusals[] = {{"", ui::vbCancel, "Do you want The Default as 10"},
                                {"0", ui::vbOK, "Enter number greater than or equal to 1"}};
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.box);
        box->setText(QString::fromLatin1(r.n));
        run.ui.prompter.answerMsg(r.answer, QString::fromLatin1(r.box));
        dap->setFocus();
        // Down on the focused box moves it to the second set before the message comes, so index 0
        // afterwards means the window has set it back.
        QTest::keyClick(dap, Qt::Key_Down);
        EXPECT_TRUE(run.ui.prompter.last()->text.contains(QString::fromLatin1(r.box)));
        EXPECT_EQ(dap->currentIndex(), 0) << "the set of the figures shown";
        EXPECT_EQ(table(), first);
    }

    // Taken: the second set's own figures under its name.
    box->setText(QStringLiteral("10"));
    // The same key with a valid N goes through, which shows that the refusals above came from the
    // N box and not from the key.
    QTest::keyClick(dap, Qt::Key_Down);
    EXPECT_EQ(dap->currentIndex(), 1);
    EXPECT_NE(table(), first);
    // Fails if a box appeared that no queued answer expected, so the accepted change must have
    // passed without a message.
    run.ui.prompter.expectNoUnexpected();
}
