// The interpolator on a typed five-year series: single years against the published middle multipliers and the
// group totals, the open last group, the minimum of six groups, the sudden-change signal, both regroupings, the
// output-age checks, the error chart's points, and its files: import by kind and header, save to the five kinds.
#include "QtPrint.h"
#include "TestErrors.h"
#include "TestDirs.h"
#include "demography/Interpolator.h"
#include "demography/InterpolatorFiles.h"
#include "platform/db/Database.h"
#include "platform/value/Runtime.h"
#include "util/ExportArr.h"
#include "util/ImportToArr.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::demog;
using vb::Variant;
using vb::VArray;

namespace {
// The exchange engine's boxes go to the program's prompter, as the windows send them.
vorn::ui::PrompterNotices programBoxes;

// EXPECT is used because an ASSERT needs a function returning void. A failed load is therefore
// recorded, and the caller goes on with whatever panels were filled, so look at this failure
// before the ones that follow it.
SpragueCoefficients shippedPanels()
{
    SpragueCoefficients c;
    EXPECT_EQ(LoadSpragueCoefficients(vorntest::shippedSetupFile(), c), PanelLoad::Loaded);
    return c;
}

// Seventeen groups 0 .. 80 falling smoothly.
QStringList typedSeries()
{
    QStringList s;
    // The series is linear: 12000 for group 0, 11400 for group 1, down to 2400 for group 16.
    // Expected sums further down can be worked out by hand from these steps of 600.
    for (int g = 0; g <= 16; ++g)
        s << QString::number(12000 - 600 * g);
    return s;
}

// Each label is the group's starting age, and an open series has "-w" put on its last one:
// labels(17, true) ends in "80-w", labels(17, false) in "80". An open series needs at least one
// group, because last() must not be called on an empty list.
QStringList labels(int groups, bool open)
{
    QStringList l;
    for (int g = 0; g < groups; ++g)
        l << QString::number(5 * g);
    if (open)
        l.last() += QStringLiteral("-w");
    return l;
}

// A single-year cell may hold text such as ".25" or a plain number, depending on the decimals
// asked for. Going through text and back reads both forms with one helper.
double num(const Variant &v)
{
    return vb::Val(vb::CStr(v));
}

// Labels are made from the number of figures, so the two lists cannot differ in length here. The
// input carries one series; a test that wants deaths as well sets both and deaths on the returned
// value.
InterpolationInput oneSeries(const QStringList &figures, bool open, const QStringList &ages, bool exact = false)
{
    InterpolationInput in;
    in.labels = labels(int(figures.size()), open);
    in.population = figures;
    in.outputAges = ages;
    in.exactAge = exact;
    in.decimals = 2;
    return in;
}

} // namespace

TEST(Interpolator, SingleYearsAreTheSpragueMultipliersAppliedToTheGroups)
{
    const SpragueCoefficients panels = shippedPanels();
    const QStringList figures = typedSeries();
    InterpolationInput in = oneSeries(figures, false, {"0"});
    // The multipliers have four decimals and the figures are whole numbers, so the products fit in
    // six places. With the helper's two places, rounding could exceed the 1e-6 allowed below.
    in.decimals = 6;
    const InterpolationResult r = interpolate(in, panels);
    ASSERT_EQ(r.status, InterpolationResult::Status::Done) << r.message.toStdString();
    // Closed last group: it only shapes the groups before it.
    ASSERT_EQ(r.singleYears.ubound(1), 79);

    // The published multipliers of a middle group (groups g-2 .. g+2 into the five single years of group g).
    const double middle[5][5] = {{-0.0128, 0.0848, 0.1504, -0.0240, 0.0016},
                                 {-0.0016, 0.0144, 0.2224, -0.0416, 0.0064},
                                 {0.0064, -0.0336, 0.2544, -0.0336, 0.0064},
                                 {0.0064, -0.0416, 0.2224, 0.0144, -0.0016},
                                 {0.0016, -0.0240, 0.1504, 0.0848, -0.0128}};
    // A middle group needs two neighbours on each side, so g may run from 2 to 14 here. For g = 2
    // and i = 0 the sum is -0.0128 * 12000 + 0.0848 * 11400 + 0.1504 * 10800 - 0.0240 * 10200 +
    // 0.0016 * 9600 = 2208, the figure expected at age 10.
    for (int g : {2, 7, 13}) {
        for (int i = 0; i < 5; ++i) {
            double expected = 0;
            for (int c = 0; c < 5; ++c)
                expected += middle[i][c] * figures[g - 2 + c].toDouble();
            EXPECT_NEAR(num(r.singleYears(5 * g + i, 1)), expected, 1e-6) << "group " << g << " year " << i;
        }
    }
    // Every split group keeps its total, the first and last panels included.
    for (int g = 0; g < 16; ++g) {
        double sum = 0;
        for (int i = 0; i < 5; ++i)
            sum += num(r.singleYears(5 * g + i, 1));
        // Five figures rounded to six places can miss the total by 2.5e-6 at most, well inside
        // this tolerance. Group 16 is not looped over because, being closed, it has no single
        // years of its own.
        EXPECT_NEAR(sum, figures[g].toDouble(), 1e-4) << "group " << g;
    }
}

