// What a load names of what the tables lack as a whole, and of the rows they hold outside the study.
#include "LoaderTestSupport.h"

using namespace vorn;
using namespace resultstest;

namespace {

const char *kEmpty = ": its cells are left empty";

QString none(const char *table, const char *what)
{
    return QStringLiteral("The table %1 has no rows for %2 of the study").arg(QLatin1String(table), QLatin1String(what))
           + QLatin1String(kEmpty);
}

QString outside(const char *table, int rows, const char *what, const char *whose)
{
    return QStringLiteral("The table %1 holds %2 rows of %3, which %4: they are not loaded")
        .arg(QLatin1String(table), QString::number(rows), QLatin1String(what), QLatin1String(whose));
}

// A table's rows of one BPU and year copied with set applied.
QStringList copied(const char *table, const char *bpu, const char *set)
{
    return {QStringLiteral("CREATE TEMP TABLE c AS SELECT * FROM %1 WHERE BPUID = '%2' AND YEAR = 2020")
                .arg(QLatin1String(table), QLatin1String(bpu)),
            QStringLiteral("UPDATE c SET %1").arg(QLatin1String(set)),
            QStringLiteral("INSERT INTO %1 SELECT * FROM c").arg(QLatin1String(table)), QStringLiteral("DROP TABLE c")};
}

} // namespace

// Each year, BPU, DAP set, cause and sequela of the study that a table has no row of is named once for that
// table, and the other combinations without rows are counted with the first named; rows of a year, BPU or DAP id
// outside the study are named with their count and not loaded, another study's rows pass in silence.
TEST(LoadStroedResultsGaps, NamesWhatATableLacksAsAWholeAndWhatItHoldsOutsideTheStudy)
{
    const struct {
        const char *what;
        QStringList changes;
        QStringList named;
        bool twoYears = false;
    } cases[] = {
        {"a cause's rows", {"DELETE FROM RsltYLD WHERE COBCd = 'A0101'"}, {none("RsltYLD", "the cause A0101")}},
        {"a BPU's rows", {"DELETE FROM RsltYLL WHERE BPUID = 'B02'"}, {none("RsltYLL", "the BPU B02")}},
        {"a DAP set's rows", {"DELETE FROM RsltYLL WHERE DAPID = 3"}, {none("RsltYLL", "the DAP set 3")}},
        {"a sequela's rows",
         {"DELETE FROM RsltYLD WHERE SqlaCd = 'S01'"},
         {none("RsltYLD", "the sequela S01 of the cause A0102")}},
        {"a year's rows",
         {},
         {none("RsltYLD", "the year 2021"), none("RsltYLL", "the year 2021"), none("RsltDALY", "the year 2021")},
         true},
        {"one combination",
         {"DELETE FROM RsltYLL WHERE BPUID = 'B01' AND DAPID = 3 AND COBCd = 'A0103'",
          "DELETE FROM RsltYLD WHERE BPUID = 'B02' AND DAPID = 1 AND SqlaCd = 'S02'"},
         {"The table RsltYLD has no rows for 1 more combinations of the study's years, BPUs, DAP sets and causes or "
          "sequelae (the first: BPU B02, year 2020, DAP 1, cause A0102, sequela S02): their cells are left empty",
          "The table RsltYLL has no rows for 1 more combinations of the study's years, BPUs, DAP sets and causes or "
          "sequelae (the first: BPU B01, year 2020, DAP 3, cause A0103): their cells are left empty"}},
        {"rows outside the study",
         copied("RsltYLL", "B01", "YEAR = 2019") + copied("RsltDALY", "B01", "BPUID = 'B99'")
             + copied("RsltDALY", "B02", "BPUID = 'B09'")
             + QStringList{"UPDATE RsltYLD SET DAPID = 2.5 WHERE BPUID = 'B02' AND DAPID = 3 AND COBCd = 'A0103'"},
         {"The table RsltYLD has no rows for 1 more combinations of the study's years, BPUs, DAP sets and causes or "
          "sequelae (the first: BPU B02, year 2020, DAP 3, cause A0103): their cells are left empty",
          outside("RsltYLD", 6, "the DAP id 2.5 (BPU B02, year 2020)", "no DAP set has"),
          outside("RsltYLL", 24, "the year 2019", "the study does not have"),
          outside("RsltDALY", 24, "the BPU B99", "no study of the file has")}},
        // The same keys found in a table whose key leads with the year.
        {"rows outside the study, the year first in the key",
         QStringList{"CREATE TABLE k (BPUID TEXT COLLATE NOCASE, YEAR INTEGER, DAPID INTEGER, COBCd TEXT COLLATE "
                     "NOCASE, ASG TEXT COLLATE NOCASE, IYLL FLOAT, PYLL FLOAT, PRIMARY KEY (YEAR, BPUID, DAPID, "
                     "COBCd, ASG)) WITHOUT ROWID",
                     "INSERT INTO k SELECT BPUID, YEAR, DAPID, COBCd, ASG, IYLL, PYLL FROM RsltYLL",
                     "DROP TABLE RsltYLL", "ALTER TABLE k RENAME TO RsltYLL"}
             + copied("RsltYLL", "B01", "YEAR = 2019") + copied("RsltYLL", "B02", "BPUID = 'B99'"),
         {outside("RsltYLL", 24, "the BPU B99", "no study of the file has"),
          outside("RsltYLL", 24, "the year 2019", "the study does not have")}},
    };
    for (const auto &c : cases) {
        LabelSources study = sources(kDap13);
        if (c.twoYears) {
            VArray years = VArray::make1D(2);
            years.at({0}) = Variant(int16_t(2020));
            years.at({1}) = Variant(int16_t(2021));
            study.VctrYrLst = years;
        }
        const ChangedLoad l = loadAfterChanges(kDap13, c.changes, study);
        const LoadOutcome &out = l.out;
        const RecordedErrors &errors = l.errors;
        ASSERT_EQ(out.end, LoadEnd::Loaded) << c.what << ": " << out.errorDescription.toStdString();
        EXPECT_EQ(errors.descriptions(), c.named) << c.what;
        EXPECT_GT(out.notLoaded, 0) << c.what;
    }

    // A cause without rows leaves its cells Empty; the others keep their values.
    StudyDbFixture f;
    const ResultArrays computed = computeAndStore(f, kDap1);
    f.db().execute("DELETE FROM RsltYLD WHERE COBCd = 'A0101'");
    ResultArrays r;
    ASSERT_EQ(LoadStroedResults(f.db(), sources(kDap1), "S1", r, nullptr, {}).end, LoadEnd::Loaded);
    for (int b = 0; b < 2; ++b)
        for (int a = 0; a < 6; ++a) {
            EXPECT_TRUE(r.ArrYld.value(0, b, 0, 0, a, 2).isEmpty());
            EXPECT_EQ(r.ArrYld.value(0, b, 0, 2, a, 2).toDouble(), computed.ArrYld.value(0, b, 0, 2, a, 2).toDouble());
        }
}
