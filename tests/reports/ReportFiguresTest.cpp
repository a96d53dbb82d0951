// The aggregates' reports and the PAG2 result grid over an array whose sums depend on the order of their additions
// and on the text form of Singles and Doubles: every table, cell by cell, as the readers gave it when they read
// the array one cell at a time (data/report-figures.txt).
#include "GoldenLines.h"
#include "QtPrint.h"
#include "TestErrors.h"
#include "platform/value/Runtime.h"
#include "platform/value/VbError.h"
#include "reports/DetailTable.h"
#include "reports/NLeadCause6D.h"
#include "reports/SummaryReport.h"
#include "results/ResultGridData.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace vorn;
using vb::Dim;
using vb::Variant;
using vb::VArray;
using vb::VarType;

namespace {

constexpr int kBpus = 6, kDaps = 2, kCauses = 4, kGroups = 6;

struct Random {
    quint32 seed = 2024;
    unsigned next()
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xffff;
    }
};

// A figure of any size, as a Single or a Double, or one of the other cells a result may hold.
Variant figure(Random &rnd, bool nulls = true)
{
    const unsigned s = rnd.next();
    const double scale = s % 3 == 0 ? 1e9 : s % 3 == 1 ? 1e-3 : 1.0;
    if (nulls && s % 23 == 0)
        return Variant::null();
    if (s % 29 == 0)
        return Variant();
    if (s % 31 == 0)
        return Variant(QStringLiteral("%1.25").arg(s % 100));
    if (s % 37 == 0)
        return Variant(int16_t(s % 50));
    if (s % 2 == 0)
        return Variant(float(double(s) / 7.0 * scale));
    return Variant(double(s) / 7.0 * scale);
}

const char *const kLabels[kGroups] = {"F0", "F5", "F15", "M0", "M5", "M15"};

// A cause's sequela table: rows S1, S2 (swapped for some units, with a third row for one), fields code, label,
// IYLD, PYLD; no Null figures (a group's table cannot add to one).
VArray sequelaTable(Random &rnd, int b, int c)
{
    const bool swapped = (b + c) % 4 == 3, extra = b == 3 && c == 1;
    VArray t({{0, extra ? 2 : 1}, {0, kGroups - 1}, {0, 3}});
    for (int s = 0; s <= t.ubound(1); ++s) {
        t(s, 0, 0) = Variant(QStringLiteral("S%1").arg(s == 2 ? 3 : swapped ? 2 - s : s + 1));
        for (int g = 0; g < kGroups; ++g) {
            t(s, g, 1) = Variant(QString::fromLatin1(kLabels[g]));
            t(s, g, 2) = figure(rnd, false);
            t(s, g, 3) = figure(rnd, false);
        }
    }
    return t;
}

VArray resultArray()
{
    VArray a({{0, 0}, {0, kBpus - 1}, {0, kDaps - 1}, {0, kCauses - 1}, {0, kGroups - 1}, {0, 3}});
    Random rnd;
    for (int b = 0; b < kBpus; ++b)
        for (int d = 0; d < kDaps; ++d)
            for (int c = 0; c < kCauses; ++c)
                for (int g = 0; g < kGroups; ++g) {
                    if (g == 0 && c != 2)
                        a(0, b, d, c, g, 0) = Variant(sequelaTable(rnd, b, c));
                    const unsigned r = rnd.next();
                    // Mostly the group's own label; now and then none or (past the first unit, where the grid
                    // takes its columns) another or Null.
                    a(0, b, d, c, g, 1) = r % 11 == 0            ? Variant()
                                          : b > 0 && r % 13 == 0 ? Variant(QStringLiteral("X5"))
                                          : b > 0 && r % 7 == 0  ? Variant::null()
                                                                 : Variant(QString::fromLatin1(kLabels[g]));
                    a(0, b, d, c, g, 2) = figure(rnd);
                    a(0, b, d, c, g, 3) = figure(rnd);
                }
    return a;
}

VArray textList(const QString &prefix, int n)
{
    VArray l = VArray::make1D(n);
    for (int i = 0; i < n; ++i)
        l(i) = Variant(prefix + QString::number(i));
    return l;
}

void dump(QStringList &out, const QString &name, const std::function<Variant()> &table)
{
    out << name;
    try {
        out << vorntest::kindAndText(table());
    } catch (const vb::VbError &e) {
        out << QStringLiteral("error %1").arg(e.number());
    }
}