TEST(Interpolator, FiguresAreFormattedWithTheLifeTableDecimals)
{
    struct Case {
        double value;
        int decimals;
        const char *text; // null: the whole part as a number
        double number;
    };
    const Case cases[] = {
        {1234.5, 2, "1234.5", 0}, {0.25, 2, ".25", 0},     {10.336, 2, "10.34", 0},
        {12.9, 0, nullptr, 12},   {12.9, -1, nullptr, 12},
    };
    for (const Case &c : cases) {
        const Variant v = formatSingleYear(c.value, c.decimals);
        // The text pointer selects the check: when it is set, the number column of the case is not
        // looked at.
        if (c.text) {
            EXPECT_EQ(vb::CStr(v), QString::fromLatin1(c.text)) << c.value;
        } else {
            EXPECT_FALSE(v.isString()) << c.value;
            EXPECT_EQ(v.toDouble(), c.number) << c.value;
        }
    }
    // An empty setting falls back to two decimals, while a setting with words after the number is
    // read by its leading digits.
    EXPECT_EQ(singleYearDecimals(Variant()), 2);
    EXPECT_EQ(singleYearDecimals(Variant(QStringLiteral("3 places"))), 3);
}

// Six closed groups split five of them, 5 * 5 = 25 rows, so the last index is 24. Opening the last
// group adds one row, index 25, which carries the group's whole figure of 400 unsplit at age 25.
TEST(Interpolator, TheOpenLastGroupAddsItsFigureAsTheLastAgeAndSixGroupsAreTheMinimum)
{
    const SpragueCoefficients panels = shippedPanels();
    const QStringList six{"500", "480", "470", "450", "430", "400"};
    const InterpolationResult closed = interpolate(oneSeries(six, false, {"0"}), panels);
    ASSERT_EQ(closed.status, InterpolationResult::Status::Done);
    EXPECT_EQ(closed.openFlag, 0);
    EXPECT_EQ(closed.singleYears.ubound(1), 24);

    const InterpolationResult open = interpolate(oneSeries(six, true, {"0"}), panels);
    ASSERT_EQ(open.status, InterpolationResult::Status::Done);
    EXPECT_EQ(open.openFlag, 1);
    ASSERT_EQ(open.singleYears.ubound(1), 25);
    EXPECT_EQ(num(open.singleYears(25, 1)), 400);

    const InterpolationResult five = interpolate(oneSeries(six.mid(0, 5), false, {"0"}), panels);
    EXPECT_EQ(five.status, InterpolationResult::Status::TooFewGroups);
    EXPECT_TRUE(five.message.contains("6 Rows"));

    // Blank cells are not figures.
    const InterpolationResult none = interpolate(oneSeries({"", " ", ""}, false, {"0"}), panels);
    // Three blank rows are also fewer than six groups, yet the status is NoData: the check for
    // having any figures takes precedence over the count.
    EXPECT_EQ(none.status, InterpolationResult::Status::NoData);
    EXPECT_EQ(none.message, noDataMessage());
}

