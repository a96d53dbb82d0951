/*
 * Sizes, labels and counts the YLD, YLL and DALY result arrays. The shapes and the sequela table
 * counts come from plain counts and the cause list, so they can be worked out before a result
 * array exists. BuildLabels needs the arrays in place first: it makes a shell from each array's
 * own dimensions, then replaces or fills the shell's elements from the study lists. A shell that
 * cannot be made is reported to the notice sink and then raised to the caller as a type mismatch.
 */
#include "kernel/ResultArrays.h"
#include "kernel/AgeGroupAlign.h"
#include "platform/value/CellIndex.h"
#include <algorithm>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;

std::vector<qint64> nullsByDap(const VArray &a, int measure, int year)
{
    // The bounds are checked before any offset is taken. An empty vector means the array has no
    // such measure or year; a vector of zeros means the cells were read and none was Null.
    if (!a.isAllocated() || a.rank() != 6 || measure < a.lbound(6) || measure > a.ubound(6) || year < a.lbound(1)
        || year > a.ubound(1))
        return {};
    const vb::CellIndex at(a);
    const int units = at.count(2), daps = at.count(3), causes = at.count(4), groups = at.count(5);
    std::vector<qint64> out(size_t(daps), 0);
    double number = 0;
    for (int g = 0; g < groups; ++g)
        for (int c = 0; c < causes; ++c)
            for (int d = 0; d < daps; ++d) {
                // Nothing is added for dimension 2, so the run starts at the first BPU and steps
                // through the others by that dimension's stride.
                const size_t first = at.offset(1, year) + at.offset(6, measure) + at.offset(5, a.lbound(5) + g)
                                     + at.offset(4, a.lbound(4) + c) + at.offset(3, a.lbound(3) + d);
                const VArray::NumberRun run(a, first, at.stride(2), size_t(units));
                // A cell is made only where no number is read, to tell Null, which counts, from
                // Empty, which does not.
                for (int b = 0; b < units; ++b)
                    if (run.at(size_t(b), number) == VArray::NumberKind::Other
                        && a.cellAt(first + size_t(b) * at.stride(2)).isNull())
                        ++out[size_t(d)];
            }
    return out;
}

int16_t FnNoOfDims(const VArray &a)
{
    return int16_t(a.rank());
}

int16_t FnNoOfDims(const Variant &v)
{
    return v.isArray() ? FnNoOfDims(v.array()) : int16_t(0);
}

std::vector<std::vector<vb::Dim>> resultShapes(int years, int bpus, int daps, int causes, int yldGroups, int yllGroups)
{
    auto shape = [&](int groups, int lastMeasure) {
        return std::vector<vb::Dim>{{0, years - 1},  {0, bpus - 1},   {0, daps - 1},
                                    {0, causes - 1}, {0, groups - 1}, {0, lastMeasure}};
    };
    // With 18 YLD and 20 YLL groups, dimension 5 of the DALY runs 0 To 17.
    return {shape(yldGroups, kRsltYld.lastMeasure()), shape(yllGroups, kRsltYll.lastMeasure()),
            shape(std::min(yldGroups, yllGroups), kRsltDaly.lastMeasure())};
}

std::vector<vb::ArrayReserve::Small> resultSequelaTables(int years, int bpus, int daps, const VArray &MtxCobCd,
                                                         int yldGroups)
{
    std::vector<vb::ArrayReserve::Small> tables;
    // Counts of zero or less must stop here, as a negative one would turn into a huge size_t in
    // the product below.
    if (!MtxCobCd.isAllocated() || MtxCobCd.rank() != 2 || years <= 0 || bpus <= 0 || daps <= 0 || yldGroups <= 0)
        return tables;
    const size_t each = size_t(years) * size_t(bpus) * size_t(daps);
    for (int c = MtxCobCd.lbound(1); c <= MtxCobCd.ubound(1); ++c) {
        const Variant &list = MtxCobCd.at({c, MtxCobCd.lbound(2) + 1});
        if (!list.isArray() || !list.array().isAllocated())
            continue;
        const int ns = list.array().ubound(1) - list.array().lbound(1) + 1;
        if (ns <= 0)
            continue;
        // Causes with equally many sequelae share one entry. With 2 years, 10 BPUs and 3 DAP sets
        // each cause needs 60 tables, so two causes of 5 sequelae give a single entry (first
        // dimension 0 To 4) with count 120.
        auto same = std::find_if(tables.begin(), tables.end(),
                                 [&](const vb::ArrayReserve::Small &t) { return t.dims[0].upper == ns - 1; });
        if (same != tables.end())
            same->count += each;
        else
            tables.push_back({{{0, ns - 1}, {0, yldGroups - 1}, {0, 3}}, yldSequelaLayout(), each});
    }
    return tables;
}

