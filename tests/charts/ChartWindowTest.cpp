// The chart window on a chart set held in memory: paging, the DAP list and caption, the data grid switch, the
// property editor following the chart shown, the pictures saved and the caller-filled chart.
#include "QtPrint.h"
#include "TestDirs.h"
#include "charts/ChartsMenu.h"
#include "charts/DrawChart.h"
#include "charts/GphStp.h"
#include "charts/frmChgPrpty.h"
#include "charts/frmnew.h"
#include "platform/chart/Picture.h"
#include "platform/ui/FormRegistry.h"
#include "GTestServices.h"
#include "platform/value/Runtime.h"
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QScreen>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::charts;
using vb::Variant;
using vb::VArray;

namespace {

// Three units, two DAP sets; chart k column c of unit u in DAP set d holds (k + 1) * 10 + u + c + 100 * d.
struct Fixture {
    // Services for one test, set up before the other members because the constructor registers and
    // shows the window through ui.forms and the tests queue message box answers on ui.prompter.
    ui::GTestServices ui;
    std::unique_ptr<QTemporaryDir> dir = vorntest::makeTempDir();
    VornSettings settings;
    StudyContext study;
    ResultArrays results;
    StudyDbState db;
    ErrList errors;
    ComputeSession session;
    ui::PrompterNotices boxes;
    ChartHost host;
    frmnew *window = nullptr;

    Fixture()
    {
        settings.sStatOutPath = dir->filePath(QStringLiteral("out"));
        study.sBDSId = QStringLiteral("S1");
        // The session and the host keep plain addresses of sibling members, so a fixture must stay
        // where it was built. The tests hold it as a local variable and do not pass it on.
        session.settings = &settings;
        session.study = &study;
        session.results = &results;
        session.studyDb = &db;
        session.errors = &errors;
        host.env.session = &session;
        host.notices = &boxes;
        ChartState &s = host.state;
        // The property rows come from the shared settings file. The lists below are sized by
        // chartCount() but filled up to kChartCount, so at least kChartCount charts must be
        // present after this step.
        ReadGphStp(QDir(vorntest::sharedDataDir()).filePath(QStringLiteral("Gph.stp")), s, ChartLevel::Bpu, {});
        // Value columns per chart. One column makes the units points of a single row, as in chart
        // 0; with more, each unit is a row and each column a series, as in chart 4.
        const int columns[kChartCount] = {1, 1, 1, 1, 2, 3, 2, 3, 3};
        s.ArrGphData.assign(size_t(s.chartCount()), Variant());
        s.ArrGphHdrs.assign(size_t(s.chartCount()), Variant());
        s.VctrGphSrsLbls = VArray({{0, s.chartCount() - 1}});
        for (int k = 0; k < kChartCount; ++k) {
            // The dimensions are year (only 0), unit 0 to 2, DAP set 0 to 1 and column. Column 0
            // holds the unit's name, so the values start at column 1, and the header list is laid
            // out the same way.
            VArray a({{0, 0}, {0, 2}, {0, 1}, {0, columns[k]}});
            VArray h({{0, columns[k]}});
            h(0) = Variant(QStringLiteral("BPUID"));
            QStringList names;
            for (int c = 1; c <= columns[k]; ++c) {
                h(c) = Variant(QStringLiteral("Col %1").arg(c));
                names << QStringLiteral("S%1").arg(c);
            }
            for (int u = 0; u < 3; ++u)
                for (int d = 0; d < 2; ++d) {
                    a(0, u, d, 0) = Variant(QStringLiteral("U%1").arg(u + 1));
                    // For chart 4, unit 1, column 2 this gives 50 + 1 + 2 = 53 in DAP set 0 and
                    // 153 in set 1. The hundreds tell the sets apart, so a test sees at once which
                    // one was drawn.
                    for (int c = 1; c <= columns[k]; ++c)
                        a(0, u, d, c) = Variant(double((k + 1) * 10 + u + c + 100 * d));
                }
            s.ArrGphData[size_t(k)] = a;
            s.ArrGphHdrs[size_t(k)] = h;
            // One comma-separated list per chart, here "S1,S2,S3" for three columns. Showing the
            // charts replaces it with group names for chart 7, which the paging test checks.
            s.VctrGphSrsLbls(k) = Variant(names.join(QLatin1Char(',')));
        }
        // Each row is the set's number, discount rate, K, Beta and C, in the order the caption
        // names them. The second row has K 0 so that the shorter caption without age weights is
        // covered too.
        VArray dap({{0, 1}, {0, 4}});
        const double rows[2][5] = {{1, 0.03, 1, 0.04, 0.1658}, {2, 0, 0, 0, 0}};
        for (int d = 0; d < 2; ++d)
            for (int c = 0; c < 5; ++c)
                dap(d, c) = Variant(rows[d][c]);
        s.MtxDAP = dap;
        s.sBDSId = study.sBDSId;
        // The registry makes the window from this factory on the form<> call below, when the chart
        // state is already complete. The window is found again later under the same kForm name.
        ui.forms.registerForm(QString::fromLatin1(frmnew::kForm), [this] { return new frmnew(host); });
        window = ui.forms.form<frmnew>(QString::fromLatin1(frmnew::kForm));
        window->showCharts();
    }
    const ChartState &state() const { return host.state; }
};

} // namespace

