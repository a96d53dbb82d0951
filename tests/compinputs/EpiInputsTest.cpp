// Disability weights and epidemiological inputs over the fixture study: weights looked up by study, year, code and
// age group; cases from the regrouped population; causes with sequelae; bad rows.
#include "InputsFixture.h"
#include "compinputs/EpiInputs.h"
#include "compinputs/InputDetail.h"
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;
using namespace inputstest;
using vb::Variant;
using vb::VArray;

namespace {

const Variant &adw(const CompInputs &in, int y, int b, int c, int k, int m)
{
    return in.ArrADWIP.array().at({y, b, 0, c, k, m});
}

// Stored population of YLD group k (F0-14, F15-44, F45-w, M0-14, M15-44, M45-w).
double groupPopulation(int b, int y, int k)
{
    const int first[] = {0, 4, 10}, last[] = {3, 9, 11};
    double sum = 0;
    for (int r = first[k % 3]; r <= last[k % 3]; ++r)
        sum += fixturePopulation(k / 3, b, y, r);
    return sum;
}

const int kLower[] = {0, 15, 45, 0, 15, 45};

// Measures 1 to 7 of one group of a cause (kind 0) or sequela (kinds 1 to 3) as the fixture stored them.
void expectMeasures(const std::function<const Variant &(int)> &m, int kind, int b, int y, int k, const char *label)
{
    const bool sequela = kind > 0;
    const double pop = groupPopulation(b, y, k);
    EXPECT_EQ(m(1).toString(), QString::fromLatin1(label));
    EXPECT_EQ(m(2).toDouble(), kLower[k] + (sequela ? 1 : 2));
    EXPECT_EQ(m(3).toDouble(), sequela ? 2 + k : 5 + k);
    EXPECT_FLOAT_EQ(float(m(4).toDouble()), float(fixtureWeight(kind, k % 3, y)));
    EXPECT_NEAR(m(5).toDouble(), pop * fixtureIncidence(kind, k), 1e-9);
    EXPECT_EQ(m(6).toDouble(), kLower[k] + (sequela ? 4 : 3));
    EXPECT_NEAR(m(7).toDouble(), pop * fixturePrevalence(kind, k), 1e-9);
}

const char *const kYld[] = {"F0-14", "F15-44", "F45-w", "M0-14", "M15-44", "M45-w"};

// The description of the error the epidemiological inputs raise; empty when none.
QString epiInputsError(InputsFixture &f)
{
    try {
        FnArrADW(f.db, f.ctx, f.inputs, FnArrDwt(f.db, f.ctx, f.inputs, f.run), f.run);
    } catch (const vb::VbError &e) {
        return e.description();
    }
    return QString();
}

} // namespace

TEST(EpiInputs, WeightColumns)
{
    InputsFixture f;
    EXPECT_EQ(weightColumns(f.ctx.ArrAsgYld), (QStringList{"U0-14", "U15-44", "U45-w"}));
}

// The weights of the study and each year, by code and age group, whatever the order of the table and whatever
// another study stored for the same codes.
TEST(EpiInputs, DisabilityWeights)
{
    InputsFixture f;
    const Variant w = FnArrDwt(f.db, f.ctx, f.inputs, f.run);
    ASSERT_TRUE(w.isArray());
    ASSERT_EQ(w.array().ubound(1), 1);
    for (int y = 0; y < 2; ++y) {
        const VArray &t = w.array().at({y}).array();
        ASSERT_EQ(t.ubound(1), 2);
        ASSERT_EQ(t.ubound(2), 3);
        EXPECT_EQ(t.at({0, 0}).toString(), QStringLiteral("A01"));
        for (int j = 1; j <= 3; ++j)
            EXPECT_FLOAT_EQ(float(t.at({0, j}).toDouble()), float(fixtureWeight(0, j - 1, y)));
        EXPECT_EQ(t.at({1, 0}).toString(), QStringLiteral("B01"));
        const VArray &b01 = t.at({1, 1}).array();
        EXPECT_EQ(b01.ubound(1), 1);
        EXPECT_EQ(b01.at({0, 0}).toString(), QStringLiteral("S1A"));
        EXPECT_EQ(b01.at({1, 0}).toString(), QStringLiteral("S1B"));
        EXPECT_FLOAT_EQ(float(b01.at({1, 2}).toDouble()), float(fixtureWeight(2, 1, y)));
        const VArray &b02 = t.at({2, 1}).array();
        EXPECT_FLOAT_EQ(float(b02.at({0, 3}).toDouble()), float(fixtureWeight(3, 2, y)));
    }
    EXPECT_TRUE(f.errors.errors.empty());
    EXPECT_TRUE(f.inputs.ArrDwt.array().sameAs(w.array()));
}

