// The result charts as the user opens them from the Results menu after Compute > DALYs - Quick on the
// demonstration study: the figures drawn against sums taken here from the result arrays, by BPU and by PAG1, and
// the chart data workbook read back from its XML.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "app/ShellForms.h"
#include "TestDirs.h"
#include "charts/ChartsMenu.h"
#include "charts/frmnew.h"
#include "platform/ui/FormRegistry.h"
#include "GTestServices.h"
#include "platform/value/Runtime.h"
#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

using namespace vorn;
using namespace demotest;
using vb::VArray;

namespace {

// Sum of one measure over causes and age-sex groups, year 0, DAP set 0, for BPU b; with sex, only the age-sex
// groups whose label begins with that letter.
double unitSum(const VArray &a, int b, int measure, QChar sex = QChar())
{
    double sum = 0;
    for (int c = 0; c <= a.ubound(4); ++c)
        for (int g = 0; g <= a.ubound(5); ++g) {
            const vb::Variant &v = a(0, b, 0, c, g, measure);
            if (v.isNull() || v.isEmpty())
                continue;
            if (!sex.isNull() && !vb::CStr(a(0, b, 0, c, g, 1)).startsWith(sex))
                continue;
            sum += vb::Val(vb::CStr(v));
        }
    return sum;
}

charts::frmnew *openCharts(shelltest::ShellRun &run, FRMMAINMENU &w, const QStringList &path)
{
    QAction *a = menuPath(w, path);
    EXPECT_NE(a, nullptr) << path.join(" > ").toStdString();
    if (!a)
        return nullptr;
    a->trigger();
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    return qobject_cast<charts::frmnew *>(run.ui.forms.loaded(QString::fromLatin1(charts::frmnew::kForm)));
}

QByteArray unzipped(const QString &zip, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// The cells of a sheet's XML: reference -> value (shared strings resolved).
std::map<QString, QString> sheetCells(const QByteArray &sheet, const QStringList &strings)
{
    std::map<QString, QString> cells;
    static const QRegularExpression cell(
        QStringLiteral("<c r=\"([A-Z]+[0-9]+)\"([^>]*)>(?:<f>[^<]*</f>)?<v>([^<]*)</v>"));
    for (auto m = cell.globalMatch(QString::fromUtf8(sheet)); m.hasNext();) {
        const auto hit = m.next();
        const bool shared = hit.captured(2).contains(QStringLiteral("t=\"s\""));
        cells[hit.captured(1)] = shared ? strings.value(hit.captured(3).toInt()) : hit.captured(3);
    }
    return cells;
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    static const QRegularExpression t(QStringLiteral("<t[^>]*>([^<]*)</t>"));
    for (auto m = t.globalMatch(QString::fromUtf8(xml)); m.hasNext();)
        out << m.next().captured(1);
    return out;
}

} // namespace

TEST(ChartResults, BpuChartsShowTheSharesRatiosAndGroupsOfTheResults)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    const ResultArrays &r = run.state.results;
    const int bpus = r.ArrYld.ubound(2) + 1;

    charts::frmnew *chart = openCharts(run, *w, {"Results", "District", "Graphs"});
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    const charts::ChartState &s = charts::chartHost()->state;
    ASSERT_EQ(s.chartCount(), 9);
    EXPECT_EQ(s.level, charts::ChartLevel::Bpu);

    // Charts 0 to 3: each BPU's share of the total, one point per BPU.
    struct Share {
        const VArray *arr;
        int measure;
    };
    const Share shares[] = {{&r.ArrYld, 2}, {&r.ArrYll, 2}, {&r.ArrDaly, 2}, {&r.ArrDaly, 3}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        double total = 0;
        for (int b = 0; b < bpus; ++b)
            total += unitSum(*shares[k].arr, b, shares[k].measure);
        ASSERT_GT(total, 0);
        const chart::ChartModel &m = chart->MSChart1();
        ASSERT_EQ(m.pointCount(), bpus);
        for (int b = 0; b < bpus; ++b) {
            EXPECT_NEAR(m.value(1, b + 1), unitSum(*shares[k].arr, b, shares[k].measure) / total * 100, 0.005);
            EXPECT_TRUE(m.pointName(b + 1).startsWith(vb::CStr(run.state.ctx.VctrBPULst.array()(b)) + "("));
        }
        chart->cmdNext_Click();
    }
    // Chart 5: the age shares of each BPU make 100.
    chart->cmdNext_Click();
    {
        const chart::ChartModel &m = chart->MSChart1();
        ASSERT_EQ(m.rowCount(), bpus);
        for (int b = 1; b <= bpus; ++b) {
            double sum = 0;
            for (int c = 1; c <= m.columnCount(); ++c)
                sum += m.data(b, c);
            EXPECT_NEAR(sum, 100.0, 0.001 * m.columnCount()) << "BPU " << b;
        }
    }
    // Chart 6: male over female YLD and YLL.
    chart->cmdNext_Click();
    for (int b = 0; b < bpus; ++b) {
        const chart::ChartModel &m = chart->MSChart1();
        EXPECT_NEAR(m.data(b + 1, 1), unitSum(r.ArrYld, b, 2, 'M') / unitSum(r.ArrYld, b, 2, 'F'), 0.0005);
        EXPECT_NEAR(m.data(b + 1, 2), unitSum(r.ArrYll, b, 2, 'M') / unitSum(r.ArrYll, b, 2, 'F'), 0.0005);
    }
    // Charts 7 and 8: the group shares of a BPU with burden make 100.
    for (int k = 7; k <= 8; ++k) {
        chart->cmdNext_Click();
        const chart::ChartModel &m = chart->MSChart1();
        for (int b = 1; b <= m.rowCount(); ++b) {
            double sum = 0;
            for (int c = 1; c <= m.columnCount(); ++c)
                sum += m.data(b, c);
            EXPECT_NEAR(sum, 100.0, 0.002 * m.columnCount()) << "chart " << k << " BPU " << b;
        }
    }
    EXPECT_TRUE(run.ui.prompter.boxes().empty()) << run.ui.prompter.texts().join(" | ").toStdString();