TEST(ChartWindow, PagesThroughTheChartsAndSwitchesTheDapSet)
{
    Fixture f;
    frmnew &w = *f.window;
    EXPECT_TRUE(w.isVisible());
    // Whole on the screen, however small the screen.
    ASSERT_NE(w.screen(), nullptr);
    // frameGeometry() includes the title bar and borders, so a window whose inner area fits but
    // whose frame sticks out fails here.
    EXPECT_TRUE(w.screen()->availableGeometry().contains(w.frameGeometry()))
        << w.frameGeometry().width() << "x" << w.frameGeometry().height() << " on "
        << w.screen()->availableGeometry().width() << "x" << w.screen()->availableGeometry().height();
    EXPECT_EQ(
        w.windowTitle(),
        QStringLiteral(
            "Burden Of Disease with DAP Values: Study S1, by BPU, DAP 1: discount rate 0.03, K 1, Beta 0.04, C 0.1658"));
    ASSERT_EQ(w.cmvorn()->count(), 2);
    EXPECT_EQ(w.cmvorn()->itemText(0), QStringLiteral("DAP 1: discount rate 0.03, K 1, Beta 0.04, C 0.1658"));
    // Chart 0 has one value column: the units are the points of one row, labelled with their values.
    EXPECT_EQ(w.MSChart1().rowCount(), 1);
    // Label and value follow the fixture's formula: the second unit of chart 0 is 10 + 1 + 1 = 12,
    // shown with two decimals, and the third is 10 + 2 + 1 = 13.
    ASSERT_EQ(w.MSChart1().columnCount(), 3);
    EXPECT_EQ(w.MSChart1().columnLabel(2, 1), QStringLiteral("U2(12.00)"));
    EXPECT_DOUBLE_EQ(w.MSChart1().data(1, 3), 13.0);

    // The window already shows chart 0, so asking for the first chart brings the notice and
    // disables the button instead of moving.
    f.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Begin Of Charts"));
    w.cmdFirst_Click();
    EXPECT_FALSE(w.findChild<QWidget *>(QStringLiteral("cmdFirst"))->isEnabled());
    w.cmdNext_Click();
    w.cmdNext_Click();
    w.cmdNext_Click();
    w.cmdNext_Click();
    EXPECT_EQ(f.state().iCrntGph, 4);
    // Chart 4: three rows (units) of two series.
    EXPECT_EQ(w.MSChart1().rowCount(), 3);
    EXPECT_EQ(w.MSChart1().seriesCount(), 2);
    // Rows and series count from 1 in the chart model but from 0 in the fixture, so (2, 2) is unit
    // 1, column 2: 50 + 1 + 2.
    EXPECT_DOUBLE_EQ(w.MSChart1().data(2, 2), 53.0);
    EXPECT_EQ(w.MSChart1().rowLabel(3, 1), QStringLiteral("U3"));

    // Another DAP set: its figures, and the caption names its parameters.
    w.cmvorn()->setCurrentIndex(1);
    w.cmvorn_Click(1);
    EXPECT_EQ(f.state().iGphDAP, 1);
    EXPECT_DOUBLE_EQ(w.MSChart1().data(2, 2), 153.0);
    // The second DAP row has K 0, so the caption leaves out Beta and C and says there are no age
    // weights.
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("DAP 2: discount rate 0, K 0 (no age weights)")))
        << w.windowTitle().toStdString();

    w.cmdlast_Click();
    EXPECT_EQ(f.state().iCrntGph, 8);
    // Chart 8 is the last one. A further step reports the end and leaves the index at 8, so
    // stepping back afterwards lands on 7 and does not wrap round.
    f.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("End Of Charts"));
    w.cmdNext_Click();
    EXPECT_EQ(f.state().iCrntGph, 8);
    EXPECT_FALSE(w.findChild<QWidget *>(QStringLiteral("cmdNext"))->isEnabled());
    w.cmdprevious_Click();
    EXPECT_EQ(f.state().iCrntGph, 7);
    // Charts 7 and 8 name as many groups as they have columns.
    EXPECT_EQ(vb::CStr(f.state().VctrGphSrsLbls(7)), QStringLiteral("Group I,Group II,Group III"));
    EXPECT_EQ(w.MSChart1().columnLabel(2, 1), QStringLiteral("Group II"));
    EXPECT_TRUE(f.ui.prompter.unexpected().empty()) << f.ui.prompter.texts().join(" | ").toStdString();
}