Variant FnLblShell(const VArray &arr, ui::NoticeSink *messages)
{
    try {
        const int n = FnNoOfDims(arr) - 1;
        if (n < 0)
            throw VbError(vb::err::SubscriptOutOfRange); // a shell of (0 To -1) cannot be made
        VArray shell = VArray::make1D(n + 1);
        // Dimensions count from 1 and the shell from 0; make1D takes a length, hence the + 1 on
        // the upper bound.
        for (int k = 0; k <= n; ++k)
            shell.at({k}) = Variant(VArray::make1D(arr.ubound(k + 1) + 1));
        return Variant(shell);
    } catch (const VbError &e) {
        const QString why = e.number() == vb::err::SubscriptOutOfRange
                                ? QStringLiteral("a result table (YLD, YLL or DALY) holds no figures, so the "
                                                 "computation did not complete. Compute the burden again.")
                                : e.description();
        ui::notify(messages, {QStringLiteral("The labels of the results could not be made: ") + why});
        return Variant();
    }
}

namespace {

VArray &structureOf(VArray &target, const Variant &shell)
{
    // The old labels are erased before the error is raised, so they cannot be taken for those of
    // an array that has none.
    if (!shell.isArray()) {
        target.erase();
        throw VbError(vb::err::TypeMismatch);
    }
    target = shell.array();
    return target;
}

// A list as a cell: Empty when it holds no array.
Variant cellOf(const VArray &a)
{
    return a.isAllocated() ? Variant(a) : Variant();
}

// Element k of a structure, itself a vector.
VArray &vectorOf(VArray &structure, int k)
{
    return structure.at({k}).array();
}

void fillDapIds(VArray &structure, const VArray &MtxDAP)
{
    // Filled in every mode, so readers find the DAP sets also after results were loaded outside a computation.
    if (!MtxDAP.isAllocated())
        return;
    // The vector keeps the length of the result's DAP dimension: rows beyond it raise an error,
    // and with fewer rows the rest stays Empty.
    VArray &dap = vectorOf(structure, 2);
    for (int i = 0; i <= MtxDAP.ubound(1); ++i)
        dap.at({i}) = MtxDAP.at({i, 0});
}

// The measures' names: "Sqla", "ASG", then the table's.
void fillMeasureNames(VArray &structure, const ResultTableDef &table)
{
    VArray &m = vectorOf(structure, 5);
    m.at({MeasureSqla}) = Variant(QStringLiteral("Sqla"));
    m.at({MeasureAsg}) = Variant(QStringLiteral("ASG"));
    for (int v = 0; v < table.values; ++v)
        m.at({MeasureFirst + v}) = Variant(QString::fromLatin1(table.measureNames[size_t(v)]));
}

} // namespace

void BuildLabels(ResultArrays &results, const LabelSources &sources, ui::NoticeSink *messages)
{
    // Elements 0, 1, 3 and 4 are replaced whole, so their lengths follow the study lists; 2 and 5
    // are filled in place and keep the shell's.
    VArray &yld = structureOf(results.VctrYldLbls, FnLblShell(results.ArrYld, messages));
    yld.at({0}) = cellOf(sources.VctrYrLst);
    yld.at({1}) = cellOf(sources.VctrBPULst);
    fillDapIds(yld, sources.MtxDAP);
    const VArray &cob = sources.MtxCobCd;
    VArray causes = VArray::make1D(cob.ubound(1) + 1);
    for (int i = 0; i <= cob.ubound(1); ++i)
        causes.at({i}) = cob.at({i, 0});
    yld.at({3}) = Variant(causes);
    yld.at({4}) = cellOf(sources.ArrAsgYld);
    fillMeasureNames(yld, kRsltYld);

    // If this shell fails, the YLD labels are already new, the YLL labels are erased and the DALY
    // labels are untouched.
    VArray &yll = structureOf(results.VctrYllLbls, FnLblShell(results.ArrYll, messages));
    yll.at({0}) = cellOf(sources.VctrYrLst);
    yll.at({1}) = cellOf(sources.VctrBPULst);
    fillDapIds(yll, sources.MtxDAP);
    yll.at({3}) = Variant(causes);
    yll.at({4}) = cellOf(sources.ArrAsgYll);
    fillMeasureNames(yll, kRsltYll);

    VArray &daly = structureOf(results.VctrDalyLbls, FnLblShell(results.ArrDaly, messages));
    daly.at({0}) = cellOf(sources.VctrYrLst);
    daly.at({1}) = cellOf(sources.VctrBPULst);
    fillDapIds(daly, sources.MtxDAP);
    daly.at({3}) = Variant(causes);
    // The sources carry no group list for the DALY, whose scheme may be either of the two, so its
    // labels are taken from the array itself.
    daly.at({4}) = FnGetAsgLbls(results.ArrDaly, 1);
    fillMeasureNames(daly, kRsltDaly);
}

} // namespace vorn
