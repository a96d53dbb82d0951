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
    const OpenIntervalResults results = openIntervalResults(table(rows), in);
    EXPECT_TRUE(results.message.isEmpty());
    const std::vector<Variant> &got = results.values;
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got[1].isEmpty());
    const double ratio = 2600.0 / 4000.0;
    for (int i : {0, 2, 3}) {
        const QStringList *r = row(rows, "W", in.starts[i].toInt());
        ASSERT_NE(r, nullptr);
        const double expected = (*r)[2].toDouble() + (*r)[3].toDouble() * 0.025 + (*r)[4].toDouble() * std::exp(ratio);
        EXPECT_NEAR(got[size_t(i)].toDouble(), expected, 1e-9) << in.starts[i].toStdString();
    }
    // Without a growth rate: the stationary population.
    OpenIntervalInputs stationary{"N", "", "100", "50", {"70"}};
    ASSERT_TRUE(checkOpenIntervalInputs(stationary).ok());
    const QStringList &n70 = *row(rows, "N", 70);
    EXPECT_NEAR(openIntervalResults(table(rows), stationary).values[0].toDouble(),
                n70[2].toDouble() + n70[4].toDouble() * std::exp(0.5), 1e-9);
    // The family's word is the family, in any case, as its letter is.
    for (const char *word : {"West", "west", " WEST "}) {
        in.family = QString::fromLatin1(word);
        ASSERT_TRUE(checkOpenIntervalInputs(in).ok()) << word;
        const OpenIntervalResults byWord = openIntervalResults(table(rows), in);
        for (int i : {0, 2, 3})
            EXPECT_TRUE(byWord.values[size_t(i)].sameAs(got[size_t(i)])) << word;
    }
}

// Without the deaths the formula's constant alone is no age at death (below 0 for every family and start): no
// start shows a figure and the message names the missing deaths. A growth rate that drives an estimate to 0 or
// below is named too; the other starts keep their figures.
TEST(OpenInterval, AnEstimateThatCannotMeanAnythingSaysWhatItLacks)
{
    const QList<QStringList> rows = shippedRows();
    const QStringList starts{"45", "50", "55", "60", "65", "70", "75", "80", "85"};
    for (const char *family : {"W", "S", "N", "E"})
        for (const char *pgr : {"", "0.03", "-0.02"}) {
            SCOPED_TRACE(std::string(family) + " pgr " + pgr);
            const OpenIntervalResults r = openIntervalResults(table(rows), {family, pgr, "", "", starts});
            for (const Variant &v : r.values)
                EXPECT_TRUE(v.isEmpty()) << v.toString().toStdString();
            EXPECT_EQ(r.message, "The age at death in an open interval is estimated from the deaths above 10 and "
                                 "the deaths above 45: please enter both.");
            const OpenIntervalResults given = openIntervalResults(table(rows), {family, pgr, "1000", "500", starts});
            // Outside the fitted rates the fitted formula gives the ages, and says so.
            if (QLatin1String(pgr) == QLatin1String("-0.02")) {
                EXPECT_TRUE(given.message.startsWith("The growth rate -0.02 is outside -0.01 to 0.04, the growth rates "
                                                     "the open-interval coefficients were fitted on"))
                    << given.message.toStdString();
            } else {
                EXPECT_TRUE(given.message.isEmpty()) << given.message.toStdString();
            }
            for (const Variant &v : given.values)
                EXPECT_GT(v.toDouble(), 0);
        }
    const OpenIntervalResults steep = openIntervalResults(table(rows), {"W", "-0.1", "1000", "1", {"45", "85"}});
    EXPECT_GT(steep.values[0].toDouble(), 0);
    EXPECT_TRUE(steep.values[1].isEmpty());
    EXPECT_EQ(steep.message, "The growth rate -0.1 gives no age at death beyond BOAI 85: please check it.");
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
        // Any other text is an unknown family, never read by its first letter.
        {{"Nowhere", "", "", "", {"45"}},
         "family",
         0,
         "The Coal and Demeney Family of Life Tables \"Nowhere\" is unknown: it is North, South, East or West (or N, "
         "S, E, W)."},
        {{"Q", "", "", "", {"45"}}, "family", 0, "\"Q\" is unknown"},
        {{"W", "abc", "", "", {"45"}}, "pgr", 0, "Enter numeric value: the growth rate abc is not a number."},
        // Rates no population has, named with the range (those just past the fit are computed).
        {{"W", "0.5", "1000", "700", {"45"}}, "pgr", 0, "The growth rate 0.5 is outside -0.1 to 0.1"},
        {{"W", "-0.15", "", "", {"45"}}, "pgr", 0, "The growth rate -0.15 is outside"},
        {{"W", "0.1001", "", "", {"45"}}, "pgr", 0, "The growth rate 0.1001 is outside"},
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
    // Equal counts and 1e3 pass, and so do the ends of the fitted growth rates.
    EXPECT_TRUE(checkOpenIntervalInputs({"W", "", "1e3", "1000", {"45"}}).ok());
    EXPECT_TRUE(checkOpenIntervalInputs({"W", "-0.01", "", "", {"45"}}).ok());
    EXPECT_TRUE(checkOpenIntervalInputs({"W", "0.04", "", "", {"45"}}).ok());
}