TEST(EpiInputs, EpidemiologicalInputs)
{
    InputsFixture f;
    f.buildSingleYears();
    f.errors.errors.clear();
    RecordingProgress bar;
    f.run.CalChos = 0;
    f.run.mainWindow = &bar;
    ASSERT_TRUE(FnArrADW(f.db, f.ctx, f.inputs, FnArrDwt(f.db, f.ctx, f.inputs, f.run), f.run));
    const VArray &a = f.inputs.ArrADWIP.array();
    EXPECT_EQ(a.ubound(1), 1);
    EXPECT_EQ(a.ubound(2), 2);
    EXPECT_EQ(a.ubound(4), 2);
    EXPECT_EQ(a.ubound(5), 5);
    EXPECT_EQ(a.ubound(6), 7);
    for (int y = 0; y < 2; ++y) {
        for (int b = 0; b < 3; ++b) {
            const bool data = !(b == 2 && y == 1);
            for (int k = 0; k < 6; ++k) {
                if (!data) {
                    EXPECT_TRUE(adw(f.inputs, y, b, 0, k, 1).isEmpty());
                    continue;
                }
                EXPECT_TRUE(adw(f.inputs, y, b, 0, k, 0).isEmpty());
                expectMeasures([&](int m) -> const Variant & { return adw(f.inputs, y, b, 0, k, m); }, 0, b, y, k,
                               kYld[k]);
            }
            const VArray &b01 = adw(f.inputs, y, b, 1, 0, 0).array();
            ASSERT_EQ(b01.ubound(1), 1);
            ASSERT_EQ(b01.ubound(2), 5);
            EXPECT_EQ(b01.at({0, 0, 0}).toString(), QStringLiteral("S1A"));
            EXPECT_EQ(b01.at({1, 0, 0}).toString(), QStringLiteral("S1B"));
            EXPECT_TRUE(adw(f.inputs, y, b, 1, 1, 1).isEmpty()); // the cause's own cells stay Empty
            const VArray &b02 = adw(f.inputs, y, b, 2, 0, 0).array();
            EXPECT_EQ(b02.at({0, 0, 0}).toString(), QStringLiteral("S2A"));
            for (int k = 0; k < 6; ++k) {
                if (!data || (b == 1)) {
                    // No rows: the code and the labels, nothing else.
                    EXPECT_EQ(b02.at({0, k, 1}).toString(), QString::fromLatin1(kYld[k]));
                    for (int m = 2; m <= 7; ++m)
                        EXPECT_TRUE(b02.at({0, k, m}).isEmpty());
                }
                if (!data)
                    continue;
                for (int s = 0; s < 2; ++s)
                    expectMeasures(
                        [&](int m) -> const Variant & {
                            return b01.at({s, k, m});
                        },
                        s + 1, b, y, k, kYld[k]);
                if (b != 1)
                    expectMeasures([&](int m) -> const Variant & { return b02.at({0, k, m}); }, 3, b, y, k, kYld[k]);
            }
        }
    }
    EXPECT_TRUE(bar.visible);
    EXPECT_EQ(bar.maximum, 18);
    EXPECT_EQ(bar.values.front(), 1);
    EXPECT_EQ(bar.values.back(), 18);
    // B3 has no inputs in 2001, B2 none for the one sequela of B02: said, not left to show as a smaller burden.
    QStringList missing;
    for (const Entry &e : f.errors.errors) {
        EXPECT_EQ(e.number, inputerr::MissingInput);
        missing << e.description;
    }
    EXPECT_EQ(missing,
              QStringList({"The epidemiological inputs of cause B02 are missing for each of its sequelae (BPU B2, year "
                           "2000, table DatADWSqla)",
                           "The epidemiological inputs of cause B02 are missing for each of its sequelae (BPU B2, year "
                           "2001, table DatADWSqla)",
                           "The epidemiological inputs of cause A01 are missing: there are no rows (BPU B3, year 2001, "
                           "table DatADW)",
                           "The epidemiological inputs of cause B01 are missing for each of its sequelae (BPU B3, year "
                           "2001, table DatADWSqla)",
                           "The epidemiological inputs of cause B02 are missing for each of its sequelae (BPU B3, year "
                           "2001, table DatADWSqla)"}));
    EXPECT_TRUE(f.messages.boxes.empty());
}

