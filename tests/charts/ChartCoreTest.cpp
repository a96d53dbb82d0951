// The chart definitions file, the series names and the chart calculators on small arrays whose sums are known.
#include "QtPrint.h"
#include "TestErrors.h"
#include "charts/ChartCalculators.h"
#include "charts/DrawChart.h"
#include "charts/PropertyCodes.h"
#include "charts/GphStp.h"
#include "platform/value/Runtime.h"
#include <gtest/gtest.h>

using namespace vorn::charts;
using vb::Variant;
using vb::VArray;
using vb::VarType;

namespace {

// The argument replaces the whole line of chart 0, braces included, so a caller can pass a
// malformed line there while charts 1 to 8 stay well formed. Header and charts make ten lines.
QByteArray nineCharts(const QByteArray &first = "{x}{1}{Chart 0}")
{
    QByteArray f = "[DisplayGraph]\r\n" + first + "\r\n";
    for (int k = 1; k < 9; ++k)
        f += "{x}{1}{Chart " + QByteArray::number(k) + "}\r\n";
    return f;
}

// A result array of one year, `bpus` BPUs, one DAP set, two causes and the age-sex groups given, measures 0..3,
// with value(b, c, g, m) in every value cell and the label in measure 1.
VArray resultArray(int bpus, const QStringList &groups, const std::function<Variant(int, int, int, int)> &value)
{
    // Bounds are inclusive, so each upper bound is a count less one. The order of the subscripts
    // is year, BPU, DAP set, cause, age-sex group, measure.
    VArray a({{0, 0}, {0, bpus - 1}, {0, 0}, {0, 1}, {0, int(groups.size()) - 1}, {0, 3}});
    for (int b = 0; b < bpus; ++b)
        for (int c = 0; c < 2; ++c)
            for (int g = 0; g < groups.size(); ++g) {
                // The label is repeated for each BPU and cause. Measure 0 is never written and
                // stays as the array was created.
                a(0, b, 0, c, g, 1) = Variant(groups[g]);
                for (int m = 2; m <= 3; ++m)
                    a(0, b, 0, c, g, m) = value(b, c, g, m);
            }
    return a;
}

VArray list(std::initializer_list<const char *> ids)
{
    VArray l({{0, int(ids.size()) - 1}});
    int i = 0;
    for (const char *id : ids)
        l(i++) = Variant(QString::fromLatin1(id));
    return l;
}

// Makes an Empty value visible, so that a comparison of texts can't mistake a cell nobody wrote
// for one holding an empty text.
QString text(const Variant &v)
{
    return v.isEmpty() ? QStringLiteral("<empty>") : vb::CStr(v);
}

} // namespace

TEST(GphStp, FieldsSeparatorsAndBlanks)
{
    ChartState s;
    // Blanks and a comma between two pairs of braces are skipped, while the blanks inside { e }
    // belong to the field. The closing {} is a sixth field with an empty text.
    parseGphStp(nineCharts("{a}{b} {c},{d}{ e }{}"), s, ChartLevel::Bpu, {});
    // The count includes the header: one header line and nine charts give 10, while the charts
    // themselves have the subscripts 0 to 8.
    EXPECT_EQ(s.iGphLnCnt, 10);
    ASSERT_EQ(s.MtxGphPrpty.ubound(1), 8);
    const char *expected[] = {"a", "b", "c", "d", " e ", ""};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(s.property(0, k).type(), VarType::String) << k;
        EXPECT_EQ(vb::CStr(s.property(0, k)), QString::fromLatin1(expected[k])) << k;
    }
    EXPECT_TRUE(s.property(0, 6).isEmpty()) << "missing fields stay Empty, not the empty text";
    EXPECT_EQ(vb::CStr(s.property(8, 2)), QStringLiteral("Chart 8"));

    // A blank line is a chart of its own and moves the following ones; LF and CR end lines like CR LF.
    parseGphStp("[DisplayGraph]\n{0}\r\n\r{2}{t2}\r\n", s, ChartLevel::Bpu, {});
    // Header, {0}, the blank line ended by the lone CR, and {2}{t2} make four lines. Chart 1 is
    // therefore the blank one and t2 belongs to chart 2.
    EXPECT_EQ(s.iGphLnCnt, 4);
    EXPECT_TRUE(s.property(1, 0).isEmpty());
    EXPECT_EQ(vb::CStr(s.property(2, 1)), QStringLiteral("t2"));

    // Blanks after the last brace are tolerated (an editor leaves them easily).
    parseGphStp(nineCharts("{x}{1}{Chart 0}  \t"), s, ChartLevel::Bpu, {});
    EXPECT_EQ(vb::CStr(s.property(0, 2)), QStringLiteral("Chart 0"));
}

