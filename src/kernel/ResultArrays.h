// Result arrays ArrYld, ArrYll, ArrDaly and their label structures; BuildLabels, FnLblShell, FnNoOfDims.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/ArrayReserve.h"
#include "platform/value/Variant.h"
#include "studydb/ResultTables.h"
#include <vector>

namespace vorn {

// Layout shared by every writer and reader. Each result array, when it holds one, is six-dimensional from 0:
// (year, BPU, DAP set, cause, age-sex group, measure).
//   dimension 1: year index into VctrYrLst      dimension 2: BPU index into VctrBPULst
//   dimension 3: row of MtxDAP                  dimension 4: row of MtxCobCd
//   dimension 5: age-sex group: YLD groups (ArrYld), YLL groups (ArrYll), the scheme with fewer groups (ArrDaly)
//   dimension 6: measure  0 "Sqla": at age-sex index 0 only, the cause's sequela array or Empty
//                         1 "ASG":  the age-sex label
//                         2 "IYLD" / "YLL" / "IDALY", 3 "PYLD" / - / "PDALY": a number, Null (no value) or Empty
// A sequela array is three-dimensional (sequela row, age-sex index, field): field 0 the sequela code (at age-sex
// index 0 only), 1 the label, 2 and 3 the values; rows follow the cause's sequela list.
//
// A label structure is a one-dimensional array (0 To 5); element k is the label vector of dimension k + 1:
// years, BPU ids, DAP ids, cause codes, age-sex labels, measure names.
enum Measure { MeasureSqla = 0, MeasureAsg = 1, MeasureFirst = 2, MeasureSecond = 3 };

// The burden computation's results; an unallocated array means Empty (nothing computed or loaded).
struct ResultArrays {
    vb::VArray ArrYld;
    vb::VArray ArrYll;
    vb::VArray ArrDaly;
    vb::VArray VctrYldLbls;
    vb::VArray VctrYllLbls;
    vb::VArray VctrDalyLbls;

    // Empties the three arrays; the label structures keep what they hold until the next BuildLabels.
    void clearArrays()
    {
        ArrYld.erase();
        ArrYll.erase();
        ArrDaly.erase();
    }
};

// The study lists the labels are taken from.
struct LabelSources {
    vb::VArray VctrYrLst;
    vb::VArray VctrBPULst;
    vb::VArray MtxDAP;
    vb::VArray MtxCobCd;
    vb::VArray ArrAsgYld;
    vb::VArray ArrAsgYll;
};

// The bounds of ArrYld, ArrYll and ArrDaly, in that order, as BdnKernal makes them for these counts of years, BPUs,
// DAP sets, causes and YLD and YLL age-sex groups: the DALY on the scheme with fewer groups.
std::vector<std::vector<vb::Dim>> resultShapes(int years, int bpus, int daps, int causes, int yldGroups, int yllGroups);
// The YLD's sequela tables, one for each year, BPU, DAP set and cause given per sequela (MtxCobCd's column 1
// holds its list of sequelae), as many as vb::ArrayReserve should make room for: they are tens of thousands of
// small arrays that stay with the results.
std::vector<vb::ArrayReserve::Small> resultSequelaTables(int years, int bpus, int daps, const vb::VArray &MtxCobCd,
                                                         int yldGroups);
// The layout of a YLD sequela table, by field: the code and the label (texts), the two values (singles).
inline vb::VArray::Layout yldSequelaLayout()
{
    using W = vb::VArray::Width;
    return {W::Zero, W::Zero, W::Four, W::Four};
}
// The layouts of the three typed arrays, by field (last index), as their tables define them: the YLD holds its
// sequela tables, labels and singles, the YLL an empty field, labels and doubles, the DALY sequela tables, labels
// and doubles. The builders make them so; vb::ArrayReserve takes them in the same order as resultShapes.
inline vb::VArray::Layout yldLayout()
{
    return kRsltYld.layout();
}
inline vb::VArray::Layout yllLayout()
{
    return kRsltYll.layout();
}
inline vb::VArray::Layout dalyLayout()
{
    return kRsltDaly.layout();
}
inline std::vector<vb::VArray::Layout> resultLayouts()
{
    return {yldLayout(), yllLayout(), dalyLayout()};
}

// The cells without value (Null) of measure m in one year (index into dimension 1) of a result array, per DAP
// set (its row of MtxDAP): empty for an array that holds none of that measure. Numbers are read typed, no cell
// made for them, so a count over millions of cells costs little beside what is drawn of them.
std::vector<qint64> nullsByDap(const vb::VArray &a, int measure, int year = 0);

// Number of dimensions of the array a value holds, 0 when it holds none.
int16_t FnNoOfDims(const vb::Variant &v);
int16_t FnNoOfDims(const vb::VArray &a);

// A one-dimensional array with one Empty-filled vector per dimension of arr (vector k sized like dimension
// k + 1). After an error (arr holds no array) a message saying the labels could not be made and why goes to
// messages, and the result is Empty.
vb::Variant FnLblShell(const vb::VArray &arr, ui::NoticeSink *messages = nullptr);

// Rebuilds VctrYldLbls, VctrYllLbls and VctrDalyLbls from the three arrays and the study lists. Raises the
// first error (a result array that holds none, more DAP rows than the array's DAP dimension) as VbError;
// structures rebuilt before it keep their new content, the later ones what they held.
void BuildLabels(ResultArrays &results, const LabelSources &sources, ui::NoticeSink *messages = nullptr);

} // namespace vorn
