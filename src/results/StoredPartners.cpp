// A stored DALY is its YLD and its YLL summed: checked cell by cell after a load.
#include "results/StoredPartners.h"
#include "platform/value/Background.h"
#include "platform/value/CellIndex.h"
#include "platform/value/Runtime.h"
#include <algorithm>
#include <cmath>

namespace vorn::stored {

using vb::Variant;
using vb::VArray;

namespace {

// A sum of stored singles, each rounded once, then the sum rounded once: within a few units of its last digit.
constexpr double kStoredPrecision = 1.0 / (1 << 21);

QString number(double v)
{
    return vb::CStr(Variant(v));
}

} // namespace

qint64 checkDalyPartners(ResultArrays &loaded, const StudyLists &l, int side, const VArray &mapping,
                         std::vector<size_t> partialYld, vb::ErrorSink *errors)
{
    if (side < 0)
        return 0;
    std::sort(partialYld.begin(), partialYld.end());
    const VArray &yld = loaded.ArrYld, &yll = loaded.ArrYll;
    const VArray &base = side == 0 ? yld : yll, &other = side == 0 ? yll : yld;
    const vb::CellIndex di(loaded.ArrDaly), bi(base), oi(other);
    const int groups = di.upper(5) + 1, others = oi.upper(5) + 1;
    const size_t yldMeasure = vb::CellIndex(yld).stride(6);
    if (bi.upper(5) + 1 != groups)
        return 0;
    // The other side's groups that join each DALY group.
    std::vector<std::vector<int>> joining{size_t(groups)};
    for (int a = 0; a < others && a <= mapping.ubound(1); ++a)
        if (const int g = mapping.value({a, 2}).toInt(); g >= 0 && g < groups)
            joining[size_t(g)].push_back(a);
    using Kind = VArray::NumberKind;
    // What a scan found: a DALY that differs (to be Null), or one that is its YLD parts alone (to be a Single).
    struct Finding {
        size_t at;
        bool differs;
        double stored, sum;
        bool anyPart;
        int g, c, k;
        size_t i;
        bool yllWithoutValue = false; // its YLL row holds no value
    };
    // The cells of measure m, read only. In the arrays' storage order: the years and BPUs of one DAP set, cause,
    // group and measure lie side by side in each array, from the place of the first.
    const size_t run = size_t(l.nYears) * size_t(l.nBpus);
    const auto scan = [&](int m, std::vector<Finding> &found) {
        std::vector<size_t> from;
        for (int g = 0; g < groups; ++g)
            for (int c = 0; c < l.nCauses; ++c)
                for (int k = 0; k < l.nDaps; ++k) {
                    const size_t dalyFrom = di.place(0, 0, k, c, g, 2 + m);
                    const size_t baseFrom = bi.place(0, 0, k, c, g, side == 0 ? 2 + m : 2);
                    from.clear();
                    for (const int a : joining[size_t(g)])
                        from.push_back(oi.place(0, 0, k, c, a, side == 0 ? 2 : 2 + m));
                    for (size_t i = 0; i < run; ++i) {
                        double stored = 0;
                        const Kind dalyKind = loaded.ArrDaly.numberAt(dalyFrom + i, stored);
                        if (dalyKind == Kind::Other)
                            continue; // no row, or no value
                        // The parts: the base group's cell, then the other side's that join it; the YLL holds
                        // one value for both measures.
                        double sum = 0, size = 0;
                        bool missing = false, onlyYld = true, anyPart = false, yllWithoutValue = false;
                        const auto part = [&](const VArray &arr, size_t place, bool isYld) {
                            double v = 0;
                            if (arr.numberAt(place, v) == Kind::Other
                                || (isYld && !partialYld.empty()
                                    && std::binary_search(partialYld.begin(), partialYld.end(),
                                                          place - size_t(2 + m) * yldMeasure))) {
                                missing = true;
                                // A YLL row without value (not a cause without YLL rows): the run gives its DALY
                                // none.
                                yllWithoutValue |= !isYld && arr.cellAt(place).isNull();
                                return;
                            }
                            sum += v;
                            size += std::fabs(v);
                            onlyYld &= isYld;
                            anyPart = true;
                        };
                        part(base, baseFrom + i, side == 0);
                        for (const size_t o : from)
                            part(other, o + i, side != 0);
                        const bool same = anyPart && std::fabs(stored - sum) <= kStoredPrecision * size + 1e-300;
                        // Not checked where a part has no row or no value; then earlier runs wrote the other parts
                        // alone, of their type. A YLL without value leaves the DALY none.
                        if (yllWithoutValue)
                            found.push_back({dalyFrom + i, true, stored, sum, anyPart, g, c, k, i, true});
                        else if (missing ? same && onlyYld && dalyKind != Kind::Single : !same)
                            found.push_back({dalyFrom + i, !missing, stored, sum, anyPart, g, c, k, i});
                    }
                }
    };
    // The two measures side by side.
    std::vector<Finding> found[2];
    {
        vb::BackgroundJobs jobs;
        jobs.start([&](const std::atomic<bool> &) {
            const vb::ValueReadsOnly valueReads;
            scan(1, found[1]);
        });
        scan(0, found[0]);
        jobs.wait(0);
    }
    VArray::TypedWriter put(loaded.ArrDaly);
    qint64 differing = 0;
    const char *fields[2] = {"IDALY", "PDALY"};
    for (int m = 0; m < 2; ++m)
        for (const Finding &f : found[m]) {
            if (!f.differs) {
                put.set(f.at, Variant(float(f.stored)));
                continue;
            }
            ++differing;
            put.set(f.at, Variant::null());
            if (!errors || differing > kNamedBadValues)
                continue;
            const int y = int(f.i % size_t(l.nYears)), b = int(f.i / size_t(l.nYears));
            const QString label = vb::CStr(loaded.ArrDaly.cellAt(di.place(y, b, f.k, f.c, f.g, 1)));
            const QString parts = f.yllWithoutValue ? QStringLiteral("its YLL has no value")
                                                    : QStringLiteral("its %1 and YLL give %2")
                                                          .arg(QLatin1String(m == 0 ? "IYLD" : "PYLD"),
                                                               f.anyPart ? number(f.sum) : QStringLiteral("no value"));
            errors->record(vb::err::InvalidCall,
                           QStringLiteral("The stored %1 of BPU %2, year %3, DAP %4, cause %5, group %6 in RsltDALY "
                                          "is %7, where %8: it is loaded as Null")
                               .arg(QLatin1String(fields[m]), vb::CStr(l.bpu(b)), vb::CStr(l.year(y)),
                                    vb::CStr(l.dap(f.k)), vb::CStr(l.cause(f.c)), label, number(f.stored), parts),
                           loaderSource());
        }
    if (errors && differing > kNamedBadValues)
        errors->record(vb::err::InvalidCall,
                       QStringLiteral("%1 more stored DALY values differ from their YLD and YLL and were loaded as "
                                      "Null")
                           .arg(differing - kNamedBadValues),
                       loaderSource());
    return differing;
}

} // namespace vorn::stored