// Every table the aggregates' reports and the PAG2 grid build from the array.
QStringList allTables(const VArray &a)
{
    VArray labels = VArray::make1D(6);
    labels(0) = Variant(textList(QStringLiteral("Y"), 1));
    labels(1) = Variant(textList(QStringLiteral("B"), kBpus));
    labels(2) = Variant(textList(QStringLiteral("D"), kDaps));
    labels(3) = Variant(textList(QStringLiteral("C"), kCauses));
    VArray groupLabels = VArray::make1D(kGroups);
    for (int g = 0; g < kGroups; ++g)
        groupLabels(g) = Variant(QString::fromLatin1(kLabels[g]));
    labels(4) = Variant(groupLabels);
    VArray cob = VArray::make2D(kCauses, 1);
    for (int c = 0; c < kCauses; ++c)
        cob(c, 0) = Variant(QStringLiteral("C%1").arg(c));
    NameLookup names;
    QStringList out;
    // Members out of order.
    const VArray grouped = reports::FnAggr6DByGrp(a, {{4, 1, 3}, {0, 5}, {2}});
    dump(out, QStringLiteral("groups"), [&] { return Variant(grouped); });
    VArray groupedLabels = labels;
    groupedLabels(1) = Variant(textList(QStringLiteral("P"), 3));
    const VArray years = labels(0).array();
    for (int m = 2; m <= 3; ++m) {
        for (int d = 0; d < kDaps; ++d) {
            const QString at = QStringLiteral(" measure %1 DAP %2").arg(m).arg(d);
            for (int p = 0; p < 3; ++p) {
                reports::SummaryRequest req;
                req.arr = &grouped;
                req.labels = &groupedLabels;
                req.measure = m;
                req.year = years(0);
                req.dap = d;
                req.ranked = true;
                req.unit = Variant(QStringLiteral("P%1").arg(p));
                dump(out, QStringLiteral("summary P%1").arg(p) + at,
                     [&] { return reports::buildSummaryTable(req, years, {}); });
                dump(out, QStringLiteral("detail P%1").arg(p) + at, [&] {
                    return reports::detailTable(grouped, groupedLabels, 0, p, d, m, Variant(int16_t(3)), names,
                                                nullptr);
                });
            }
            const Variant working = pag2WorkingTable(a, m, d, groupLabels, cob, names);
            dump(out, QStringLiteral("PAG2 working table") + at, [&] { return working; });
            dump(out, QStringLiteral("PAG2 grid") + at,
                 [&] { return resultGridTable(working, Variant(int16_t(2)), nullptr); });
        }
    }
    dump(out, QStringLiteral("PAG2 DAP outside"),
         [&] { return pag2WorkingTable(a, 2, kDaps, groupLabels, cob, names); });
    return out;
}

} // namespace

TEST(ReportFigures, SameFiguresWhateverTheArraysForm)
{
    const VArray plain = resultArray();
    const QStringList expected = vorntest::goldenLines(QStringLiteral(REPORT_TEST_DATA "/report-figures.txt"));
    vorntest::expectSameLines(allTables(plain), expected);
    // Kept typed as a run leaves the results (the YLD's figures as Singles), the nested tables typed or not.
    const VArray::Layout layout({VArray::Width::Zero, VArray::Width::Zero, VArray::Width::Four, VArray::Width::Eight});
    for (bool nested : {false, true}) {
        const VArray typed = plain.typed(layout, nested);
        ASSERT_TRUE(typed.isTyped());
        vorntest::expectSameLines(allTables(typed), expected);
        EXPECT_TRUE(typed.isTyped()) << "reading the cells keeps the array compact";
    }
}

// The PAG2 sums read every figure through its text, however far out it lies: the edges of both number types, a
// sign of zero, figures that are not finite and sums that run beyond the range.
TEST(ReportFigures, Pag2SumsReadTheTextOfEveryFigure)
{
    const double dmax = std::numeric_limits<double>::max(), dmin = std::numeric_limits<double>::denorm_min();
    const float fmax = std::numeric_limits<float>::max(), fmin = std::numeric_limits<float>::denorm_min();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<Variant> figures = {Variant(dmax),
                                          Variant(-dmax),
                                          Variant(dmax / 3),
                                          Variant(dmin),
                                          Variant(-dmin),
                                          Variant(2.2e-308),
                                          Variant(1e-320),
                                          Variant(-0.0),
                                          Variant(nan),
                                          Variant(inf),
                                          Variant(-inf),
                                          Variant(0.1 + 0.2),
                                          Variant(1.0 / 3),
                                          Variant(123456789012345678.0),
                                          Variant(fmax),
                                          Variant(-fmax),
                                          Variant(fmin),
                                          Variant(float(-0.0)),
                                          Variant(float(1.0 / 3)),
                                          Variant(float(nan)),
                                          Variant(float(inf)),
                                          Variant(9.999999e-5f)};
    const VArray labels = textList(QStringLiteral("G"), 1);
    VArray cob = VArray::make2D(1, 1);
    cob(0, 0) = Variant(QStringLiteral("C0"));
    NameLookup names;
    // The rule the grid's sums keep: each figure and the sum so far as their texts read.
    auto read = [](const Variant &v) { return vb::Val(vb::CStr(v)); };
    for (const Variant &x : figures)
        for (int units = 1; units <= 3; ++units) {
            VArray a({{0, 0}, {0, units - 1}, {0, 0}, {0, 0}, {0, 0}, {0, 2}});
            double expected = 0;
            const int expectedError = vorntest::errorOf([&] {
                for (int b = 0; b < units; ++b) {
                    a(0, b, 0, 0, 0, 1) = Variant(QStringLiteral("G0"));
                    a(0, b, 0, 0, 0, 2) = b < 2 ? x : Variant(1.0);
                    expected = b == 0 ? read(x) : read(a(0, b, 0, 0, 0, 2)) + read(Variant(expected));
                }
            });
            const VArray::Width width = x.type() == VarType::Single ? VArray::Width::Four : VArray::Width::Eight;
            for (const VArray &arr :
                 {a, a.typed(VArray::Layout({VArray::Width::Zero, VArray::Width::Zero, width}), false)}) {
                Variant working;
                const int error = vorntest::errorOf([&] { working = pag2WorkingTable(arr, 2, 0, labels, cob, names); });
                ASSERT_EQ(error, expectedError) << vorntest::kindAndText(x).toStdString() << " over " << units;
                if (error)
                    continue;
                const double sum = working.array()(0, 3).toDouble();
                EXPECT_TRUE(std::memcmp(&sum, &expected, sizeof sum) == 0 || (std::isnan(sum) && std::isnan(expected)))
                    << vorntest::kindAndText(x).toStdString() << " over " << units << ": " << sum << " against "
                    << expected;
            }
        }
}