TEST(Interpolator, ASuddenJumpIsSignalledForTheSeriesThatCausesIt)
{
    const SpragueCoefficients panels = shippedPanels();
    // The series is flat at 1000 except for group 8, ages 40 to 44, which is fifty times its
    // neighbours.
    QStringList jump;
    for (int g = 0; g <= 16; ++g)
        jump << (g == 8 ? "50000" : "1000");
    const InterpolationResult one = interpolate(oneSeries(jump, true, {"0"}), panels);
    EXPECT_EQ(one.status, InterpolationResult::Status::SuddenChange);
    // Series are numbered from 1: the population is 1, and the deaths, checked further down, are
    // 2.
    EXPECT_EQ(one.suddenSeries, 1);
    EXPECT_TRUE(one.message.startsWith("There appears to be sudden change"));
    // The signal ends the run before regrouping, so a caller must look at the status before it
    // reads this table.
    EXPECT_FALSE(one.regrouped.isAllocated());

    // Both series: a smooth population and the jump in the deaths.
    InterpolationInput both = oneSeries(typedSeries(), true, {"0"});
    // The deaths list takes part once this flag is set. The same input object is reused for the
    // next two runs, with the deaths alone replaced each time.
    both.both = true;
    both.deaths = jump;
    const InterpolationResult r = interpolate(both, panels);
    EXPECT_EQ(r.status, InterpolationResult::Status::SuddenChange);
    // The population given here is smooth, so the number has to point to the deaths and not just
    // to the first series examined.
    EXPECT_EQ(r.suddenSeries, 2);

    // Columns of different lengths are refused rather than read as zeros.
    both.deaths = typedSeries().mid(0, 12);
    const InterpolationResult uneven = interpolate(both, panels);
    EXPECT_EQ(uneven.status, InterpolationResult::Status::Failed);
    EXPECT_TRUE(uneven.message.contains("17 and 12")) << uneven.message.toStdString();

    // Smooth figures in both give a three-column table.
    both.deaths = typedSeries();
    const InterpolationResult ok = interpolate(both, panels);
    ASSERT_EQ(ok.status, InterpolationResult::Status::Done);
    // Column bounds start at 0, so an upper bound of 2 means three columns: the age and one figure
    // for each series.
    EXPECT_EQ(ok.singleYears.ubound(2), 2);

    // The chart shows the series that jumped, one point per group.
    const std::vector<ChartPoint> points = suddenChangeChart(labels(17, true), jump);
    // The size is asserted first because the lines below index up to point 16 without a check of
    // their own.
    ASSERT_EQ(points.size(), 17u);
    // A point's label joins its own starting age to the next group's, so group 8 reads "40-45".
    // The open last group has no next start and keeps its label as it is.
    EXPECT_EQ(points[0].label, "0-5");
    EXPECT_EQ(points[8].label, "40-45");
    EXPECT_EQ(points[8].value, 50000);
    EXPECT_EQ(points[16].label, "80-w");
    // A figure that is not a number is plotted as 0, so a bad cell still gets a point and the
    // later ones stay in place.
    EXPECT_EQ(suddenChangeChart({"0", "5"}, {"x", ""})[0].value, 0);
}