// A missing weight and a weight outside 0 to 1 are recorded and leave the measure without a value; rows whose age
// groups are not the study's stop the build after being recorded; a population that is missing leaves the cases
// Empty.
TEST(EpiInputs, BadRows)
{
    InputsFixture f;
    f.buildSingleYears();
    f.errors.errors.clear();
    f.exec(
        QStringLiteral("DELETE FROM DatDwt WHERE BDSId = 'S1' AND YEAR = 2001 AND COBCd = 'A01' AND ASG = 'U15-44'"));
    f.exec(QStringLiteral(
        "UPDATE DatDwt SET Dwt = 1.5 WHERE BDSId = 'S1' AND YEAR = 2000 AND COBCd = 'S1B' AND ASG = 'U0-14'"));
    f.exec(QStringLiteral(
        "INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i, P, ago, DURN, agp) "
        "SELECT 'B3', 2001, COBCd, ASG, i, P, ago, DURN, agp FROM DatADW WHERE BPUID = 'B3' AND YEAR = 2000"));
    const Variant w = FnArrDwt(f.db, f.ctx, f.inputs, f.run);
    ASSERT_EQ(f.errors.errors.size(), 2u);
    EXPECT_EQ(
        f.errors.errors[0].description,
        QStringLiteral("The value 1.5 of the weight of S1B, group U0-14 is outside 0 to 1 (year 2000, table DatDwt)"));
    EXPECT_EQ(
        f.errors.errors[1].description,
        QStringLiteral("There is no disability weight for A01 in the age groups U15-44 (year 2001, table DatDwt)"));
    ASSERT_TRUE(FnArrADW(f.db, f.ctx, f.inputs, w, f.run));
    EXPECT_TRUE(adw(f.inputs, 1, 0, 0, 1, 4).isEmpty());
    EXPECT_TRUE(adw(f.inputs, 1, 0, 0, 4, 4).isEmpty());
    EXPECT_FALSE(adw(f.inputs, 1, 0, 0, 0, 4).isEmpty());
    EXPECT_TRUE(adw(f.inputs, 0, 0, 1, 0, 0).array().at({1, 0, 4}).isNull());
    // B3 has no population in 2001: its records are placed, its case counts are Empty.
    EXPECT_EQ(adw(f.inputs, 1, 2, 0, 0, 1).toString(), QStringLiteral("F0-14"));
    EXPECT_TRUE(adw(f.inputs, 1, 2, 0, 0, 5).isEmpty());
    EXPECT_TRUE(adw(f.inputs, 1, 2, 0, 0, 7).isEmpty());

    f.errors.errors.clear();
    f.exec(QStringLiteral("UPDATE DatADW SET ASG = 'F0-15' WHERE BPUID = 'B1' AND YEAR = 2000 AND ASG = 'F0-14'"));
    EXPECT_FALSE(FnArrADW(f.db, f.ctx, f.inputs, w, f.run));
    const auto mismatch = f.errors.withNumber(inputerr::RowsMismatch);
    ASSERT_EQ(mismatch.size(), 1u);
    EXPECT_EQ(
        mismatch[0].description,
        QStringLiteral("The epidemiological rows of cause A01 do not match the study's YLD age-sex groups: missing "
                       "F0-14; not in the study F0-15 (BPU B1, year 2000, table DatADW)"));
    EXPECT_EQ(f.messages.texts().back(),
              QStringLiteral("The ASG defined in Study setup Don't Match With Existing Data in Datadw Table"));
}

