// Report benchmark: the benchmark study's result shape (1 year x 200 BPUs x 4 DAP sets x 100 causes x 2 sequelae
// x 40 age-sex groups) filled in memory; times one pass summing the array against a BPU summary, an all-BPU
// summary, the grouping of the BPUs into 20 aggregates, and an aggregate's summary and detail table.
#include "platform/value/Variant.h"
#include "reports/DetailTable.h"
#include "reports/NLeadCause6D.h"
#include "reports/SummaryReport.h"
#include <chrono>
#include <cstdio>

using namespace vorn;
using vb::Dim;
using vb::Variant;
using vb::VArray;

namespace {

// Runs f once and gives its wall time in seconds. The clock is steady, so a change of the system
// time cannot distort a result. What f returns is dropped, so callers hand results out through
// by-reference captures.
template <class F> double seconds(F &&f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

int main()
{
    const int bpus = 200, daps = 4, causes = 100, sequelae = 2, asgs = 40;
    // Dimensions are year, BPU, DAP set, cause, age-sex group and field. Bounds are inclusive,
    // hence the minus ones. That makes 1 x 200 x 4 x 100 x 40 x 4 = 12,800,000 cells.
    VArray arr{Dim{0, 0}, Dim{0, bpus - 1}, Dim{0, daps - 1}, Dim{0, causes - 1}, Dim{0, asgs - 1}, Dim{0, 3}};
    for (int b = 0; b < bpus; ++b)
        for (int d = 0; d < daps; ++d)
            for (int c = 0; c < causes; ++c) {
                VArray sq{Dim{0, sequelae - 1}, Dim{0, asgs - 1}, Dim{0, 3}};
                for (int s = 0; s < sequelae; ++s) {
                    // The name stands only in the row of group 0; fields 1 to 3 are filled for
                    // every group. With c = 10, s = 1 and t = 5 the two numbers are 16 and 6.
                    sq.at({s, 0, 0}) = Variant(QStringLiteral("S%1").arg(s));
                    for (int t = 0; t < asgs; ++t) {
                        sq.at({s, t, 1}) = Variant(QStringLiteral("G%1").arg(t));
                        sq.at({s, t, 2}) = Variant(double(s + t + c));
                        sq.at({s, t, 3}) = Variant(double(s + t));
                    }
                }
                // The nested table hangs on group 0 alone, so there is one per BPU, DAP set and
                // cause: 80,000 in all. Field 0 of the other groups stays unset.
                arr.at({0, b, d, c, 0, 0}) = Variant(sq);
                for (int t = 0; t < asgs; ++t) {
                    arr.at({0, b, d, c, t, 1}) = Variant(QStringLiteral("G%1").arg(t));
                    arr.at({0, b, d, c, t, 2}) = Variant(double(b + c + t));
                    arr.at({0, b, d, c, t, 3}) = Variant(double(b + t));
                }
            }
    // The index into labels is the dimension of arr that the names belong to: 1 for BPUs, 3 for
    // causes, 4 for age-sex groups.
    VArray labels = VArray::make1D(6), units = VArray::make1D(bpus), codes = VArray::make1D(causes),
           groupLabels = VArray::make1D(asgs);
    for (int t = 0; t < asgs; ++t)
        groupLabels(t) = Variant(QStringLiteral("G%1").arg(t));
    for (int b = 0; b < bpus; ++b)
        units(b) = Variant(QStringLiteral("B%1").arg(b));
    for (int c = 0; c < causes; ++c)
        codes(c) = Variant(QStringLiteral("C%1").arg(c));
    labels(1) = Variant(units);
    labels(3) = Variant(codes);
    labels(4) = Variant(groupLabels);
    VArray years = VArray::make1D(1);
    years(0) = Variant(int16_t(2000));

    for (int run = 1; run <= 3; ++run) {
        double total = 0;
        // The baseline: one pass over every cell the array holds, nested sequela tables included.
        const double pass = seconds([&] {
            const Variant *cells = arr.data();
            for (size_t i = 0; i < arr.size(); ++i) {
                const Variant &v = cells[i];
                // Descends one level, which is as deep as the data goes, and skips text and unset
                // cells. The sum takes in 6,400,000 outer numbers and 12,800,000 nested ones.
                if (v.isArray()) {
                    const VArray &x = v.array();
                    for (size_t j = 0; j < x.size(); ++j)
                        if (x.data()[j].type() == vb::VarType::Double)
                            total += x.data()[j].toDouble();
                } else if (v.type() == vb::VarType::Double) {
                    total += v.toDouble();
                }
            }
        });
        reports::SummaryRequest req;
        // The request holds pointers, so the array and labels must outlive it.
        req.arr = &arr;
        req.labels = &labels;
        req.year = years(0);
        req.ranked = true;
        req.n = 10;
        req.unit = Variant(QStringLiteral("B7"));
        const double unit = seconds([&] { reports::buildSummaryTable(req, years, {}); });
        // An empty unit asks for all BPUs; the ranking and n = 10 carry over from the request
        // above.
        req.unit = Variant();
        const double all = seconds([&] { reports::buildSummaryTable(req, years, {}); });
        std::vector<std::vector<int>> groups(20);
        // Deals the BPU indices out in turn: group 3 gets 3, 23, 43 and so on up to 183, ten BPUs
        // like every other group.
        for (int b = 0; b < bpus; ++b)
            groups[size_t(b % 20)].push_back(b);
        VArray grouped;
        const double agg = seconds([&] { grouped = reports::FnAggr6DByGrp(arr, groups); });
        // The aggregates' reports read the group array: a PAG1 summary and a PAG1 detail table (grouping included,
        // as opening either does).
        VArray groupedLabels = labels, ids = VArray::make1D(20);
        for (int g = 0; g < 20; ++g)
            ids(g) = Variant(QStringLiteral("P%1").arg(g));
        // Dimension 1 of the grouped array counts aggregates, so its names must be replaced; cause
        // and age-sex names still fit.
        groupedLabels(1) = Variant(ids);
        reports::SummaryRequest pag1 = req;
        pag1.arr = &grouped;
        pag1.labels = &groupedLabels;
        pag1.unit = Variant(QStringLiteral("P3"));
        pag1.n = 0;
        // The one measured grouping time is added here and to the detail table, so grouping is not
        // run again for either.
        const double pag1Summary = agg + seconds([&] { reports::buildSummaryTable(pag1, years, {}); });
        NameLookup names;
        const double detail = agg + seconds([&] {
                                  reports::detailTable(grouped, groupedLabels, 0, 3, 1, 2, Variant(int16_t(2)), names,
                                                       nullptr);
                              });
        // Each ratio is relative to the sum pass of the same run. Printing total also keeps the
        // summing loop from being optimised away as unused.
        std::printf("run %d: sum pass %.3f s; BPU summary %.4f s (%.2fx); all-BPU summary %.3f s (%.2fx); "
                    "PAG1 aggregation %.3f s (%.2fx); PAG1 summary %.3f s (%.2fx); PAG1 detail table %.3f s "
                    "(%.2fx)  [%g]\n",
                    run, pass, unit, unit / pass, all, all / pass, agg, agg / pass, pag1Summary, pag1Summary / pass,
                    detail, detail / pass, total);
    }
    return 0;
}
