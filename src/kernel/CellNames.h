// Names of result cells for the error list: a builder that gives a cell no value says which cell it was.
#pragma once
#include "platform/value/Step.h"
#include "platform/value/Variant.h"
#include <QString>

namespace vorn {

// The study's lists the result dimensions index (any of them may be unallocated: the cell is then named by its
// index), and how many cells a build names one by one before it only counts them.
struct CellNames {
    vb::VArray years;  // VctrYrLst
    vb::VArray bpus;   // VctrBPULst
    vb::VArray causes; // MtxCobCd: code in column 0
    vb::VArray daps;   // MtxDAP: id in column 0
    int namedLimit = 100;

    // " (BPU B1, year 2001, cause A01, DAP set 1)"; cause < 0 leaves the cause out.
    QString where(int y, int b, int c, int k) const;
};

// Records the result cells that overflowed in a build: each one named (up to the limit), then one line with the
// number of the others. Recording goes to errors under source (nothing without errors).
class OverflowLog
{
public:
    OverflowLog(vb::ErrorSink *errors, const CellNames *names, QString source)
        : m_errors(errors), m_names(names), m_source(std::move(source))
    {
    }
    // what: "the IYLD of group M0-4"; the place comes from the names.
    void record(const QString &what, int y, int b, int c, int k);
    // The count of cells past the limit, once, when the build is done.
    void finish();

private:
    vb::ErrorSink *m_errors;
    const CellNames *m_names;
    QString m_source;
    int m_count = 0;
};

} // namespace vorn