TEST(GphStp, RefusedFilesRaiseTheirErrors)
{
    // The two long lines stand on either side of the limit: a chart has the properties 0 to 38, so
    // a fortieth field has no place in the array.
    QByteArray forty;
    for (int k = 0; k < 40; ++k)
        forty += "{" + QByteArray::number(k) + "}";
    QByteArray thirtyNine;
    for (int k = 0; k < 39; ++k)
        thirtyNine += "{" + QByteArray::number(k) + "}";
    // An error of 0 means that the text is accepted, as for the line of thirty-nine fields.
    struct Case {
        const char *name;
        QByteArray file;
        int error;
    };
    const Case cases[] = {
        {"text after the last brace", nineCharts("{a}{b}x"), vb::err::InvalidCall},
        {"an open brace without its close", nineCharts("{a}{b"), vb::err::InvalidCall},
        {"forty fields", nineCharts(forty), vb::err::SubscriptOutOfRange},
        {"thirty-nine fields", nineCharts(thirtyNine), 0},
        {"header only", "[DisplayGraph]\r\n", vb::err::SubscriptOutOfRange},
        {"empty file", "", vb::err::SubscriptOutOfRange},
    };
    for (const Case &c : cases) {
        // A new state for each text, so that what a refused one leaves behind can't influence the
        // next.
        ChartState s;
        EXPECT_EQ(vorntest::errorOf([&] { parseGphStp(c.file, s, ChartLevel::Bpu, {}); }), c.error) << c.name;
    }
    ChartState s;
    EXPECT_EQ(vorntest::errorOf([&] { ReadGphStp(QStringLiteral("/no/such/Gph.stp"), s, ChartLevel::Bpu, {}); }),
              vb::err::FileNotFound);

    // A header in another case is not the header: nothing is read and the series names cannot be sized.
    QByteArray lower = nineCharts();
    lower.replace("[DisplayGraph]", "[displaygraph]");
    // Unlike the text with a header and no charts, this one raises nothing here. The line count of
    // 1 and the Empty title are the signs that no chart was taken in.
    parseGphStp(lower, s, ChartLevel::Bpu, {});
    EXPECT_EQ(s.iGphLnCnt, 1);
    EXPECT_TRUE(s.property(0, 2).isEmpty());
    // A well-formed result array, so that the error expected below can come from the state alone.
    const VArray arr = resultArray(1, {"M0-4", "F0-4"}, [](int, int, int, int) { return Variant(1.0); });
    EXPECT_EQ(vorntest::errorOf([&] { SetGphSeriesLbls(arr, s); }), vb::err::SubscriptOutOfRange);
}

TEST(GphStp, Pag1TitlesAndSeriesNames)
{
    ChartState s;
    // At the Pag1 level charts 4 and 8 get fixed titles ending in the name of the unit level,
    // whatever the file says. Chart 0 keeps the title from the file.
    parseGphStp(nineCharts(), s, ChartLevel::Pag1, QStringLiteral("Province"));
    EXPECT_EQ(vb::CStr(s.property(0, 2)), QStringLiteral("Chart 0"));
    EXPECT_EQ(vb::CStr(s.property(4, 2)), QStringLiteral("YLD & YLL Rates by Province"));
    EXPECT_EQ(vb::CStr(s.property(8, 2)), QStringLiteral("Group I,II,III as a Percentage of Total PDALY by Province"));
    // The same text read into the same state at the Bpu level brings the file's own title back;
    // the level name passed along has no effect on it.
    parseGphStp(nineCharts(), s, ChartLevel::Bpu, QStringLiteral("Province"));
    EXPECT_EQ(vb::CStr(s.property(4, 2)), QStringLiteral("Chart 4"));

    const VArray arr = resultArray(1, {"M0-4", "M5-14", "F0-4", "F5-14"},
                                   [](int, int, int, int) { return Variant(1.0); });
    // The age names are taken from the group labels: the sex letter goes, "Yrs" is added and an
    // age found for both sexes is named once, so four groups give two names. The names of one
    // chart are a single text separated by commas.
    SetGphSeriesLbls(arr, s);
    EXPECT_EQ(vb::CStr(s.VctrGphSrsLbls(5)), QStringLiteral("0-4Yrs,5-14Yrs"));
    EXPECT_EQ(vb::CStr(s.VctrGphSrsLbls(4)), QStringLiteral("YLD,YLL"));
    EXPECT_EQ(vb::CStr(s.VctrGphSrsLbls(7)), QStringLiteral("Group I,Group II,Group III"));
}

