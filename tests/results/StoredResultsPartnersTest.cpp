// A loaded DALY is checked against the YLD and YLL it was summed from, and loaded cells are of the run's types.
#include "LoaderTestSupport.h"

using namespace vorn;
using namespace resultstest;

namespace {

const char *kKey = "BPUID = 'B01' AND COBCd = 'A0101' AND ASG = 'F15-w'";

QString where(const char *sql)
{
    return QString::fromLatin1(sql).arg(QLatin1String(kKey));
}

} // namespace

// Each stored DALY is its YLD plus its YLL as the run sums them (to the stored single precision): one that is not
// is named and loaded as Null. A DALY without value where a part has none passes; a DALY beside a YLL without
// value, which the run never gives, is named and loaded without value.
TEST(LoadStroedResultsPartners, ADalyIsItsYldPlusItsYll)
{
    const struct {
        const char *what;
        QStringList changes;
        QStringList named;
        bool nullDaly; // the DALY at kKey (IDALY) is loaded as Null
    } cases[] = {
        {"as stored", {}, {}, false},
        {"within the stored precision",
         {"UPDATE RsltDALY SET IDALY = IDALY * (1 + 1e-7), PDALY = PDALY * (1 - 1e-7)"},
         {},
         false},
        {"a DALY of 0",
         {where("UPDATE RsltDALY SET IDALY = 0 WHERE %1")},
         {"The stored IDALY of BPU B01, year 2020, DAP 1, cause A0101, group F15-w in RsltDALY is 0, where its IYLD "
          "and YLL give "},
         true},
        {"a DALY of 123456",
         {"UPDATE RsltDALY SET PDALY = 123456 WHERE BPUID = 'B02' AND COBCd = 'A0102' AND ASG = 'M0-14'"},
         {"The stored PDALY of BPU B02, year 2020, DAP 1, cause A0102, group M0-14 in RsltDALY is 123456, where its "
          "PYLD and YLL give "},
         false},
        {"no value where a part has none",
         {where("UPDATE RsltYLL SET IYLL = NULL WHERE %1"),
          where("UPDATE RsltDALY SET IDALY = NULL, PDALY = NULL WHERE %1")},
         {},
         true},
        // The run gives a DALY no value where its YLL has none: the YLD alone beside it is named.
        {"the other part alone",
         {where("UPDATE RsltYLL SET IYLL = NULL WHERE %1"),
          where("UPDATE RsltDALY SET IDALY = (SELECT IYLD FROM RsltYLD y WHERE y.BPUID = 'B01' AND y.COBCd = 'A0101' "
                "AND y.ASG = 'F15-w'), PDALY = (SELECT PYLD FROM RsltYLD y WHERE y.BPUID = 'B01' AND y.COBCd = 'A0101' "
                "AND y.ASG = 'F15-w') WHERE %1")},
         {"The stored IDALY of BPU B01, year 2020, DAP 1, cause A0101, group F15-w in RsltDALY is ",
          "The stored PDALY of BPU B01, year 2020, DAP 1, cause A0101, group F15-w in RsltDALY is "},
         true},
    };
    for (const auto &c : cases) {
        const ChangedLoad l = loadAfterChanges(kDap1, c.changes);
        const LoadOutcome &out = l.out;
        const RecordedErrors &errors = l.errors;
        const ResultArrays &r = l.loaded;
        ASSERT_EQ(out.end, LoadEnd::Loaded) << c.what << ": " << out.errorDescription.toStdString();
        ASSERT_EQ(errors.rows.size(), size_t(c.named.size()))
            << c.what << ": " << errors.descriptions().join('\n').toStdString();
        for (qsizetype i = 0; i < c.named.size(); ++i) {
            EXPECT_TRUE(errors.rows[size_t(i)].description.startsWith(c.named[i]))
                << errors.rows[size_t(i)].description.toStdString();
            EXPECT_TRUE(errors.rows[size_t(i)].description.endsWith(": it is loaded as Null")) << c.what;
        }
        EXPECT_EQ(out.notLoaded, c.named.size()) << c.what;
        // kKey is BPU 0, cause 0, DALY group 1 (F15-w).
        const Variant daly = r.ArrDaly.value(0, 0, 0, 0, 1, 2);
        EXPECT_EQ(daly.isNull(), c.nullDaly) << c.what;
        if (QByteArray(c.what) == "the other part alone") {
            EXPECT_TRUE(errors.rows[0].description.contains(", where its YLL has no value: "))
                << errors.rows[0].description.toStdString();
        }
    }
}

// Where the run gives a cell no value the load does too, of the run's type: a cause whose sequelae have no value in
// a group (Null, not Empty), a DALY whose YLL part has none (Null).
TEST(LoadStroedResultsPartners, CellsWithoutValueLoadAsTheRunGaveThem)
{
    KernelInputs in = vorntest::smallKernelInputs();
    // Every sequela of A0102 without a duration in group 2 of BPU B01; no deaths of A0103 in YLL group 1 of B02.
    VArray x = in.ArrADWIP.value(0, 0, 0, 1, 0, 0).array();
    x.makeOrdinary();
    for (int s = 0; s < 2; ++s)
        x.at({s, 2, 3}) = Variant::null();
    in.ArrADWIP.at({0, 0, 0, 1, 0, 0}) = Variant(x);
    in.ArrDBC.at({0, 1, 0, 2, 1, 2}) = Variant::null();
    // A cause without cause-of-death rows in BPU B01 (A0103): ArrDBC holds nothing for it there. Its YLL cells
    // carry their groups' labels, as the stored rows do.
    for (int g = in.ArrDBC.lbound(5); g <= in.ArrDBC.ubound(5); ++g)
        for (int f = 0; f <= 2; ++f)
            in.ArrDBC.at({0, 0, 0, 2, g, f}) = Variant();
    StudyDbFixture f;
    const ResultArrays computed = computeAndStore(f, kDap1, in);
    ASSERT_TRUE(computed.ArrYld.value(0, 0, 0, 1, 2, 2).isNull());
    ASSERT_TRUE(computed.ArrYll.value(0, 1, 0, 2, 1, 2).isNull());
    for (int g = computed.ArrYll.lbound(5); g <= computed.ArrYll.ubound(5); ++g)
        EXPECT_EQ(vb::CStr(computed.ArrYll.value(0, 0, 0, 2, g, 1)), vb::CStr(computed.ArrYll.value(0, 1, 0, 2, g, 1)))
            << "group " << g;
    ResultArrays loaded;
    RecordedErrors errors;
    const LoadOutcome out = LoadStroedResults(f.db(), sources(kDap1), "S1", loaded, nullptr, {}, nullptr, &errors);
    ASSERT_EQ(out.end, LoadEnd::Loaded) << out.errorDescription.toStdString();
    EXPECT_EQ(errors.descriptions(), QStringList());
    expectSameCells(computed.ArrYld, loaded.ArrYld, "YLD");
    expectSameCells(computed.ArrYll, loaded.ArrYll, "YLL");
    expectSameCells(computed.ArrDaly, loaded.ArrDaly, "DALY");
}