// Values another program stored: infinities, NaN, texts beyond any number, magnitudes beyond single precision,
// negative counts, rates and durations and a duration longer than a life. Each leaves its measure without a value
// and is named with its field, cause, group, BPU and year; the other measures of the row are kept.
TEST(EpiInputs, ImplausibleValuesHaveNoValueAndAreNamed)
{
    InputsFixture f;
    f.buildSingleYears();
    f.errors.errors.clear();
    struct Bad {
        const char *set; // an assignment to the row of group ASG of A01, B1, 2000
        const char *asg;
        int measure;
        const char *description;
    } bad[] = {
        {"DURN = 1e999", "F0-14", 3, "The value Infinity of DURN of cause A01, group F0-14 is not a finite number"},
        {"ago = -1e999", "F15-44", 2, "The value -Infinity of ago of cause A01, group F15-44 is not a finite number"},
        {"DURN = 1000", "F45-w", 3, "The value 1000 of DURN of cause A01, group F45-w is outside 0 to 130"},
        {"P = -0.1", "M0-14", 7, "The value -0.1 of P of cause A01, group M0-14 is outside 0 to 1"},
        {"i = 1e300", "M15-44", 5, "The value 1E+300 of i of cause A01, group M15-44 is too large"},
        {"DURN = -0.5", "M45-w", 3, "The value -0.5 of DURN of cause A01, group M45-w is outside 0 to 130"},
    };
    for (const Bad &b : bad) {
        const QByteArray sql = QByteArray("UPDATE DatADW SET ") + b.set
                               + " WHERE BPUID = 'B1' AND YEAR = 2000 AND COBCd = 'A01' AND ASG = '" + b.asg + "'";
        ASSERT_EQ(f.execUnchecked(sql.constData()), 1) << b.set;
    }

    ASSERT_TRUE(FnArrADW(f.db, f.ctx, f.inputs, FnArrDwt(f.db, f.ctx, f.inputs, f.run), f.run));
    QStringList recorded;
    for (const Entry &e : f.errors.errors)
        if (e.number == inputerr::NotNumeric || e.number == inputerr::OutOfRange)
            recorded << e.description;
    QStringList expected;
    for (int k = 0; k < 6; ++k) {
        const Bad &b = bad[k];
        expected << QString::fromLatin1(b.description) + " (BPU B1, year 2000, table DatADW)";
        EXPECT_TRUE(adw(f.inputs, 0, 0, 0, k, b.measure).isNull()) << b.set;
        EXPECT_FALSE(adw(f.inputs, 0, 0, 0, k, 4).isNull()) << b.set; // the weight is kept
    }
    EXPECT_EQ(recorded.join("\n").toStdString(), expected.join("\n").toStdString());

    // Texts and NaN reach the builders from files and imports rather than from the database's number columns.
    RecordingErrors direct;
    EXPECT_TRUE(checkedValue(Variant("1e999"), 0, 1, "i", " (here)", &direct, "T").isNull());
    EXPECT_TRUE(checkedValue(Variant(std::nan("")), 0, 1, "i", " (here)", &direct, "T").isNull());
    EXPECT_EQ(checkedValue(Variant(" 0.25 "), 0, 1, "i", " (here)", &direct, "T").toDouble(), 0.25);
    ASSERT_EQ(direct.errors.size(), 2u);
    EXPECT_EQ(direct.errors[0].description, "The value \"1e999\" of i is too large to be a number (here)");
    EXPECT_EQ(direct.errors[1].description, "The value NaN of i is not a finite number (here)");
}