TEST(ChartWindow, DataGridSwitchFollowsTheChartsOwnSetting)
{
    Fixture f;
    frmnew &w = *f.window;
    QPushButton *sw = w.button("CmbShowData");
    EXPECT_FALSE(w.FlxGrdGph()->isVisible());
    EXPECT_EQ(sw->text(), QStringLiteral("Show Data"));
    w.CmbShowData_Click();
    // The switch is stored as the text "True" in chart 0's own property row, not as a state of the
    // window. That is why paging away and back restores it.
    EXPECT_EQ(vb::CStr(f.state().property(0, prp::PrpShowData)), QStringLiteral("True"));
    EXPECT_TRUE(w.FlxGrdGph()->isVisible());
    EXPECT_EQ(sw->text(), QStringLiteral("Hide Data"));
    // Row 0 of the grid holds the headers, column 1 the unit names and column 2 the first value
    // column, so the second unit stands in row 2.
    EXPECT_EQ(w.FlxGrdGph()->model().textMatrix(0, 2), QStringLiteral("Col 1"));
    EXPECT_EQ(w.FlxGrdGph()->model().textMatrix(2, 1), QStringLiteral("U2"));
    // With the grid open the chart is 500 narrower than vChartSize; with it closed, 2500 wider.
    // Opening the grid therefore takes 3000 from the chart's width.
    EXPECT_DOUBLE_EQ(w.MSChart1().width, f.state().vChartSize - 500);
    // Paging away and back: the switch says what it will do for the chart shown.
    w.cmdNext_Click();
    EXPECT_EQ(sw->text(), QStringLiteral("Show Data"));
    w.cmdprevious_Click();
    EXPECT_EQ(sw->text(), QStringLiteral("Hide Data"));
    w.CmbShowData_Click();
    EXPECT_FALSE(w.FlxGrdGph()->isVisible());
    EXPECT_DOUBLE_EQ(w.MSChart1().width, f.state().vChartSize + 2500);
}