TEST(Interpolator, IntervalSumsEqualTheSourceGroupTotals)
{
    const SpragueCoefficients panels = shippedPanels();
    const QStringList figures = typedSeries();
    const InterpolationResult r = interpolate(oneSeries(figures, true, {"0", "5", "15", "45", "60"}), panels);
    ASSERT_EQ(r.status, InterpolationResult::Status::Done);
    const VArray &g = r.regrouped;
    ASSERT_EQ(g.ubound(1), 4);
    // Both ends are ages and are turned into group indexes by whole division. For 5 to 14 that
    // gives groups 1 and 2, 11400 + 10800 = 22200; for 60 to 80 it gives groups 12 to 16, 18000 in
    // all, with the open group's 2400 included.
    auto groupSum = [&](int from, int to) {
        double s = 0;
        for (int k = from / 5; k <= to / 5; ++k)
            s += figures[k].toDouble();
        return s;
    };
    // Each interval ends one year before the next starting age. The last one runs to 80, the row
    // in which the open group's figure stands.
    const struct {
        const char *label;
        int from, to;
    } rows[] = {{"0", 0, 4}, {"5", 5, 14}, {"15", 15, 44}, {"45", 45, 59}, {"60", 60, 80}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(vb::CStr(g(i, 0)), rows[i].label);
        // Each single year is rounded to two places first.
        EXPECT_NEAR(g(i, 1).toDouble(), groupSum(rows[i].from, rows[i].to), 0.005 * (rows[i].to - rows[i].from + 1))
            << rows[i].label;
    }
}

TEST(Interpolator, OutputAgesThatGetNoRowAreNamed)
{
    // Twelve groups 0 .. 55: closed, the single years end at 54 and the age 55 has no row; open, 55 is reached.
    const SpragueCoefficients panels = shippedPanels();
    const QStringList figures = typedSeries().mid(0, 12);
    // The exact flag picks single ages instead of summing intervals. The final case has a row for
    // each age asked for and still earns a notice, since the closed group's figure falls in no
    // interval.
    const struct {
        bool open;
        bool exact;
        QStringList ages;
        QStringList missing;
    } cases[] = {
        {false, false, {"0", "5", "15", "45", "55"}, {"55"}},
        {true, false, {"0", "5", "15", "45", "55"}, {}},
        {false, true, {"0", "54", "55"}, {"55"}},
        {true, true, {"0", "54", "55"}, {}},
        {false, false, {"0", "5", "15", "45"}, {}},
    };
    for (const auto &c : cases) {
        const InterpolationResult r = interpolate(oneSeries(figures, c.open, c.ages, c.exact), panels);
        SCOPED_TRACE(c.ages.join(",").toStdString() + (c.open ? " open" : " closed") + (c.exact ? " exact" : ""));
        ASSERT_EQ(r.status, InterpolationResult::Status::Done);
        EXPECT_EQ(r.missingAges, c.missing);
        const QString notice = leftOutNotice(r);
        // Closed, the intervals leave the last group's own figure out as well.
        EXPECT_EQ(r.droppedRow, !c.open && !c.exact ? 12 : 0);
        // Either cause alone is enough for a notice: an age without a row, or a dropped last
        // figure. It stays empty when neither applies, as in the two open cases.
        EXPECT_EQ(notice.isEmpty(), c.missing.isEmpty() && r.droppedRow == 0);
        if (!c.missing.isEmpty()) {
            EXPECT_TRUE(notice.startsWith("Data for 55 Age group is not available\rNo result for the output age(s) 55: "
                                          "the single years end at age 54."))
                << notice.toStdString();
            EXPECT_TRUE(notice.contains("closed"));
        }
    }
}

// With the last group 80 closed, "60 and over" sums the single years 60 to 79 only: the figure of 80 is in no
// interval, and the user is told so, naming its row. Open, the same interval counts it.
TEST(Interpolator, AClosedLastGroupsFigureThatNoIntervalCountsIsNamed)
{
    const SpragueCoefficients panels = shippedPanels();
    const QStringList figures = typedSeries();
    // Groups 12 to 16 add up to 4800 + 4200 + 3600 + 3000 + 2400 = 18000. The open run must show
    // that sum, and the closed run must show 15600, without the last 2400.
    double from60 = 0;
    for (int k = 12; k <= 16; ++k)
        from60 += figures[k].toDouble();
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        const InterpolationResult r = interpolate(oneSeries(figures, open, {"0", "60"}), panels);
        ASSERT_EQ(r.status, InterpolationResult::Status::Done);
        ASSERT_EQ(r.regrouped.ubound(1), 1);
        const double shown = r.regrouped(1, 1).toDouble();
        if (open) {
            EXPECT_NEAR(shown, from60, 0.05);
            EXPECT_TRUE(leftOutNotice(r).isEmpty());
        } else {
            EXPECT_NEAR(shown, from60 - figures[16].toDouble(), 0.05);
            // Rows are counted from 1 as the user sees them, so group index 16 is row 17. The
            // notice quotes the same number.
            EXPECT_EQ(r.droppedRow, 17);
            EXPECT_TRUE(leftOutNotice(r).startsWith("The figure of the last source age group 80 (row 17) is in none "
                                                    "of the results"))
                << leftOutNotice(r).toStdString();
        }
    }
}

