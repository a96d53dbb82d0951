// Shared pieces of the loader's tests: the study's lists for a DAP choice, a computation stored, a recording
// error list.
#pragma once
#include "ResultsTestSupport.h"
#include "results/ResultStore.h"
#include "results/StoredResultsLoader.h"
#include <optional>

namespace resultstest {

inline const VArray kDap13 = dapRows({{"1", "0.03", "1", "0.04", "0.1658"}, {"3", "0.03", "0", "", ""}});
inline const VArray kDap1 = dapRows({{"1", "0.03", "1", "0.04", "0.1658"}});

inline vorn::LabelSources sources(const VArray &MtxDAP)
{
    const vorn::KernelInputs in = smallInputs();
    return vorn::LabelSources{in.VctrYrLst, in.VctrBPULst, MtxDAP, in.MtxCobCd, in.ArrAsgYld, in.ArrAsgYll};
}

// The small study computed for MtxDAP and stored; the computed arrays.
inline vorn::ResultArrays computeAndStore(StudyDbFixture &f, const VArray &MtxDAP,
                                          vorn::KernelInputs in = smallInputs())
{
    in.MtxDAP = MtxDAP;
    vorn::ResultArrays r;
    VArray check;
    vorn::BdnKernal(in, r, check, vorn::KernelContext{});
    const vorn::LabelSources s{in.VctrYrLst, in.VctrBPULst, MtxDAP, in.MtxCobCd, in.ArrAsgYld, in.ArrAsgYll};
    EXPECT_TRUE(vorn::storeResults(f.db(), r, MtxDAP, s, nullptr, nullptr).committed);
    return r;
}

// Sets every stored DALY of a study whose YLD and YLL groups are the same to its YLD (summed over sequelae) plus
// its YLL, as the run writes it (no value where a part has none).
inline void dalyFromPartners(vorn::db::Database &db)
{
    const char *same = "p.BPUID = d.BPUID AND p.YEAR = d.YEAR AND p.DAPID = d.DAPID AND p.COBCd = d.COBCd "
                       "AND p.ASG = d.ASG";
    for (const char *m : {"I", "P"})
        db.execute(QStringLiteral("UPDATE RsltDALY AS d SET %1DALY = (SELECT SUM(%1YLD) FROM RsltYLD p WHERE %2) + "
                                  "(SELECT IYLL FROM RsltYLL p WHERE %2)")
                       .arg(QLatin1String(m), QLatin1String(same)));
}

struct RecordedErrors : vb::ErrorSink {
    struct Entry {
        int number;
        QString description, source;
    };
    std::vector<Entry> rows;
    void record(int number, const QString &description, const QString &source) override
    {
        rows.push_back({number, description, source});
    }
    QStringList descriptions() const
    {
        QStringList out;
        for (const Entry &e : rows)
            out << e.description;
        return out;
    }
};

// The small study computed for MtxDAP and stored, its tables changed, then loaded for study (the small study's
// lists when none is given), every question answered Yes.
struct ChangedLoad {
    vorn::ResultArrays computed, loaded;
    vorn::LoadOutcome out;
    RecordedErrors errors;
};
inline ChangedLoad loadAfterChanges(const VArray &MtxDAP, const QStringList &changes,
                                    const std::optional<vorn::LabelSources> &study = std::nullopt,
                                    Layout layout = Layout::Today)
{
    StudyDbFixture f(layout);
    ChangedLoad r;
    r.computed = computeAndStore(f, MtxDAP);
    for (const QString &change : changes)
        f.db().execute(change);
    r.out = vorn::LoadStroedResults(
        f.db(), study ? *study : sources(MtxDAP), "S1", r.loaded, nullptr, [](const QString &) { return true; },
        nullptr, &r.errors);
    return r;
}

// The same type and value, in nested arrays cell by cell.
inline void expectSameCell(const Variant &w, const Variant &g, const std::string &at)
{
    ASSERT_EQ(w.type(), g.type()) << at;
    if (w.isArray()) {
        ASSERT_EQ(w.array().size(), g.array().size()) << at;
        for (size_t i = 0; i < w.array().size(); ++i)
            expectSameCell(w.array().cellAt(i), g.array().cellAt(i), at + " " + std::to_string(i));
    } else if (w.isString()) {
        EXPECT_EQ(w.toString(), g.toString()) << at;
    } else if (w.isNumberType()) {
        EXPECT_EQ(w.toDouble(), g.toDouble()) << at;
    }
}

// Every cell of a computed result array in the loaded one (laid over as many groups or more), from measure
// fromMeasure on.
inline void expectSameCells(const VArray &want, const VArray &got, const std::string &where, int fromMeasure = 0)
{
    ASSERT_EQ(want.rank(), 6) << where;
    for (int b = 0; b <= want.ubound(2); ++b)
        for (int k = 0; k <= want.ubound(3); ++k)
            for (int c = 0; c <= want.ubound(4); ++c)
                for (int a = 0; a <= want.ubound(5); ++a)
                    for (int m = fromMeasure; m <= want.ubound(6); ++m)
                        expectSameCell(want.value(0, b, k, c, a, m), got.value(0, b, k, c, a, m),
                                       where + " " + std::to_string(b) + std::to_string(k) + std::to_string(c)
                                           + std::to_string(a) + std::to_string(m));
}

} // namespace resultstest