TEST(ChartWindow, EditorAppliesLiveAndFollowsTheChartShown)
{
    Fixture f;
    frmnew &w = *f.window;
    w.CmdChgPrp_Click();
    frmChgPrpty *e = w.editor();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("Entry Form to Change the current chart Properties"));
    // The matrix before any edit. The rows of charts 1 and 2 are compared with it further down to
    // show that edits to chart 0 did not spill over.
    const VArray before = f.state().MtxGphPrpty;

    // Choosing "2D Line" stores its code and redraws at once.
    QComboBox *type = e->combo(QStringLiteral("CmbChtTy"));
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex(), so the
    // test emits it to stand for the user's pick.
    type->setCurrentIndex(3);
    emit type->activated(3);
    EXPECT_EQ(f.state().property(0, prp::PrpChtTy).toInt(), 3);
    EXPECT_EQ(w.MSChart1().chartType, 3);
    // Colours typed and confirmed with Enter.
    e->text(QStringLiteral("txtColColrs"))->setText(QStringLiteral("10,20,30"));
    e->enterPressed(QStringLiteral("txtColColrs"));
    ASSERT_TRUE(w.MSChart1().series(1).fill.has_value());
    EXPECT_EQ(*w.MSChart1().series(1).fill, (chart::Rgb{10, 20, 30}));

    // A font size of 20 is refused and the stored size comes back.
    f.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Font size Should be less than 20"));
    e->text(QStringLiteral("txtFntSz"))->setText(QStringLiteral("20"));
    e->enterPressed(QStringLiteral("txtFntSz"));
    EXPECT_EQ(e->text(QStringLiteral("txtFntSz"))->text(), vb::CStr(f.state().property(0, prp::PrpChtTitleFntSz)));

    // After paging, the editor shows chart 1 and an apply leaves chart 1's row as it was.
    w.cmdNext_Click();
    // A list position equals the type code except for code 14, which stands at position 10, so the
    // code has to be translated before the comparison.
    EXPECT_EQ(type->currentIndex(), vb::CInt(before(1, prp::PrpChtTy)) == 14 ? 10 : vb::CInt(before(1, prp::PrpChtTy)));
    // Applies the editor's fields to the chart shown. Had paging left chart 0's values in them,
    // this call would write those values into chart 1's row.
    e->ChgReflt();
    // Val() compares the numbers whatever their spelling, but it gives 0 for an empty text as well
    // as for "0", so the second check tells those two apart. Texts that do not begin with a number
    // are compared only for being empty or not.
    for (int k = 0; k < prp::kCount; ++k) {
        if (k == prp::PrpShowData || k == prp::PrpSpare0 || k == prp::PrpPlotSngl || k == prp::PrpChtFlag)
            continue;
        EXPECT_EQ(vb::Val(vb::CStr(f.state().property(1, k))), vb::Val(vb::CStr(before(1, k)))) << "property " << k;
        EXPECT_EQ(vb::CStr(f.state().property(1, k)).isEmpty(), vb::CStr(before(1, k)).isEmpty()) << "property " << k;
    }
    EXPECT_EQ(f.state().property(0, prp::PrpChtTy).toInt(), 3) << "chart 0 keeps its edit";
    EXPECT_EQ(vb::CStr(f.state().property(2, prp::PrpChtTitle)), vb::CStr(before(2, prp::PrpChtTitle)));
    // A fill pattern for one named series changes the chart shown, not the matrix.
    const VArray matrix = f.state().MtxGphPrpty;
    e->SSTab1()->setCurrentIndex(5);
    QComboBox *series = e->combo(QStringLiteral("CmbSeries"));
    ASSERT_GT(series->count(), 0);
    QComboBox *pattern = e->combo(QStringLiteral("CmbpatternFillSty"));
    pattern->setCurrentIndex(15); // "Grid"
    e->CmbpatternFillSty_Click();
    // A pattern chosen while no series is selected has no target, so the brush keeps style 1. Once
    // list entry 0 is selected, the same call reaches series(1), as the model counts series from
    // 1.
    EXPECT_EQ(w.MSChart1().series(1).brushStyle, 1) << "no series chosen: nothing changes";
    series->setCurrentIndex(0);
    e->CmbpatternFillSty_Click();
    EXPECT_EQ(w.MSChart1().series(1).brushStyle, 2);
    EXPECT_EQ(w.MSChart1().series(1).patternIndex, 15);
    EXPECT_TRUE(f.state().MtxGphPrpty.sameAs(matrix));
    // Closing the chart window must take the editor with it, since the editor works on the chart
    // shown there.
    w.cmdClose_Click();
    EXPECT_EQ(w.editor(), nullptr);
}