TEST(ChartCalculators, SharesOfTheTotalByBpu)
{
    // BPU 0 holds 30 and BPU 1 holds 10 (each split over 2 causes and 2 groups), a Null cell adds nothing.
    const VArray arr = resultArray(2, {"M0-4", "F0-4"}, [](int b, int c, int g, int) {
        if (b == 1 && c == 1 && g == 1)
            return Variant::null();
        // BPU 0 has four cells of 7.5, which is 30. BPU 1 has 2.5 and 2.5 for cause 0 and 5 for
        // cause 1, with the fourth cell Null, which is 10. The total of 40 gives the shares of 75
        // and 25.
        return Variant(b == 0 ? 7.5 : (c == 1 && g == 0 ? 10.0 / 4 * 2 : 10.0 / 4));
    });
    const VArray bpus = list({"B1", "B2"});
    // The result has the subscripts year, unit, DAP set and column, with the unit's name in column
    // 0 and figures from column 1. With true the figures are shares, already formatted as text.
    const VArray pct = FnGphPctByBpu(arr, true, 2, bpus);
    EXPECT_EQ(text(pct(0, 0, 0, 0)), QStringLiteral("B1"));
    EXPECT_EQ(pct(0, 0, 0, 1).type(), VarType::String);
    EXPECT_EQ(text(pct(0, 0, 0, 1)), QStringLiteral("75.00"));
    EXPECT_EQ(text(pct(0, 1, 0, 1)), QStringLiteral("25.00"));
    // With false the same cells hold the plain sums as Double, so a caller must not rely on one
    // type for both modes.
    const VArray sums = FnGphPctByBpu(arr, false, 2, bpus);
    EXPECT_EQ(sums(0, 0, 0, 1).type(), VarType::Double);
    EXPECT_DOUBLE_EQ(sums(0, 0, 0, 1).toDouble(), 30.0);

    const VArray zero = resultArray(2, {"M0-4"}, [](int, int, int, int) { return Variant::null(); });
    const VArray none = FnGphPctByBpu(zero, true, 2, bpus);
    // With a total of 0 there is nothing to divide by, and the cell holds the Integer 0 instead of
    // a formatted "0.00".
    EXPECT_EQ(none(0, 0, 0, 1).type(), VarType::Integer);
    EXPECT_EQ(none(0, 1, 0, 1).toInt(), 0);

    VArray nested = resultArray(2, {"M0-4"}, [](int, int, int, int) { return Variant(1.0); });
    // An array inside a cell of the measure being summed can't be added, and unlike a Null it is
    // not passed over but raises an error.
    nested(0, 1, 0, 1, 0, 2) = VArray::make1D(2);
    EXPECT_EQ(vorntest::errorOf([&] { FnGphPctByBpu(nested, true, 2, bpus); }), vb::err::TypeMismatch);
}