    // The PAG1 set replaces the charts on show: its points are the aggregates and its shares sum their BPUs.
    chart = openCharts(run, *w, {"Results", "Province", "Graphs"});
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(s.level, charts::ChartLevel::Pag1);
    EXPECT_EQ(s.iCrntGph, 0);
    const VArray &pags = run.state.ctx.VctrPAG1Lst.array();
    double total = 0;
    std::vector<double> byPag(size_t(pags.ubound(1) + 1), 0.0);
    for (int p = 0; p <= pags.ubound(1); ++p) {
        db::Recordset rs = run.state.db.dbMain.openRecordset(
            QStringLiteral("SELECT BPUID FROM \"_DctBPU\" WHERE PAG1Id = ? AND BDSId = ?"),
            {pags(p), vb::Variant(run.state.ctx.sBDSId)});
        for (; !rs.eof(); rs.moveNext())
            for (int b = 0; b < bpus; ++b)
                if (vb::cellEquals(run.state.ctx.VctrBPULst.array()(b), rs.value(0)))
                    byPag[size_t(p)] += unitSum(r.ArrYld, b, 2);
        total += byPag[size_t(p)];
    }
    const chart::ChartModel &m = chart->MSChart1();
    ASSERT_EQ(m.pointCount(), pags.ubound(1) + 1);
    for (int p = 0; p <= pags.ubound(1); ++p)
        EXPECT_NEAR(m.value(1, p + 1), byPag[size_t(p)] / total * 100, 0.005) << "PAG1 " << p;
    chart->cmdlast_Click();
    EXPECT_TRUE(chart->MSChart1().title.text.endsWith(QStringLiteral("Province")))
        << chart->MSChart1().title.text.toStdString();

    // A build that fails says why, leaves the charts on show as they were, and stops the busy sound.
    const int serial = s.buildSerial;
    QFile::remove(QDir(demo.path).filePath(QStringLiteral("Gph.stp")));
    run.ui.prompter.reset();
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Gph.stp is not existing, Graphs cannot be displayed"));
    menuPath(*w, {"Results", "District", "Graphs"})->trigger();
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(s.buildSerial, serial);
    EXPECT_EQ(s.level, charts::ChartLevel::Pag1);
    ASSERT_FALSE(run.ui.sounds.calls().isEmpty());
    EXPECT_TRUE(run.ui.sounds.playing().isEmpty()) << run.ui.sounds.calls().join(" | ").toStdString();
}

// A chart over result cells without value says under it how many its figures lack, for the chart and DAP set
// shown.
TEST(ChartResults, AChartOverCellsWithoutValueSaysHowManyItLacks)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    VArray &daly = run.state.results.ArrDaly;
    daly.at({0, 1, 0, 0, 0, 2}) = vb::Variant::null();
    daly.at({0, 2, 0, 1, 0, 2}) = vb::Variant::null();
    charts::frmnew *chart = openCharts(run, *w, {"Results", "District", "Graphs"});
    ASSERT_NE(chart, nullptr);
    const QString note = QStringLiteral("These figures lack 2 result cells without value.");
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        const bool idaly = k == 2 || k == 5 || k == 7;
        EXPECT_EQ(chart->MSChart1().footnote.text.contains(note), idaly)
            << chart->MSChart1().footnote.text.toStdString();
        if (k < 8)
            chart->cmdNext_Click();
    }
}

