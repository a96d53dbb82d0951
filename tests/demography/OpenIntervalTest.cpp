// The open-interval age at death: each start's estimate against the shipped coefficients' formula, the terms
// left out when not given, and every input refused at Calculate with its message.
#include "TestDirs.h"
#include "demography/OpenInterval.h"
#include "platform/value/Runtime.h"
#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

using namespace vorn::demog;
using vb::Variant;
using vb::VArray;

namespace {

// The [OAIGD] rows of the shipped setup file: family|start|a|b|c.
QList<QStringList> shippedRows()
{
    const QString text = QString::fromLatin1(vorntest::readFileBytes(vorntest::shippedSetupFile()));
    QList<QStringList> rows;
    bool in = false;
    for (const QString &line : text.split(QRegularExpression("\r?\n"))) {
        if (line.startsWith('[')) {
            in = line.trimmed() == "[OAIGD]";
            continue;
        }
        const QStringList f = line.split('|');
        if (in && f.size() == 5)
            rows << f;
    }
    return rows;
}

Variant table(const QList<QStringList> &rows)
{
    VArray a = VArray::make2D(int(rows.size()), 5);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 5; ++c)
            a(r, c) = Variant(rows[r][c]);
    return Variant(a);
}

const QStringList *row(const QList<QStringList> &rows, const QString &family, int start)
{
    for (const QStringList &r : rows)
        if (r[0] == family && r[1].toInt() == start)
            return &r;
    return nullptr;
}

} // namespace

TEST(OpenInterval, EachStartIsTheCoefficientFormula)
{
    const QList<QStringList> rows = shippedRows();
    ASSERT_EQ(rows.size(), 36);
    OpenIntervalInputs in{"w", "0.025", "4000", "2600", {"45", "", "60", "85"}};
    ASSERT_TRUE(checkOpenIntervalInputs(in).ok());
    const std::vector<Variant> got = openIntervalResults(table(rows), in);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got[1].isEmpty());
    const double ratio = 2600.0 / 4000.0;
    for (int i : {0, 2, 3}) {
        const QStringList *r = row(rows, "W", in.starts[i].toInt());
        ASSERT_NE(r, nullptr);
        const double expected = (*r)[2].toDouble() + (*r)[3].toDouble() * 0.025 + (*r)[4].toDouble() * std::exp(ratio);
        EXPECT_NEAR(got[size_t(i)].toDouble(), expected, 1e-9) << in.starts[i].toStdString();
    }
    // Without growth rate and deaths: the constant alone.
    OpenIntervalInputs bare{"N", "", "", "", {"70"}};
    ASSERT_TRUE(checkOpenIntervalInputs(bare).ok());
    EXPECT_NEAR(openIntervalResults(table(rows), bare)[0].toDouble(), (*row(rows, "N", 70))[2].toDouble(), 1e-9);
    // A family without coefficients gives an empty result.
    OpenIntervalInputs other{"Q", "", "", "", {"70"}};
    EXPECT_TRUE(openIntervalResults(table(rows), other)[0].isEmpty());
}

TEST(OpenInterval, InputsAreRefusedAtCalculateWithTheirMessage)
{
    struct Case {
        OpenIntervalInputs in;
        const char *field;
        int row;
        const char *says;
    };
    const Case cases[] = {
        {{"", "", "", "", {"45"}}, "family", 0, "Coal and Demeney"},
        {{"W", "abc", "", "", {"45"}}, "pgr", 0, "Enter numeric value"},
        {{"W", "", "12.0", "5", {"45"}}, "d10", 0, "integer"},
        {{"W", "", "10", "x", {"45"}}, "d45", 0, "Enter Numeric Value"},
        {{"W", "", "0", "0", {"45"}}, "d10", 0, "more than 0"},
        {{"W", "", "10", "11", {"45"}}, "d45", 0, "less than Deaths above 10"},
        {{"W", "", "10", "", {"45"}}, "d45", 0, "or neither"},
        {{"W", "", "", "", {"45", "47"}}, "grid", 2, "45,50,55"},
        {{"W", "", "", "", {"45.4"}}, "grid", 1, "45,50,55"},
        {{"W", "", "", "", {"50", "", "50"}}, "grid", 3, "Boai already exist"},
        {{"W", "", "", "", {"", ""}}, "grid", 1, "Open Age Intervals"},
    };
    for (const Case &c : cases) {
        const OpenIntervalCheck check = checkOpenIntervalInputs(c.in);
        EXPECT_EQ(check.field, QString::fromLatin1(c.field)) << c.says;
        EXPECT_EQ(check.row, c.row) << c.says;
        EXPECT_TRUE(check.message.contains(QString::fromLatin1(c.says))) << check.message.toStdString();
    }
    // Equal counts and 1e3 pass.
    EXPECT_TRUE(checkOpenIntervalInputs({"W", "", "1e3", "1000", {"45"}}).ok());
}