TEST(ChartCalculators, RatiosAgeSharesRatesAndGroups)
{
    // Per cause: M0-4 1, M5-14 0.5, F0-4 0.5, F5-14 0.5, P0-4 4 (persons go into the age column only).
    const QStringList groups = {"M0-4", "M5-14", "F0-4", "F5-14", "P0-4"};
    // One value per group, in the order of the list above. All of BPU 1 is 0, which makes it the
    // case without a divisor in the checks below.
    const double v[] = {1, 0.5, 0.5, 0.5, 4};
    const VArray arr = resultArray(2, groups, [&](int b, int, int g, int) { return Variant(b == 0 ? v[g] : 0.0); });
    const VArray bpus = list({"B1", "B2"});

    const VArray mf = FnGphMFRatio(arr, 2, bpus);
    // Over two causes the female groups give (0.5 + 0.5) * 2 = 2 and the male ones (1 + 0.5) * 2 =
    // 3, so the ratio is 3 / 2. The persons' 4 is in neither sum.
    EXPECT_DOUBLE_EQ(mf(0, 0, 0, 1).toDouble(), 2.0); // female
    EXPECT_DOUBLE_EQ(mf(0, 0, 0, 2).toDouble(), 3.0); // male
    EXPECT_EQ(text(mf(0, 0, 0, 3)), QStringLiteral("1.500"));
    EXPECT_EQ(mf(0, 1, 0, 3).type(), VarType::Integer) << "female sum 0";

    const VArray ages = list({"P0-4", "P5-14"});
    // The ages are asked for by their P labels, yet the M and F figures of the same age are added
    // in as well. The columns are the name, one share per age, and the total last.
    const VArray byAge = FnGphPctByAge(arr, true, 2, ages, bpus);
    // 0-4: (1 + 0.5 + 4) * 2 = 11, 5-14: (0.5 + 0.5) * 2 = 2, total 13.
    EXPECT_EQ(text(byAge(0, 0, 0, 1)), vb::Format(Variant(11.0 / 13 * 100), QStringLiteral("0.000")));
    EXPECT_EQ(text(byAge(0, 0, 0, 2)), vb::Format(Variant(2.0 / 13 * 100), QStringLiteral("0.000")));
    // The total stays a Double even when the shares beside it are formatted text.
    EXPECT_EQ(byAge(0, 0, 0, 3).type(), VarType::Double);
    EXPECT_DOUBLE_EQ(byAge(0, 0, 0, 3).toDouble(), 13.0);
    EXPECT_EQ(byAge(0, 1, 0, 1).type(), VarType::Integer);

    // Sum 13 over 5,200 people: 2.5 per 1,000; no population gives 0.
    VArray pop({{0, 0}, {0, 1}, {0, 1}});
    // Column 1 holds the population. The rate is 13 / 5200 * 1000 = 2.5, so the persons' figures
    // count here too, unlike in the ratio.
    pop(0, 0, 1) = Variant(5200.0);
    pop(0, 1, 1) = Variant::null();
    const VArray rates = FnGphRates(arr, pop, 2, bpus);
    EXPECT_EQ(rates(0, 0, 0, 1).type(), VarType::Double);
    EXPECT_DOUBLE_EQ(rates(0, 0, 0, 1).toDouble(), 2.5);
    EXPECT_EQ(rates(0, 1, 0, 1).type(), VarType::Integer);

    // Group sums 60, 30 and 10 for BPU 0, nothing for BPU 1.
    VArray sums({{0, 0}, {0, 2}, {0, 2}});
    // Rows are the three groups, column 0 has their names, and the BPUs follow from column 1, so
    // BPU 0 is read from column 1 and BPU 1 from column 2.
    const double g[] = {60, 30, 10};
    for (int j = 0; j < 3; ++j) {
        sums(0, j, 0) = Variant(QStringLiteral("G%1").arg(j + 1));
        sums(0, j, 1) = Variant(g[j]);
        sums(0, j, 2) = Variant(0.0);
    }
    const VArray shares = FnGphGrpShares(arr, true, sums, bpus);
    // The sums of BPU 0 add up to 100, so each share equals its sum, here written with three
    // decimals.
    EXPECT_EQ(text(shares(0, 0, 0, 1)), QStringLiteral("60.000"));
    EXPECT_EQ(text(shares(0, 0, 0, 3)), QStringLiteral("10.000"));
    EXPECT_EQ(shares(0, 1, 0, 2).type(), VarType::Integer);
    // The group sums are required: an Empty value in place of the array is an error, not a chart
    // full of zeros.
    EXPECT_EQ(vorntest::errorOf([&] { FnGphGrpShares(arr, true, Variant(), bpus); }), vb::err::TypeMismatch);
}