// Binary data has no value: the run cannot go on, and the error names the record that holds it.
TEST(EpiInputs, BinaryDataIsNamedByItsRecord)
{
    const struct {
        const char *sql;
        const char *description;
    } cases[] = {
        {"UPDATE DatADW SET DURN = X'00FF' WHERE BPUID = 'B1' AND YEAR = 2000 AND COBCd = 'A01' AND ASG = 'F15-44'",
         "The value of DURN in the row of BPU B1, cause A01, group F15-44 (year 2000, table DatADW) cannot be read "
         "(binary data"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        InputsFixture f;
        f.buildSingleYears();
        // Written past the database layer, which stores no binary data in a number column.
        ASSERT_GT(f.execUnchecked(c.sql), 0);
        const QString description = epiInputsError(f);
        EXPECT_TRUE(description.startsWith(QString::fromLatin1(c.description))) << description.toStdString();
        EXPECT_TRUE(description.contains("binary data")) << description.toStdString();
    }
}

// A sequela row's binary data is named by its record as stored: the BPU as the row writes it, its cause, sequela
// and group, whichever row of the BPU it is.
TEST(EpiInputs, BinaryDataInASequelaRowIsNamedAsStored)
{
    const struct {
        const char *field;
        const char *where;
        const char *description;
    } cases[] = {
        {"agp", "COBCd = 'B01' AND SqlaCd = 'S1B' AND ASG = 'F15-44'",
         "The value of agp in the row of BPU b2, cause B01, sequela S1B, group F15-44 (year 2000, table DatADWSqla) "
         "cannot be read (binary data"},
        {"i", "COBCd = 'B01' AND SqlaCd = 'S1A' AND ASG = 'F0-14'",
         "The value of i in the row of BPU b2, cause B01, sequela S1A, group F0-14 (year 2000, table DatADWSqla) "
         "cannot be read (binary data"},
        {"P", "COBCd = 'B01' AND SqlaCd = 'S1B' AND ASG = 'M45-w'",
         "The value of P in the row of BPU b2, cause B01, sequela S1B, group M45-w (year 2000, table DatADWSqla) "
         "cannot be read (binary data"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        InputsFixture f;
        f.buildSingleYears();
        const std::string sql = std::string("UPDATE DatADWSqla SET BPUID = 'b2' WHERE BPUID = 'B2' AND YEAR = 2000; "
                                            "UPDATE DatADWSqla SET ")
                                + c.field + " = X'00FF' WHERE BPUID = 'b2' AND YEAR = 2000 AND " + c.where;
        ASSERT_EQ(f.execUnchecked(sql.c_str()), 1);
        const QString description = epiInputsError(f);
        EXPECT_TRUE(description.startsWith(QString::fromLatin1(c.description))) << description.toStdString();
    }
}

// Each cell keeps the type its column gives it: the label text, ago, DURN, agp and the weight Single as their
// columns hold them, the cases Double, a Null as it is read; a row with a value the checks must look at (a text in
// a number column) keeps the types of its other cells.
TEST(EpiInputs, CellsKeepTheTypesTheirColumnsGive)
{
    InputsFixture f;
    f.buildSingleYears();
    const Variant w = FnArrDwt(f.db, f.ctx, f.inputs, f.run);
    f.exec(QStringLiteral("UPDATE DatADW SET agp = NULL WHERE BPUID = 'B1' AND YEAR = 2000 AND ASG = 'F15-44'"));
    f.exec(QStringLiteral(
        "UPDATE DatADWSqla SET DURN = NULL WHERE BPUID = 'B1' AND YEAR = 2000 AND SqlaCd = 'S1A' AND ASG = 'M0-14'"));
    // Written past the database layer, which stores no text in a number column.
    ASSERT_GE(f.execUnchecked("UPDATE DatADW SET i = 'none' WHERE BPUID = 'B2' AND YEAR = 2000 AND ASG = 'M45-w'; "
                              "UPDATE DatADWSqla SET P = 'none' WHERE BPUID = 'B2' AND YEAR = 2001 AND SqlaCd = 'S1B' "
                              "AND ASG = 'F0-14'"),
              0);
    f.errors.errors.clear();
    ASSERT_TRUE(FnArrADW(f.db, f.ctx, f.inputs, w, f.run));
    EXPECT_EQ(f.errors.withNumber(inputerr::NotNumeric).size(), 2u);

    using T = vb::VarType;
    const T usual[] = {T::Empty, T::String, T::Single, T::Single, T::Single, T::Double, T::Single, T::Double};
    for (int y = 0; y < 2; ++y)
        for (int b = 0; b < 2; ++b) {
            const VArray &b01 = adw(f.inputs, y, b, 1, 0, 0).array();
            for (int k = 0; k < 6; ++k)
                for (int m = 0; m <= 7; ++m) {
                    SCOPED_TRACE(testing::Message()
                                 << "year " << y << " BPU " << b << " group " << k << " measure " << m);
                    T cause = usual[m], first = usual[m], second = usual[m];
                    if (y == 0 && b == 0 && k == 1 && m == 6)
                        cause = T::Null; // agp Null as read
                    if (y == 0 && b == 1 && k == 5 && m == 5)
                        cause = T::Null; // i, a text, refused: no cases
                    if (y == 0 && b == 0 && k == 3 && m == 3)
                        first = T::Null; // DURN Null as read
                    if (y == 1 && b == 1 && k == 0 && m == 7)
                        second = T::Null; // P, a text, refused: no cases
                    if (m == 0 && k == 0)
                        first = second = T::String; // the sequela's code
                    EXPECT_EQ(adw(f.inputs, y, b, 0, k, m).type(), cause);
                    EXPECT_EQ(b01.at({0, k, m}).type(), first);
                    EXPECT_EQ(b01.at({1, k, m}).type(), second);
                }
        }
}

// Incidence is stored per person-year: several episodes a year (childhood diarrhoea, colds) are real and pass, a
// rate beyond the bound is no count of episodes and is named and left without a value; prevalence, per person,
// cannot pass the group's population.
TEST(EpiInputs, ImplausibleIncidenceAndPrevalenceAreNamed)
{
    InputsFixture f;
    f.buildSingleYears();
    const QString row = QStringLiteral(" WHERE BPUID = 'B1' AND YEAR = 2000 AND COBCd = 'A01' AND ASG = '%1'");
    f.exec(QStringLiteral("UPDATE DatADW SET i = 1e30") + row.arg("F0-14"));
    f.exec(QStringLiteral("UPDATE DatADW SET i = 101") + row.arg("F15-44"));
    f.exec(QStringLiteral("UPDATE DatADW SET i = 8") + row.arg("F45-w"));
    f.exec(QStringLiteral("UPDATE DatADW SET i = 100, P = 1.5") + row.arg("M0-14"));
    f.errors.errors.clear();
    ASSERT_TRUE(FnArrADW(f.db, f.ctx, f.inputs, FnArrDwt(f.db, f.ctx, f.inputs, f.run), f.run));
    QStringList recorded;
    for (const Entry &e : f.errors.errors)
        if (e.number == inputerr::NotNumeric || e.number == inputerr::OutOfRange)
            recorded << e.description;
    const QString where = QStringLiteral(" (BPU B1, year 2000, table DatADW)");
    EXPECT_EQ(recorded.join("\n").toStdString(),
              (QStringList{"The value 1E+30 of i of cause A01, group F0-14 is outside 0 to 100" + where,
                           "The value 101 of i of cause A01, group F15-44 is outside 0 to 100" + where,
                           "The value 1.5 of P of cause A01, group M0-14 is outside 0 to 1" + where})
                  .join("\n")
                  .toStdString());
    EXPECT_TRUE(adw(f.inputs, 0, 0, 0, 0, 5).isNull());
    EXPECT_TRUE(adw(f.inputs, 0, 0, 0, 1, 5).isNull());
    EXPECT_TRUE(adw(f.inputs, 0, 0, 0, 3, 7).isNull());
    // Eight episodes per person-year and the bound itself are kept: the group's cases are the rate times its people.
    EXPECT_DOUBLE_EQ(adw(f.inputs, 0, 0, 0, 2, 5).toDouble(), 8 * groupPopulation(0, 0, 2));
    EXPECT_DOUBLE_EQ(adw(f.inputs, 0, 0, 0, 3, 5).toDouble(), 100 * groupPopulation(0, 0, 3));
}

// A study whose causes all have sequelae builds its inputs and says so.
TEST(EpiInputs, OnlyCausesWithSequelae)
{
    InputsFixture f;
    f.buildSingleYears();
    const VArray &all = f.ctx.MtxCobCd.array();
    VArray two = VArray::make2D(2, 2);
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 2; ++k)
            two.at({c, k}) = all.at({c + 1, k});
    f.ctx.MtxCobCd = Variant(two);
    EXPECT_TRUE(FnArrADW(f.db, f.ctx, f.inputs, FnArrDwt(f.db, f.ctx, f.inputs, f.run), f.run));
}

// No weight at all for the study: the engine's missing-record error in the computation's message, and nothing to
// build the inputs with.
TEST(EpiInputs, NoWeights)
{
    InputsFixture f;
    f.exec(QStringLiteral("DELETE FROM DatDwt WHERE BDSId = 'S1'"));
    EXPECT_TRUE(FnArrDwt(f.db, f.ctx, f.inputs, f.run).isEmpty());
    ASSERT_EQ(f.messages.boxes.size(), 1u);
    EXPECT_EQ(f.messages.boxes[0].text, QStringLiteral("Error in Dwt formation  No current record."));
    EXPECT_EQ(f.messages.boxes[0].title, QStringLiteral("Daly Computation"));
    EXPECT_THROW(FnArrADW(f.db, f.ctx, f.inputs, Variant(), f.run), vb::VbError);
}

// Stored codes are matched as the database compares text, without case; rows of BPUs and years outside the study
// are left alone.
TEST(EpiInputs, RowsAreMatchedWithoutCaseAndOthersAreLeftOut)
{
    InputsFixture f;
    f.buildSingleYears();
    const Variant w = FnArrDwt(f.db, f.ctx, f.inputs, f.run);
    f.errors.errors.clear();
    ASSERT_TRUE(FnArrADW(f.db, f.ctx, f.inputs, w, f.run));
    const VArray before = f.inputs.ArrADWIP.array();
    QStringList errorsBefore;
    for (const auto &e : f.errors.errors)
        errorsBefore << e.description;

    f.exec(QStringLiteral("UPDATE DatADW SET BPUID = lower(BPUID), COBCd = lower(COBCd) WHERE BPUID = 'B2'"));
    f.exec(QStringLiteral("UPDATE DatADWSqla SET BPUID = lower(BPUID) WHERE YEAR = 2001"));
    f.exec(QStringLiteral("UPDATE DatADWSqla SET SqlaCd = lower(SqlaCd) WHERE BPUID = 'B1' AND YEAR = 2000"));
    f.exec(QStringLiteral("INSERT INTO DatADW (BPUID, YEAR, COBCd, ASG, i) SELECT 'B9', YEAR, COBCd, ASG, 99 FROM "
                          "DatADW WHERE BPUID = 'B1'"));
    f.exec(QStringLiteral("INSERT INTO DatADWSqla (BPUID, YEAR, COBCd, SqlaCd, ASG, i) SELECT BPUID, 1999, COBCd, "
                          "SqlaCd, ASG, 99 FROM DatADWSqla WHERE YEAR = 2000"));
    f.errors.errors.clear();
    ASSERT_TRUE(FnArrADW(f.db, f.ctx, f.inputs, w, f.run));
    QStringList errorsAfter;
    for (const auto &e : f.errors.errors)
        errorsAfter << e.description;
    EXPECT_EQ(errorsAfter, errorsBefore);
    const VArray &after = f.inputs.ArrADWIP.array();
    for (int y = 0; y <= 1; ++y)
        for (int b = 0; b <= 2; ++b)
            for (int c = 0; c <= 2; ++c) {
                SCOPED_TRACE(QStringLiteral("year %1, BPU %2, cause %3").arg(y).arg(b).arg(c).toStdString());
                const Variant &nested = after.at({y, b, 0, c, 0, 0});
                if (!nested.isArray()) {
                    for (int k = 0; k <= 5; ++k)
                        for (int m = 0; m <= 7; ++m)
                            EXPECT_TRUE(after.at({y, b, 0, c, k, m}).sameAs(before.at({y, b, 0, c, k, m})));
                    continue;
                }
                VArray expected = before.at({y, b, 0, c, 0, 0}).array();
                // The sequela code comes as stored.
                if (y == 0 && b == 0)
                    for (int s = 0; s <= expected.ubound(1); ++s)
                        expected.at({s, 0, 0}) = Variant(expected.at({s, 0, 0}).toString().toLower());
                EXPECT_TRUE(nested.array().sameAs(expected));
            }
}

// Stored rows are taken in label order whatever the table's order: the labels a message lists, and the code of a
// sequela as its first row in that order spells it.
TEST(EpiInputs, RowsAreTakenInLabelOrder)
{
    InputsFixture f;
    f.buildSingleYears();
    const Variant w = FnArrDwt(f.db, f.ctx, f.inputs, f.run);
    // Table order: F0-14 (now x2) before F45-w (now X1).
    f.exec(QStringLiteral("UPDATE DatADW SET ASG = 'x2' WHERE BPUID = 'B1' AND YEAR = 2000 AND ASG = 'F0-14'"));
    f.exec(QStringLiteral("UPDATE DatADW SET ASG = 'X1' WHERE BPUID = 'B1' AND YEAR = 2000 AND ASG = 'F45-w'"));
    // The sequela's rows spelled two ways, its first label's row last in the table: that row gives the code.
    f.exec(QStringLiteral("CREATE TEMP TABLE Moved AS SELECT * FROM DatADWSqla WHERE BPUID = 'B2' AND YEAR = 2000 AND "
                          "ASG = 'F0-14'"));
    f.exec(QStringLiteral("DELETE FROM DatADWSqla WHERE BPUID = 'B2' AND YEAR = 2000 AND ASG = 'F0-14'"));
    f.exec(QStringLiteral("INSERT INTO DatADWSqla SELECT BPUID, YEAR, COBCd, lower(SqlaCd), ASG, i, P, ago, DURN, "
                          "agp, UpdDt FROM Moved"));
    f.errors.errors.clear();
    EXPECT_FALSE(FnArrADW(f.db, f.ctx, f.inputs, w, f.run));
    const auto mismatch = f.errors.withNumber(inputerr::RowsMismatch);
    ASSERT_EQ(mismatch.size(), 1u);
    EXPECT_EQ(
        mismatch[0].description,
        QStringLiteral("The epidemiological rows of cause A01 do not match the study's YLD age-sex groups: missing "
                       "F0-14, F45-w; not in the study X1, x2 (BPU B1, year 2000, table DatADW)"));
    const VArray &nested = f.inputs.ArrADWIP.array().at({0, 1, 0, 1, 0, 0}).array();
    EXPECT_EQ(nested.at({0, 0, 0}).toString(), QStringLiteral("s1a"));
    EXPECT_EQ(nested.at({1, 0, 0}).toString(), QStringLiteral("s1b"));
}

// Cells gathered a run of BPUs at a time land where writing them straight would put them: runs that do not divide
// the BPUs, two years, and a nested array as a cell; into an ordinary array and into a typed one, which stays typed.
TEST(EpiInputs, CellsGatheredByRunsOfUnitsLandInPlace)
{
    for (const bool typed : {false, true})
        for (const int perBatch : {1, 4, 5, 11, 12, 40}) {
            SCOPED_TRACE(testing::Message() << perBatch << (typed ? " typed" : " ordinary"));
            VArray straight({{0, 1}, {0, 10}, {0, 0}, {0, 2}, {0, 3}, {0, 4}});
            VArray gathered = typed ? VArray::typedEmpty(straight.dims(), VArray::Width::Eight) : straight;
            inputdetail::BpuBatch batch(gathered, perBatch);
            for (int y = 0; y <= 1; ++y)
                for (int b = 0; b <= 10; ++b) {
                    if (b == 3)
                        continue; // a unit without rows keeps Empty cells
                    for (int c = 0; c <= 2; ++c)
                        for (int k = 0; k <= 3; ++k)
                            for (int m = 0; m <= 4; ++m) {
                                const Variant v = m == 0 && k == 0
                                                      ? Variant(VArray::make1D(b + 1))
                                                      : Variant(1000 * y + 100 * b + 10 * c + k + m / 10.0);
                                straight.at({y, b, 0, c, k, m}) = v;
                                batch.at(y, b, c, k, m) = v;
                            }
                }
            batch.flush();
            EXPECT_EQ(gathered.isTyped(), typed);
            for (size_t i = 0; i < straight.size(); ++i)
                ASSERT_TRUE(gathered.cellAt(i).sameAs(straight.cellAt(i))) << "cell " << i;
        }
}

// The rows are kept compact while the inputs are built from them; a row with a value the database holds as text
// (another program wrote it) keeps its other values as they are.
TEST(EpiInputs, RowsHoldingTextsGiveTheSameInputs)
{
    auto build = [](const char *set) {
        InputsFixture f;
        f.buildSingleYears();
        const QByteArray sql = QByteArray("UPDATE DatADW SET ") + set
                               + " WHERE BPUID = 'B1' AND YEAR = 2000 AND COBCd = 'A01' AND ASG = 'F15-44'";
        EXPECT_GE(f.execUnchecked(sql.constData()), 0) << set;
        EXPECT_TRUE(FnArrADW(f.db, f.ctx, f.inputs, FnArrDwt(f.db, f.ctx, f.inputs, f.run), f.run));
        return f.inputs.ArrADWIP.array();
    };
    // A text that is no number leaves its value Null as a Null stored would.
    const VArray numbers = build("i = 0.25, P = 0.125, ago = NULL, DURN = 2.5, agp = 31");
    const VArray texts = build("i = 0.25, P = 0.125, ago = 'thirty', DURN = 2.5, agp = 31");
    ASSERT_EQ(numbers.size(), texts.size());
    auto shown = [](const Variant &v) { return v.isNull() ? QStringLiteral("Null") : vb::CStr(v); };
    for (size_t i = 0; i < numbers.size(); ++i) {
        const Variant a = numbers.cellAt(i), b = texts.cellAt(i);
        if (a.isArray())
            ASSERT_TRUE(b.isArray() && a.array().sameAs(b.array())) << "cell " << i;
        else
            ASSERT_EQ(shown(a), shown(b)) << "cell " << i;
    }
}