TEST(Interpolator, RegroupingTables)
{
    // A table of ages 0 .. 79 whose figure is the age itself.
    VArray table = VArray::make2D(80, 2);
    // Figures are stored as text with a trailing point, so the checks below can tell a copied cell
    // from one that was summed into a number.
    for (int i = 0; i < 80; ++i) {
        table(i, 0) = Variant(int16_t(i));
        table(i, 1) = Variant(QString::number(i) + ".");
    }
    const VArray exact = regroupByExactAge(table, {"0", "1", "5", "10", "90", "05"});
    // Four of the six ages get a row. 90 lies beyond the table, and "05" adds no row of its own
    // although its value is 5.
    ASSERT_EQ(exact.ubound(1), 3);
    EXPECT_EQ(vb::CStr(exact(2, 0)), "5");
    EXPECT_EQ(vb::CStr(exact(2, 1)), "5.");

    const VArray closedEnd = regroupByAgeInterval(table, {"0", "5", "15", "45", "79"});
    // The last starting age opens an interval that runs to the end of the table. Here 79 is also
    // the final row, so that interval holds a single year.
    ASSERT_EQ(closedEnd.ubound(1), 4);
    // Ages 45 to 78 are 34 terms, so the sum is 123 * 34 / 2 = 2091.
    EXPECT_EQ(closedEnd(3, 1).toDouble(), (45 + 78) * 34 / 2.0); // 45 .. 78
    EXPECT_EQ(closedEnd(4, 1).toDouble(), 79);

    // The table ends below the last age: no open interval.
    const VArray shortEnd = regroupByAgeInterval(table, {"0", "5", "15", "45", "85"});
    // The start at 85 has no single years and gets no row, which leaves four rows with 45 as the
    // last label.
    ASSERT_EQ(shortEnd.ubound(1), 3);
    EXPECT_EQ(vb::CStr(shortEnd(3, 0)), "45");

    // Sums add the rounded figures: 10.33 + 10.33 + 10.34.
    VArray three = VArray::make2D(3, 2);
    const char *f[] = {"10.33", "10.33", "10.34"};
    for (int i = 0; i < 3; ++i) {
        three(i, 0) = Variant(int16_t(i));
        three(i, 1) = Variant(QString::fromLatin1(f[i]));
    }
    EXPECT_DOUBLE_EQ(regroupByAgeInterval(three, {"0"})(0, 1).toDouble(), 31);
}

TEST(Interpolator, OutputAgesAreCheckedBeforeTheRunNamingTheRow)
{
    // The limit is the number at the front of the last source label, so an open and a closed
    // ending give the same one.
    EXPECT_EQ(upperAgeLimit("80-w"), 80);
    EXPECT_EQ(upperAgeLimit("80"), 80);
    struct Case {
        QStringList ages;
        int row; // 0: accepted
        const char *says;
    };
    // The limit passed below is 80, and an output age equal to it is accepted. Ages must rise
    // strictly: an age equal to the one before and an age below it get the same message. Rows
    // count from 1, and an empty list is reported at row 1.
    const Case cases[] = {
        {{"0", "5", "80"}, 0, ""},
        {{"0", "5", "85"}, 3, "within your upper age limit"},
        {{"0", "x5", "15", "45"}, 2, "row 2"},
        {{"0", "5", "5"}, 3, "repetative"},
        {{"0", "10", "5"}, 3, "repetative"},
        {{"0", "", "5"}, 2, "No Output Age groups"},
        {{}, 1, "No Output Age groups"},
    };
    for (const Case &c : cases) {
        const OutputAgeCheck check = checkOutputAges(c.ages, 80);
        EXPECT_EQ(check.row, c.row) << c.ages.join(",").toStdString();
        EXPECT_TRUE(check.message.contains(QString::fromLatin1(c.says))) << check.message.toStdString();
    }
}

