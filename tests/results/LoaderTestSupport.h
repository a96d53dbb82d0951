// Shared pieces of the loader's tests: the study's lists for a DAP choice, a computation stored, a recording
// error list.
#pragma once
#include "ResultsTestSupport.h"
#include "results/ResultStore.h"
#include "results/StoredResultsLoader.h"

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

} // namespace resultstest