TEST(ChartCalculators, Pag1SumsOverMembersOnly)
{
    // Three BPUs holding 30, 10 and 60 in year 0 (a second year holds other figures); PAG1 A = BPUs 0 and 1,
    // PAG1 B = BPU 2, PAG1 C has no BPU.
    VArray arr({{0, 1}, {0, 2}, {0, 0}, {0, 0}, {0, 1}, {0, 3}});
    const double total[] = {30, 10, 60};
    for (int y = 0; y <= 1; ++y)
        for (int b = 0; b < 3; ++b) {
            arr(y, b, 0, 0, 0, 1) = Variant(QStringLiteral("M0-4"));
            arr(y, b, 0, 0, 1, 1) = Variant(QStringLiteral("F0-4"));
            // Males take three quarters and females one quarter of each total, which fixes the
            // ratio at 3 for any set of BPUs. The 1000 of year 1 would upset the shares if that
            // year were added in.
            arr(y, b, 0, 0, 0, 2) = Variant(y == 0 ? total[b] * 0.75 : 1000.0);
            arr(y, b, 0, 0, 1, 2) = Variant(y == 0 ? total[b] * 0.25 : 1000.0);
        }
    // One list of BPU subscripts per PAG1, in the same order as the names below; the two must stay
    // in step.
    const MemberLists members = {{0, 1}, {2}, {}};
    const VArray pags = list({"A", "B", "C"});

    const VArray pct = FnGphPctByPag1(arr, true, 2, members, pags);
    // A is 30 + 10 = 40 and B is 60, out of a total of 100.
    EXPECT_EQ(text(pct(0, 0, 0, 1)), QStringLiteral("40.00"));
    EXPECT_EQ(text(pct(0, 1, 0, 1)), QStringLiteral("60.00"));
    // A PAG1 without BPUs gets no name from this calculator, though its share is written as
    // "0.00". The ratio and age calculators below do name it.
    EXPECT_TRUE(pct(0, 2, 0, 0).isEmpty());
    EXPECT_EQ(text(pct(0, 2, 0, 1)), QStringLiteral("0.00"));
    EXPECT_TRUE(pct(1, 0, 0, 1).isEmpty()) << "year rows above 0 stay empty";

    // Populations 10,000 and 30,000 for A (a sum of 40: rate 1); B's Null population counts as 0.
    VArray pop({{0, 1}, {0, 2}, {0, 1}});
    pop(0, 0, 1) = Variant(10000.0);
    pop(0, 1, 1) = Variant(30000.0);
    pop(0, 2, 1) = Variant::null();
    const VArray rates = FnGphRatesPag1(arr, pop, 2, members, pags);
    // 40 / (10000 + 30000) * 1000 = 1: sums and populations are added over the members first and
    // divided afterwards, not averaged from the rates of the BPUs.
    EXPECT_DOUBLE_EQ(rates(0, 0, 0, 1).toDouble(), 1.0);
    // B has a sum of 60 but a population of 0, and C has no members; both end as the Integer 0
    // rather than as a division by zero.
    EXPECT_EQ(rates(0, 1, 0, 1).type(), VarType::Integer);
    EXPECT_EQ(rates(0, 2, 0, 1).type(), VarType::Integer);

    const VArray mf = FnGphMFRatioPag1(arr, 2, members, pags);
    EXPECT_EQ(text(mf(0, 0, 0, 3)), QStringLiteral("3.000"));
    EXPECT_EQ(text(mf(0, 2, 0, 0)), QStringLiteral("C"));
    EXPECT_EQ(mf(0, 2, 0, 1).type(), VarType::Integer);
    EXPECT_EQ(mf(1, 0, 0, 3).type(), VarType::Integer) << "the ratio pass writes 0 in later years";

    const VArray ages = FnGphPctByAgePag1(arr, true, 2, list({"P0-4"}), members, pags);
    // With a single age asked for, its share is the whole, and the total of 40 follows directly in
    // column 2.
    EXPECT_EQ(text(ages(0, 0, 0, 1)), QStringLiteral("100.000"));
    EXPECT_DOUBLE_EQ(ages(0, 0, 0, 2).toDouble(), 40.0);
    EXPECT_EQ(text(ages(0, 2, 0, 0)), QStringLiteral("C"));

    EXPECT_EQ(FnGetBpuIndex(Variant(QStringLiteral("B")), pags), std::optional<int>(1));
    EXPECT_EQ(FnGetBpuIndex(Variant(QStringLiteral("Z")), pags), std::nullopt);
    // The search returns a position counted from 0, and for a name that occurs twice the first
    // one.
    EXPECT_EQ(FnGetBpuIndex(Variant(QStringLiteral("A")), list({"X", "A", "A"})), std::optional<int>(1));
}