TEST(ChartWindow, EditorMovesAndTurnsTheTitlesOnTheChartShown)
{
    Fixture f;
    frmnew &w = *f.window;
    w.cmdNext_Click();
    w.cmdNext_Click();
    w.cmdNext_Click();
    w.cmdNext_Click(); // chart 4: bars with both axes
    w.CmdChgPrp_Click();
    frmChgPrpty *e = w.editor();
    ASSERT_NE(e, nullptr);
    // Sets a list and emits activated as a user's choice would. A failed ASSERT in here leaves
    // only the lambda: the test is marked failed but carries on with its next step.
    auto choose = [&](const char *name, int index) {
        QComboBox *c = e->combo(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        c->setCurrentIndex(index);
        emit c->activated(index);
    };
    QWidget *chartArea = w.findChild<QChartView *>();
    ASSERT_NE(chartArea, nullptr);
    // Looks a part of the window up by object name at each call, so a title block that was made
    // anew by a redraw is still found.
    auto block = [&](const char *name) { return w.findChild<QWidget *>(QString::fromLatin1(name)); };
    QApplication::processEvents();
    // The title to the bottom, reading up; the value-axis title across, beside the axis; inside ticks on X.
    choose("CmbChtTitleLoc", 6);
    choose("CmbChtTitleOrnt", 2);
    choose("CmbAxisYTitleOrnt", 0);
    choose("CmbTickXStyle", 2);
    QApplication::processEvents();
    EXPECT_EQ(f.state().property(4, prp::PrpChtTitleLoc).toInt(), 6);
    EXPECT_EQ(w.MSChart1().title.location, 6);
    QWidget *title = block("chartTitle");
    ASSERT_NE(title, nullptr);
    // The title and the chart view are compared in the window's coordinates; positions relative to
    // their own parents might not be comparable. The title must start at or below the view's lower
    // edge.
    const QPoint titleTop = title->mapTo(&w, QPoint(0, 0));
    EXPECT_GE(titleTop.y(), chartArea->mapTo(&w, QPoint(0, chartArea->height())).y());
    // The size hint shows the direction of the text: turned text asks for more height than width,
    // text running across for more width than height.
    EXPECT_GT(title->sizeHint().height(), title->sizeHint().width()) << "reads up";
    QWidget *yTitle = block("valueAxisTitle");
    ASSERT_NE(yTitle, nullptr);
    EXPECT_TRUE(yTitle->isVisible());
    EXPECT_GT(yTitle->sizeHint().width(), yTitle->sizeHint().height()) << "reads across";
    // In Qt Charts the axis line and its tick marks are shown or hidden together, so choosing
    // inside ticks must switch Qt's own line off.
    EXPECT_FALSE(w.findChild<QChartView *>()->chart()->axes(Qt::Horizontal).value(0)->isLineVisible());
    // Paging to the next chart draws it with its own settings.
    w.cmdNext_Click();
    QApplication::processEvents();
    EXPECT_EQ(w.MSChart1().title.location, f.state().property(5, prp::PrpChtTitleLoc).toInt());
    EXPECT_LE(block("chartTitle")->mapTo(&w, QPoint(0, 0)).y(), chartArea->mapTo(&w, QPoint(0, 0)).y());
}

TEST(ChartWindow, PicturesAreSavedAsTheKindChosen)
{
    Fixture f;
    frmnew &w = *f.window;
    // Save: the study's Graphs folder, the title made safe as the file name, a metafile.
    f.host.state.propertyRef(0, prp::PrpChtTitle) = Variant(QStringLiteral("YLD % by BPU / 1:2"));
    w.redraw();
    f.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The Current Mschart is saved in the following path: "));
    w.cmdSave_Click();
    const QString saved = QDir(f.settings.sStatOutPath).filePath(QStringLiteral("S1/Graphs/YLD % by BPU _ 1_2.wmf"));
    ASSERT_TRUE(QFile::exists(saved)) << f.ui.prompter.texts().join(" | ").toStdString();
    EXPECT_EQ(vorntest::readFileBytes(saved).left(4), QByteArray("\xD7\xCD\xC6\x9A", 4));

    // Save As: each filter entry writes its own kind, the extension added when the name has none.
    struct Case {
        const char *name;
        int filter;
        const char *written;
        const char *format;
    };
    // The first three names have no extension and get the one of their filter entry. "d.png" is
    // saved under filter 1, which gave "a" a .bmp, so an extension typed by the user wins over the
    // filter.
    const Case cases[] = {
        {"a", 1, "a.bmp", "bmp"}, {"b", 3, "b.jpg", "jpeg"}, {"c", 4, "c.gif", "gif"}, {"d.png", 1, "d.png", "png"}};
    for (const Case &c : cases) {
        f.ui.prompter.answerFile(f.dir->filePath(QString::fromLatin1(c.name)), c.filter);
        f.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Saved Sucessfully"));
        w.cmdSaveAs_Click();
        QImageReader reader(f.dir->filePath(QString::fromLatin1(c.written)));
        EXPECT_EQ(reader.format(), QByteArray(c.format)) << c.name;
        // Reading the whole picture proves that the content can be decoded, not merely that the
        // file has the right name or beginning.
        EXPECT_FALSE(reader.read().isNull()) << c.name;
    }
    // Filter 2 is the metafile. It is checked by its first four bytes, like the saved file above,
    // and not through QImageReader as the other kinds are.
    f.ui.prompter.answerFile(f.dir->filePath(QStringLiteral("e")), 2);
    f.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Saved Sucessfully"));
    w.cmdSaveAs_Click();
    EXPECT_EQ(vorntest::readFileBytes(f.dir->filePath(QStringLiteral("e.wmf"))).left(4),
              QByteArray("\xD7\xCD\xC6\x9A", 4));

    // Save All: one file per chart, one summary, the chart shown before shown again.
    w.cmdNext_Click();
    // Chart 0's file exists from the Save above, so its replacement is asked about. Cancel must
    // not stop the run: the eight other files are still written, which makes nine.
    f.ui.prompter.answerMsg(ui::vbCancel, QStringLiteral("Already exists Do You want to replace "));
    f.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("All the Graphs are Stored in the  Directory: "));
    w.CmdSaveAll_Click();
    EXPECT_EQ(f.state().iCrntGph, 1);
    int files = 0;
    // Only the study's Graphs folder is counted. The Save As files went to the temporary folder
    // itself, so "e.wmf" does not add to the nine.
    for (QDirIterator it(QDir(f.settings.sStatOutPath).filePath(QStringLiteral("S1/Graphs")), {"*.wmf"}); it.hasNext();
         it.next())
        ++files;
    EXPECT_EQ(files, 9);
    EXPECT_TRUE(f.ui.prompter.unexpected().empty()) << f.ui.prompter.texts().join(" | ").toStdString();

    // The PAG1 set saves into its own folder, whichever set the window showed first.
    f.host.state.level = ChartLevel::Pag1;
    w.showCharts();
    f.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("The Current Mschart is saved in the following path: "));
    w.cmdSave_Click();
    EXPECT_TRUE(
        QFile::exists(QDir(f.settings.sStatOutPath).filePath(QStringLiteral("S1/PagGraphs/YLD % by BPU _ 1_2.wmf"))));

    // Print draws the chart at 10, 10; with no printer the box says so.
    w.cmdPaint_Click();
    // One print call makes one finished document with a single page, and the chart is on it as a
    // picture item.
    ASSERT_EQ(f.ui.printer.documents().size(), 1u);
    EXPECT_TRUE(f.ui.printer.documents()[0].ended);
    ASSERT_EQ(f.ui.printer.documents()[0].pages.size(), 1u);
    const auto &item = f.ui.printer.documents()[0].pages[0].items.at(0);
    EXPECT_TRUE(item.picture);
    EXPECT_EQ(item.x, 10);
    f.ui.printer.setAttached(false);
    f.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Printer is not attached"));
    w.cmdPaint_Click();

    // Copy puts the picture on the clipboard.
    f.ui.prompter.answerMsg(ui::vbOK, QStringLiteral("Chart is Copied into the clipboard"));
    w.cmdCopy_Click();
    EXPECT_FALSE(f.ui.clipboard.image().isNull());
}