TEST(InterpolatorFiles, TextSourcesAreReadByTheirHeader)
{
    auto dir = vorntest::makeTempDir();
    const QString pop = QDir(dir->path()).filePath("pop.txt");
    QByteArray text = "[pop]\r\n";
    // The twelve figures fall from 1000 to 989, so the last one read back shows that no line was
    // lost or shifted.
    for (int g = 0; g < 12; ++g)
        text += QByteArray::number(1000 - g) + "\r\n";
    ASSERT_TRUE(vorntest::writeTextFile(pop, text));
    const SourceFigures read = readInterpolatorSource(pop, Series::Population, {}, &programBoxes);
    ASSERT_TRUE(read.ok()) << read.message.toStdString();
    ASSERT_EQ(read.columns.size(), 1u);
    EXPECT_EQ(read.columns[0].size(), 12);
    EXPECT_EQ(read.columns[0][11], "989");

    // The same file is not a deaths file: refused with a message, nothing read.
    const SourceFigures deaths = readInterpolatorSource(pop, Series::Deaths, {}, &programBoxes);
    // The header decides which series a text file holds. The message names the header that a
    // deaths file would have needed.
    EXPECT_FALSE(deaths.ok());
    EXPECT_TRUE(deaths.message.contains("[Dths]"));

    // The extension is in capitals here, and the file must still be taken as text.
    const QString both = QDir(dir->path()).filePath("both.TXT");
    QByteArray b = "[pop];[Dths]\r\n";
    for (int g = 0; g < 17; ++g)
        b += QByteArray::number(1000 - g) + ";" + QByteArray::number(10 + g) + "\r\n";
    ASSERT_TRUE(vorntest::writeTextFile(both, b));
    const SourceFigures two = readInterpolatorSource(both, Series::Both, {}, &programBoxes);
    ASSERT_EQ(two.columns.size(), 2u);
    EXPECT_EQ(two.columns[0].size(), 17);
    // The columns come back as population first and deaths second; the seventeenth death figure is
    // 10 + 16 = 26.
    EXPECT_EQ(two.columns[1][16], "26");

    EXPECT_FALSE(
        readInterpolatorSource(QDir(dir->path()).filePath("pop.ods"), Series::Population, {}, &programBoxes).ok());
}