namespace {

// A state of nine charts from a definitions text, chart 0's data (one year, `units` units, one DAP set) and
// `columns` value columns holding u * 10 + c.
ChartState drawState(const QByteArray &chart0, int units, int columns, int chart = 0)
{
    ChartState s;
    QByteArray f = "[DisplayGraph]\r\n";
    for (int k = 0; k < 9; ++k)
        f += (k == chart ? chart0 : QByteArray("{0}{1}{Other}")) + "\r\n";
    parseGphStp(f, s, ChartLevel::Bpu, {});
    // Every chart gets three series names whatever the number of columns, so a test that passes
    // another number of columns sets up a mismatch on purpose.
    s.VctrGphSrsLbls = VArray({{0, 8}});
    for (int k = 0; k < 9; ++k)
        s.VctrGphSrsLbls(k) = Variant(QStringLiteral("A,B,C"));
    VArray a({{0, 0}, {0, units - 1}, {0, 0}, {0, columns}});
    for (int u = 0; u < units; ++u) {
        a(0, u, 0, 0) = Variant(QStringLiteral("U%1").arg(u + 1));
        // Unit 1 in column 3 holds 13, so a figure seen in the chart tells which row and column it
        // came from.
        for (int c = 1; c <= columns; ++c)
            a(0, u, 0, c) = Variant(double(u * 10 + c));
    }
    // The other charts have no figures at all, so drawing one of them by mistake can't pass
    // unnoticed.
    s.ArrGphData.assign(9, Variant());
    s.ArrGphData[size_t(chart)] = a;
    s.iCrntGph = int16_t(chart);
    return s;
}

// Chart 0's properties 0..38 with the ones given replaced.
QByteArray props(std::initializer_list<std::pair<int, const char *>> set)
{
    QByteArray v[39];
    for (int k = 0; k < 39; ++k)
        v[k] = "0";
    v[1] = "1";
    v[3] = v[4] = v[11] = v[18] = v[31] = "False";
    v[2] = "T";
    v[8] = "";
    // Done after the defaults, so a given value wins over them.
    for (const auto &[k, value] : set)
        v[k] = value;
    QByteArray line;
    for (const QByteArray &x : v)
        line += "{" + x + "}";
    return line;
}

} // namespace

TEST(DrawChart, FiguresLabelsAndScale)
{
    // Several series: one row per unit, the series named from the series list.
    ChartState s = drawState(props({{7, "250"}, {15, "-5"}}), 2, 3);
    vorn::chart::ChartModel m;
    DrawOutcome out = DrawChart(s, m);
    ASSERT_TRUE(out.complete) << out.error.toStdString();
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.seriesCount(), 3);
    // The model counts rows and columns from 1 while the data count units from 0: row 2, column 3
    // is unit 1 * 10 + 3.
    EXPECT_DOUBLE_EQ(m.data(2, 3), 13.0);
    EXPECT_EQ(m.rowLabel(2, 1), QStringLiteral("U2"));
    EXPECT_EQ(m.columnLabel(3, 1), QStringLiteral("C"));
    EXPECT_FALSE(m.axis[1].autoScale);
    EXPECT_DOUBLE_EQ(m.axis[1].maximum, 250.0);
    EXPECT_DOUBLE_EQ(m.axis[1].minimum, -5.0);
    EXPECT_EQ(m.axis[1].gridStyle, 0);
    EXPECT_DOUBLE_EQ(m.width, s.vChartSize + 2500);
    EXPECT_FALSE(out.showGrid);

    // One series: the units become the points of one row, with their values in brackets; property 11 "True"
    // names the row.
    s = drawState(props({{11, "True"}}), 3, 1);
    DrawChart(s, m);
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.columnLabel(2, 1), QStringLiteral("U2(11.00)"));
    // In this layout the list of names is not split at its commas; the row takes it whole.
    EXPECT_EQ(m.rowLabel(1, 1), QStringLiteral("A,B,C"));
    EXPECT_TRUE(m.axis[1].autoScale);
    s = drawState(props({}), 3, 1);
    DrawChart(s, m);
    // The model is used again, so this also shows that the earlier row name doesn't linger.
    EXPECT_EQ(m.rowLabel(1, 1), QString());

    // Chart 6 alone has dotted value grid lines; chart 7 with two groups names two.
    s = drawState(props({}), 2, 3, 6);
    EXPECT_TRUE(DrawChart(s, m).complete);
    EXPECT_EQ(m.axis[1].gridStyle, 3);
    // More series names than value columns stop the drawing.
    s = drawState(props({}), 2, 2);
    EXPECT_EQ(DrawChart(s, m).error, QStringLiteral("Subscript out of range"));
    // Chart 7 also has two columns against three names but doesn't fail, because DrawChart first
    // rewrites its names in the state to match the columns.
    s = drawState(props({}), 2, 2, 7);
    DrawChart(s, m);
    EXPECT_EQ(vb::CStr(s.VctrGphSrsLbls(7)), QStringLiteral("Group I,Group II"));
    EXPECT_EQ(m.columnLabel(2, 1), QStringLiteral("Group II"));

    // The grid switch narrows the chart and hands the grid its table.
    s = drawState(props({{31, "True"}}), 2, 3);
    out = DrawChart(s, m);
    ASSERT_TRUE(out.showGrid) << out.error.toStdString();
    // The width is 500 below the chart size with the grid and 2500 above it without.
    EXPECT_DOUBLE_EQ(m.width, s.vChartSize - 500);
    // The grid's table counts from 0 with the unit names in column 0, so U2 is in row 1 here but
    // in row 2 of the model.
    EXPECT_EQ(vb::CStr(out.grid.array()(1, 0)), QStringLiteral("U2"));
}