TEST(ChartWindow, ACallerFilledChartShowsWithoutTheResultControls)
{
    Fixture f;
    chart::ChartModel m;
    // A line chart over three rows and two columns, r and r squared. Each column becomes a series,
    // hence the two series expected below.
    m.chartType = chart::type::Line2D;
    VArray table({{0, 2}, {0, 1}});
    for (int r = 0; r < 3; ++r) {
        table(r, 0) = Variant(double(r));
        table(r, 1) = Variant(double(r * r));
    }
    m.setChartData(table);
    m.title.text = QStringLiteral("Sprague Interpolator Error!!!");
    m.title.font = {QStringLiteral("Arial"), 15, 0};
    // The fixture has already shown its result charts in this window, so the call must replace the
    // model and also hide the controls that belong to results.
    ASSERT_TRUE(showCallerChart(m));
    // The window is looked up by name again, so the test does not rely on the call having kept the
    // one the fixture opened.
    frmnew *w = qobject_cast<frmnew *>(f.ui.forms.loaded(QString::fromLatin1(frmnew::kForm)));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->interpolatorMode());
    EXPECT_EQ(w->MSChart1().seriesCount(), 2);
    EXPECT_EQ(w->MSChart1().title.text, QStringLiteral("Sprague Interpolator Error!!!"));
    EXPECT_FALSE(w->cmvorn()->isVisible());
    EXPECT_FALSE(w->button("CmdSaveAll")->isVisible());
    EXPECT_TRUE(w->button("cmdSave")->isVisible());
    // The caption normally names the study and the DAP set, neither of which applies to a chart
    // filled by a caller.
    EXPECT_TRUE(w->windowTitle().isEmpty());
}

TEST(ChartWindow, PicturesOfEachChartForALook)
{
    // Leaves a picture of the window at each chart when VORN_SCREENSHOT_DIR names a folder.
    const QString shots = qEnvironmentVariable("VORN_SCREENSHOT_DIR");
    // Without the variable the test counts as skipped and ends here, before a window is opened.
    if (shots.isEmpty())
        GTEST_SKIP();
    Fixture f;
    frmnew &w = *f.window;
    w.resize(1200, 800);
    for (int k = 0; k < kChartCount; ++k) {
        if (k > 0)
            w.cmdNext_Click();
        // Lets pending layout and paint events run first, so that the picture shows the chart just
        // paged to.
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(shots).filePath(QStringLiteral("chart-window-%1.png").arg(k))));
    }
}