TEST(InterpolatorFiles, ResultsAreSavedToEachKindAndReadBack)
{
    auto dir = vorntest::makeTempDir();
    // Row 0 is the header and the two data rows follow. The fractional 4600.5 shows whether a kind
    // keeps decimals.
    VArray t = VArray::make2D(3, 2);
    t(0, 0) = Variant(QStringLiteral("Agex"));
    t(0, 1) = Variant(QStringLiteral("Population"));
    t(1, 0) = Variant(QStringLiteral("0"));
    t(1, 1) = Variant(4600.5);
    t(2, 0) = Variant(QStringLiteral("5"));
    t(2, 1) = Variant(12000.0);
    for (const char *name : {"r.mdb", "r.wk1", "r.xls", "r.dbf", "r.txt"}) {
        const QString path = QDir(dir->path()).filePath(QString::fromLatin1(name));
        QString why;
        ASSERT_TRUE(writeInterpolatorResult(Variant(t), path, &programBoxes, &why)) << name << " " << why.toStdString();
        Variant back;
        // The place and the name depend on the kind: a dBase table is addressed by its folder plus
        // the file name, a text file by its path plus the delimiters, and the others by their path
        // plus the table name DstTable.
        if (path.endsWith(".dbf"))
            back = ImportToArr(dir->path(), QStringLiteral("r.dbf"), &programBoxes);
        else if (path.endsWith(".txt"))
            back = ImportToArr(path, QStringLiteral(";\r"), &programBoxes);
        else
            back = ImportToArr(path, QStringLiteral("DstTable"), &programBoxes);
        ASSERT_TRUE(back.isArray()) << name;
        const VArray &a = back.array();
        const int first = path.endsWith(".txt") ? 1 : 0; // the text keeps the header line
        // This is the second data row: index 1 when the header was consumed as field names, index
        // 2 for the text file, where the header comes back as row 0.
        EXPECT_EQ(vb::CStr(a(first + 1, 0)), "5") << name;
        EXPECT_DOUBLE_EQ(vb::Val(vb::CStr(a(first, 1))), 4600.5) << name;
    }
    // A failed save leaves the file it would have replaced as it was.
    const QString keep = QDir(dir->path()).filePath("r.txt");
    // The bytes are those of the r.txt written by the loop above, so the refused save that follows
    // has a real file it could have damaged.
    const QByteArray before = vorntest::readFileBytes(keep);
    EXPECT_FALSE(writeInterpolatorResult(Variant(QStringLiteral("not a table")), keep, &programBoxes));
    EXPECT_EQ(vorntest::readFileBytes(keep), before);
    QString why;
    // The extension is none of the five kinds. The refusal has to fill the reason, which the call
    // before this one did not ask for.
    EXPECT_FALSE(writeInterpolatorResult(Variant(t), QDir(dir->path()).filePath("r.csv"), &programBoxes, &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(InterpolatorFiles, SourcesAreReadFromTheDatabaseWorksheetAndDBaseKinds)
{
    auto dir = vorntest::makeTempDir();
    VArray t = VArray::make2D(7, 2);
    t(0, 0) = Variant(QStringLiteral("pop"));
    t(0, 1) = Variant(QStringLiteral("Dths"));
    // Population runs from 999 to 994 and deaths from 11 to 16, so a swapped column or a shifted
    // row would show in the values checked below.
    for (int g = 1; g <= 6; ++g) {
        t(g, 0) = Variant(double(1000 - g));
        t(g, 1) = Variant(double(10 + g));
    }
    const SourceNames names;
    struct Kind {
        const char *file;
        QString table;
    };
    // The table name has to match what the reader looks for by default: Popdata in the database,
    // the default name for both series in the worksheets, and the file name itself for dBase.
    const Kind kinds[] = {{"s.mdb", "Popdata"}, {"s.wk1", names.both}, {"s.xls", names.both}, {"s.dbf", "s.dbf"}};
    for (const Kind &k : kinds) {
        const QString path = QDir(dir->path()).filePath(QString::fromLatin1(k.file));
        const bool dbf = path.endsWith(".dbf");
        ASSERT_TRUE(ExportArr(Variant(t), dbf ? dir->path() : path, k.table, true, &programBoxes)) << k.file;
        const SourceFigures both = readInterpolatorSource(path, Series::Both, names, &programBoxes);
        ASSERT_EQ(both.columns.size(), 2u) << k.file << " " << both.message.toStdString();
        ASSERT_EQ(both.columns[0].size(), 6) << k.file;
        // Values are compared as numbers because the kinds need not write the same figure with the
        // same text.
        EXPECT_EQ(vb::Val(both.columns[0][0]), 999) << k.file;
        EXPECT_EQ(vb::Val(both.columns[1][5]), 16) << k.file;
    }
    // The database's population alone, by its column.
    const SourceFigures pop = readInterpolatorSource(QDir(dir->path()).filePath("s.mdb"), Series::Population, names,
                                                     &programBoxes);
    ASSERT_EQ(pop.columns.size(), 1u);
    // The sixth population row is 1000 - 6 = 994.
    EXPECT_EQ(vb::Val(pop.columns[0][5]), 994);
}

// A value the database cannot give as a cell (binary data, which only other programs write) is refused naming
// the file, the record and the field, and nothing is read.
TEST(InterpolatorFiles, AnUnreadableValueIsNamedByItsRecordAndField)
{
    auto dir = vorntest::makeTempDir();
    const QString path = QDir(dir->path()).filePath("pop.mdb");
    {
        // The database object lives in this inner block, so it is destroyed before the reader
        // opens the same file.
        db::Database d;
        d.create(path);
        d.execute("CREATE TABLE Popdata (pop BLOB, Dths BLOB)");
        // The first record is readable and the second holds two raw bytes in pop. The message must
        // therefore say record 2, counting from 1, and the good first record must not lead to a
        // partial result.
        d.execute("INSERT INTO Popdata VALUES (1000, 10), (X'00FF', 11)");
    }
    vorntest::RecordingNotices notices;
    EXPECT_FALSE(readInterpolatorSource(path, Series::Population, {}, &notices).ok());
    // Comparing the whole list also proves that exactly one notice was sent. A recording object is
    // used here because the wording itself is under test.
    EXPECT_EQ(notices.texts, QStringList{"'pop.mdb', the query \"select pop from Popdata\", record 2, field pop: it "
                                         "holds binary data, which is no number, text or date."});
}

// A dBase source's columns are found by name, whatever their order: deaths are the Dths column, never the first.
TEST(InterpolatorFiles, DBaseColumnsAreFoundByName)
{
    auto dir = vorntest::makeTempDir();
    // Deaths stand before the population, after a column that belongs to neither series. A reader
    // going by position would return the ages or swap the two.
    VArray t = VArray::make2D(4, 3);
    t(0, 0) = Variant(QStringLiteral("AgeGrp"));
    t(0, 1) = Variant(QStringLiteral("DTHS"));
    t(0, 2) = Variant(QStringLiteral("pop"));
    for (int g = 1; g <= 3; ++g) {
        t(g, 0) = Variant(double(g));
        t(g, 1) = Variant(double(10 + g));
        t(g, 2) = Variant(double(1000 + g));
    }
    ASSERT_TRUE(ExportArr(Variant(t), dir->path(), "s.dbf", true, &programBoxes));
    const QString path = QDir(dir->path()).filePath("s.dbf");
    const SourceFigures deaths = readInterpolatorSource(path, Series::Deaths, {}, &programBoxes);
    ASSERT_EQ(deaths.columns.size(), 1u) << deaths.message.toStdString();
    EXPECT_EQ(deaths.columns[0], QStringList({"11", "12", "13"}));
    const SourceFigures pop = readInterpolatorSource(path, Series::Population, {}, &programBoxes);
    ASSERT_EQ(pop.columns.size(), 1u) << pop.message.toStdString();
    EXPECT_EQ(pop.columns[0], QStringList({"1001", "1002", "1003"}));
    const SourceFigures both = readInterpolatorSource(path, Series::Both, {}, &programBoxes);
    ASSERT_EQ(both.columns.size(), 2u);
    // With both series asked for, deaths are still the second column returned, although they come
    // first in the file.
    EXPECT_EQ(both.columns[1][0], "11");

    VArray noDeaths = VArray::make2D(2, 1);
    noDeaths(0, 0) = Variant(QStringLiteral("pop"));
    noDeaths(1, 0) = Variant(5.0);
    ASSERT_TRUE(ExportArr(Variant(noDeaths), dir->path(), "p.dbf", true, &programBoxes));
    const SourceFigures none = readInterpolatorSource(QDir(dir->path()).filePath("p.dbf"), Series::Deaths, {},
                                                      &programBoxes);
    EXPECT_FALSE(none.ok());
    // The message gives the field that was looked for and the ones the file does have, so the user
    // can see which column to rename or add.
    EXPECT_EQ(none.message, "The dBase file p.dbf has no field named Dths (its fields: pop).");
}