TEST(DrawChart, FillColoursAndTheFailuresTheyCause)
{
    struct Case {
        const char *colours;
        const char *error; // null: drawn
        std::optional<vorn::chart::Rgb> first, second, third;
    };
    using vorn::chart::Rgb;
    // Semicolons part the series and commas the three components. A component left out keeps the
    // value of the series before: "99" after 10,20,30 gives 99,20,30. An empty part is a type
    // mismatch if a series is waiting for it, as in "1,2,3;", but harmless after the third and
    // last series. A fourth component has no place, and 99999 doesn't fit a 16-bit Integer.
    const Case cases[] = {
        {"10,20,30;40,50,60", nullptr, Rgb{10, 20, 30}, Rgb{40, 50, 60}, std::nullopt},
        {"10,20,30;99", nullptr, Rgb{10, 20, 30}, Rgb{99, 20, 30}, std::nullopt},
        {"1,2,3;4,5,6;7,8,9;", nullptr, Rgb{1, 2, 3}, Rgb{4, 5, 6}, Rgb{7, 8, 9}},
        {"1,2,3,4", "Subscript out of range", std::nullopt, std::nullopt, std::nullopt},
        {"1,2,3;", "Type mismatch", Rgb{1, 2, 3}, std::nullopt, std::nullopt},
        {"1,2,99999", "Overflow", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colours);
        ChartState s = drawState(props({{8, c.colours}, {38, "2"}}), 2, 3);
        // A fresh model for each case, so that an unset fill or a brush style of 1 means the
        // drawing didn't get that far.
        vorn::chart::ChartModel m;
        const DrawOutcome out = DrawChart(s, m);
        EXPECT_EQ(out.complete, c.error == nullptr);
        EXPECT_EQ(out.error, c.error ? QString::fromLatin1(c.error) : QString());
        // On a type mismatch in the second part the first series is already coloured: a failure
        // doesn't undo the steps before it.
        EXPECT_EQ(m.series(1).fill, c.first);
        EXPECT_EQ(m.series(2).fill, c.second);
        EXPECT_EQ(m.series(3).fill, c.third);
        // A failure stops before the fill style is set.
        EXPECT_EQ(m.series(1).brushStyle, c.error ? 1 : 2);
    }
    // A chart without figures: the steps before the figures are applied, then the drawing stops.
    ChartState s = drawState(props({{2, "Extra"}}), 2, 2);
    s.ArrGphData[0] = Variant();
    vorn::chart::ChartModel m;
    const DrawOutcome out = DrawChart(s, m);
    EXPECT_FALSE(out.complete);
    EXPECT_FALSE(out.error.isEmpty());
    EXPECT_EQ(m.title.text, QStringLiteral("Extra"));
}