TEST(ChartResults, ChartDataWorkbookHoldsNineSheetsOfTheFirstDapSet)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    QAction *exportData = menuPath(*w, {"Results", "District", "Graph Export Data"});
    ASSERT_NE(exportData, nullptr);

    // No sheet names yet: Yes opens the Preferences on their export page and writes nothing.
    run.ui.prompter.answerMsg(ui::vbYes,
                              QStringLiteral("Sheet Names are not specified. Do you want to specify them? "));
    exportData->trigger();
    EXPECT_TRUE(run.ui.forms.isVisible(QString::fromLatin1(formname::frmVORNSetup)));
    EXPECT_FALSE(QDir(demo.path).exists(QStringLiteral("DEMO/Data")));
    run.ui.forms.hide(QString::fromLatin1(formname::frmVORNSetup));

    // No takes the defaults.
    run.ui.prompter.answerMsg(ui::vbNo, QStringLiteral("Sheet Names are not specified. Do you want to specify them? "));
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The data are stored in the file path :"));
    exportData->trigger();
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    ASSERT_NE(run.ui.prompter.last(), nullptr);
    const QString book = run.ui.prompter.last()->text.mid(
        QStringLiteral("The data are stored in the file path :").size());
    ASSERT_TRUE(book.endsWith(QStringLiteral("/Data/GphData.xlsx"))) << book.toStdString();
    ASSERT_TRUE(QFile::exists(book));
    EXPECT_EQ(run.ui.forms.loaded(QString::fromLatin1(charts::frmnew::kForm)), nullptr) << "no chart window";

    const QByteArray workbook = unzipped(book, QStringLiteral("xl/workbook.xml"));
    for (int k = 1; k <= 9; ++k)
        EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"Sheet %1\"").arg(k).toUtf8())) << k;
    const QStringList strings = sharedStrings(unzipped(book, QStringLiteral("xl/sharedStrings.xml")));
    const auto cells = sheetCells(unzipped(book, QStringLiteral("xl/worksheets/sheet1.xml")), strings);
    const ResultArrays &r = run.state.results;
    double total = 0;
    for (int b = 0; b <= r.ArrYld.ubound(2); ++b)
        total += unitSum(r.ArrYld, b, 2);
    for (int b = 0; b <= r.ArrYld.ubound(2); ++b) {
        const QString row = QString::number(b + 1);
        ASSERT_EQ(cells.count(QStringLiteral("A") + row), 1u) << "row " << b + 1;
        EXPECT_EQ(cells.at(QStringLiteral("A") + row), vb::CStr(run.state.ctx.VctrBPULst.array()(b)));
        EXPECT_NEAR(cells.at(QStringLiteral("B") + row).toDouble(), unitSum(r.ArrYld, b, 2) / total * 100, 0.005);
    }
    EXPECT_EQ(cells.count(QStringLiteral("C1")), 0u) << "no header or other cell";

    // An existing workbook: No keeps it as it was.
    const QByteArray before = vorntest::readFileBytes(book);
    run.ui.prompter.answerMsg(ui::vbNo, QStringLiteral("File Already Exists! Do you want to replace it?"));
    exportData->trigger();
    EXPECT_EQ(vorntest::readFileBytes(book), before);

    // A build that fails writes nothing: the old workbook stays and no success is reported.
    QFile::remove(QDir(demo.path).filePath(QStringLiteral("Gph.stp")));
    run.ui.prompter.reset();
    run.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Gph.stp is not existing, Graphs cannot be displayed"));
    exportData->trigger();
    EXPECT_TRUE(run.ui.prompter.unexpected().empty()) << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(run.ui.prompter.boxes().size(), 1u) << run.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(vorntest::readFileBytes(book), before);
}

// While the charts are built and drawn the main bar is up and the cursor is the hourglass; both are gone after.
TEST(ChartResults, TheMainBarAndTheWaitCursorShowWhileTheChartsAreMade)
{
    DemoFolder demo;
    shelltest::ShellRun run(demo.path);
    FRMMAINMENU *w = startWithDalys(run);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    int seenBusy = 0, seenWithoutHourglass = 0;
    QObject::connect(w->ProgressBar1(), &QProgressBar::valueChanged, w, [&] {
        const QCursor *c = QApplication::overrideCursor();
        if (w->isProgressShown())
            (c && c->shape() == Qt::WaitCursor ? seenBusy : seenWithoutHourglass)++;
    });
    charts::frmnew *chart = openCharts(run, *w, {"Results", "District", "Graphs"});
    ASSERT_NE(chart, nullptr);
    EXPECT_GT(seenBusy, 2) << "the bar moves while the charts are built and drawn";
    EXPECT_EQ(seenWithoutHourglass, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(w->isProgressShown());
}