TEST(PropertyCodes, ItemsCodesAndNumberBoxes)
{
    // The code is the chart type's number and not the place in the list: "2D Pie" has code 14 but
    // is item 10.
    EXPECT_EQ(choiceCode(ChoiceList::ChartTypes, QStringLiteral("2D Pie")), std::optional<int>(14));
    EXPECT_EQ(choiceCode(ChoiceList::ChartTypes, QStringLiteral("2D Line")), std::optional<int>(3));
    EXPECT_EQ(choiceCode(ChoiceList::Locations, QStringLiteral("Top right")), std::nullopt) << "case counts";
    EXPECT_EQ(itemOfCode(ChoiceList::ChartTypes, Variant(QStringLiteral("14"))), std::optional<int>(10));
    // Not every number is a code. One without an item gives no item rather than the nearest.
    EXPECT_EQ(itemOfCode(ChoiceList::ChartTypes, Variant(int16_t(12))), std::nullopt);
    EXPECT_EQ(itemOfCode(ChoiceList::FontStyles, Variant(QStringLiteral("2"))), std::optional<int>(2));
    EXPECT_EQ(itemOfCode(ChoiceList::FontStyles, Variant(7.0)), std::nullopt);

    // The text goes through a number and back, which drops the closing zero. An empty text and an
    // Empty value both become "0".
    EXPECT_EQ(numberText(Variant(QStringLiteral("12.50"))), QStringLiteral("12.5"));
    EXPECT_EQ(numberText(Variant(QString())), QStringLiteral("0"));
    EXPECT_EQ(numberText(Variant()), QStringLiteral("0"));

    const NumberCheck font{"not a number", "too large"};
    // Without a second message there is no upper limit to check.
    const NumberCheck scale{"not a number", nullptr};
    struct Case {
        const char *text;
        const NumberCheck *check;
        const char *message;
    };
    // An empty message means the text is accepted. The font limit lies just below 20, and the
    // comparison is one of numbers: as texts, "100" would come before "20".
    const Case cases[] = {{"19", &font, ""},
                          {"20", &font, "too large"},
                          {"100", &font, "too large"},
                          {"abc", &font, "not a number"},
                          {"", &scale, "not a number"},
                          {"-5", &font, ""},
                          {"1e3", &scale, ""},
                          {"9", &scale, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(checkNumber(QString::fromLatin1(c.text), *c.check), QString::fromLatin1(c.message)) << c.text;
}

// The chart says whose figures it draws, in its caption and its footnote: the study, the year of the build, the
// unit level and the DAP set shown. The definitions' words for the first year give way to the year; a footnote
// of the user's own follows.
TEST(DrawChart, CaptionAndFootnoteNameStudyYearLevelAndDapSet)
{
    // One row per DAP set: its number, then discount rate, K, Beta and C.
    VArray dap({{0, 1}, {0, 4}});
    const double values[2][4] = {{0.03, 1, 0.04, 0.1658}, {0, 0, 0, 0}};
    for (int d = 0; d < 2; ++d) {
        dap(d, 0) = Variant(int16_t(d + 1));
        for (int c = 1; c <= 4; ++c)
            dap(d, c) = Variant(values[d][c - 1]);
    }
    // The words for the first year are recognised in either case and with a blank after them. With
    // K 0 the text ends in "(no age weights)" and leaves out Beta and C. Other words are kept and
    // follow after two blanks.
    struct Case {
        const char *footnote;
        int dapShown;
        const char *expected;
    } cases[] = {
        {"First year of the study", 0,
         "Study LODZ, year 2021, by Gmina, DAP 1: discount rate 0.03, K 1, Beta 0.04, C 0.1658"},
        {"first year of the study ", 1,
         "Study LODZ, year 2021, by Gmina, DAP 2: discount rate 0, K 0 (no age weights)"},
        {"Source: registry", 0,
         "Study LODZ, year 2021, by Gmina, DAP 1: discount rate 0.03, K 1, Beta 0.04, C 0.1658  Source: registry"},
    };
    for (const Case &c : cases) {
        ChartState s = drawState(props({{26, c.footnote}}), 2, 3);
        s.sBDSId = QStringLiteral("LODZ");
        s.year = QStringLiteral("2021");
        s.unitLevel = QStringLiteral("Gmina");
        s.MtxDAP = Variant(dap);
        // Counted from 0, so 0 shows the set that the text calls DAP 1.
        s.iGphDAP = int16_t(c.dapShown);
        vorn::chart::ChartModel m;
        const DrawOutcome out = DrawChart(s, m);
        EXPECT_EQ(m.footnote.text, QString::fromLatin1(c.expected)) << c.footnote;
        EXPECT_FALSE(m.footnote.text.contains(QStringLiteral("First year"), Qt::CaseInsensitive));
        // The caption has the same description without the user's footnote, so the expected text
        // is cut at the two blanks that separate them.
        EXPECT_EQ(out.caption, QStringLiteral("Burden Of Disease with DAP Values: ")
                                   + QString::fromLatin1(c.expected).section(QStringLiteral("  "), 0, 0));
    }
}
