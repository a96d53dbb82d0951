// Result windows benchmark: the generated study computed and stored, then the work behind every chart, report and
// result-grid window timed on the computed results and again after Load Stored Results (target: each under 1 s).
//
//   chart_bench [--bpus N] [--causes N] [--sequelae N] [--groups N] [--dir FOLDER] [--repeat N] [--only TEXT]
//
// --repeat N times each window N times and prints the shortest (the machine may be busy); --only TEXT times only
// the windows whose line holds TEXT. The BPU charts are set beside the sum of their parts; under callgrind
// (--instr-atstart=no) the charts and each part are dumped on their own, named, for figures a busy machine cannot
// move.
#include "HeadlessStudy.h"
#include "Measure.h"
#include "StudyGen.h"
#include "charts/ChartBuilders.h"
#include "compinputs/DictLevels.h"
#include "compinputs/PopDeathArrays.h"
#include "kernel/AgeGroupAlign.h"
#include "reports/DetailTable.h"
#include "reports/Pag1Groups.h"
#include "reports/SummaryReport.h"
#include "results/ComputeRun.h"
#include "results/ResultGridData.h"
#include "results/ResultLookups.h"
#include "results/StoredResultsLoader.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace vorn;
using vb::Variant;
using vb::VArray;

namespace {

// In seconds; a window counts as over only when its shortest time is above this.
constexpr double kTarget = 1.0;

// One Timing serves both passes of timeWindows, so the count in over runs on from the first pass
// to the second and decides the exit code.
struct Timing {
    int over = 0;
    int repeat = 1;
    QString only;
    // The match is on any part of the text and heeds case; an empty filter wants every window.
    bool wanted(const char *what) const { return only.isEmpty() || QString::fromUtf8(what).contains(only); }
    // The shortest time of the work; 0 when it is not wanted.
    double line(const char *what, const std::function<bool()> &work)
    {
        if (!wanted(what))
            return 0;
        double s = 0;
        bool ok = true;
        for (int i = 0; i < repeat; ++i) {
            QElapsedTimer t;
            t.start();
            // The work stands before ok on purpose: the other way round, a failed try would
            // short-circuit the later ones, and their near-zero times would become the shortest.
            ok = work() && ok;
            const double took = t.nsecsElapsed() / 1e9;
            // The first try sets the value, as a minimum taken against the starting 0 would stay
            // 0.
            s = i == 0 ? took : std::min(s, took);
        }
        if (s > kTarget)
            ++over;
        std::printf("  %-44s %7.3f s%s%s\n", what, s, s > kTarget ? "  OVER 1 s" : "", ok ? "" : "  (FAILED)");
        return s;
    }
};

// Every window's work on the results the study holds now.
void timeWindows(bench::HeadlessStudy &study, const QString &dir, Timing &timing)
{
    ResultArrays &r = study.results;
    StudyContext &ctx = study.ctx;
    db::Database &db = study.db.dbMain;
    // The labels are built before any clock starts, so their cost falls in no window's figure, and
    // the tables below can point at them.
    BuildLabels(r, labelSources(ctx));
    ErrList errors;
    ui::PrompterNotices boxes;

    // The inputs hold bare addresses of the results, the study, the database and the two message
    // collectors, so all of these must outlive each buildGraphs call.
    charts::ChartBuildInputs in;
    in.results = &r;
    in.study = &ctx;
    in.db = &db;
    in.gphStpPath = QDir(QStringLiteral(VORN_DATA_DIR)).filePath(QStringLiteral("Gph.stp"));
    in.pag1Caption = QStringLiteral("Province");
    in.errors = &errors;
    in.messages = &boxes;
    (void)dir;
    double bpuCharts = 0;
    for (const auto &[name, level] : {std::pair{"charts by BPU (Graphs)", charts::ChartLevel::Bpu},
                                      std::pair{"charts by PAG1 (Province > Graphs)", charts::ChartLevel::Pag1}}) {
        // The level is captured by a copy of its own because it is a structured binding, which C++
        // before C++20 does not let a lambda capture directly.
        const double s = timing.line(name, [&, level = level] {
            bench::Counted counted(level == charts::ChartLevel::Bpu ? "charts by BPU" : "charts by PAG1");
            // Each try starts from a fresh state, so a repeat does the whole work again instead of
            // finding what the last one left.
            charts::ChartState state;
            // A value in the returned optional counts as a failure; an empty one is success.
            return !charts::buildGraphs(level, in, state).has_value();
        });
        // Stays 0 when --only leaves this window out, which also keeps the ratio against the parts
        // from being printed.
        if (level == charts::ChartLevel::Bpu)
            bpuCharts = s;
    }

    // Where the BPU charts' time goes: the parts, each the shortest of as many tries as the window had, and the
    // window against their sum (what it does beyond its parts: labels, headers, the cells without value).
    if (timing.wanted("part:") || bpuCharts > 0) {
        // The parts run with the BPU charts, or by themselves with --only part, in which case only
        // their own times and sum are shown.
        double parts = 0;
        // Times like Timing::line but touches neither the filter nor the over count: a part is no
        // window and has no target of its own.
        auto part = [&](const char *what, const std::function<void()> &work) {
            double best = 0;
            for (int i = 0; i < timing.repeat; ++i) {
                QElapsedTimer t;
                t.start();
                {
                    bench::Counted counted(what);
                    work();
                }
                const double took = t.nsecsElapsed() / 1e9;
                best = i == 0 ? took : std::min(best, took);
            }
            // The sum takes the best try of each part, which may come from different rounds, just
            // as the window's figure is its own best try.
            parts += best;
            std::printf("    part: %-40s %7.3f s\n", what, best);
        };
        // Filled by the first part and read by the rates part, so the population must stay ahead
        // of the rates.
        Variant pop;
        part("population by BPU (Build4DArrPopData)",
             [&] { pop = Build3DArrPopData(Build4DArrPopData(db, ctx, &errors), 1, ctx, &boxes); });
        part("shares (4 tables)", [&] {
            charts::FnGphPctByBpu(r.ArrYld, true, 2, ctx.VctrBPULst);
            charts::FnGphPctByBpu(r.ArrYll, true, 2, ctx.VctrBPULst);
            charts::FnGphPctByBpu(r.ArrDaly, true, 2, ctx.VctrBPULst);
            charts::FnGphPctByBpu(r.ArrDaly, true, 3, ctx.VctrBPULst);
        });
        part("rates (2 tables)", [&] {
            charts::FnGphRates(r.ArrYld, pop, 2, ctx.VctrBPULst);
            charts::FnGphRates(r.ArrYll, pop, 2, ctx.VctrBPULst);
        });
        part("shares by age", [&] {
            charts::FnGphPctByAge(r.ArrDaly, true, 2, charts::personAgeLabels(FnGetAsgLbls(r.ArrDaly, 1)),
                                  ctx.VctrBPULst);
        });
        part("male-female ratios (2 tables)", [&] {
            charts::FnGphMFRatio(r.ArrYld, 2, ctx.VctrBPULst);
            charts::FnGphMFRatio(r.ArrYll, 2, ctx.VctrBPULst);
        });
        part("cause-group sums (FnGrpBDNPnl, 2 measures)", [&] {
            // The levels are shared by the two measures within one try but made anew for the next,
            // so every try pays for them once.
            DictLevels levels;
            FnGrpBDNPnl(db, ctx, r.ArrDaly, 3, 2, 0, levels, &boxes);
            FnGrpBDNPnl(db, ctx, r.ArrDaly, 3, 3, 0, levels, &boxes);
        });
        std::printf("    parts together %42.3f s\n", parts);
        // For example, charts at 1.00 s against parts of 0.80 s print 1.25x, just on the target.
        // The ratio is only printed and does not affect the exit code.
        if (bpuCharts > 0 && parts > 0)
            std::printf("    charts by BPU / their parts: %.2fx (target <= 1.25)\n", bpuCharts / parts);
    }

    const VArray years = arrayOf(ctx.VctrYrLst);
    // One lookup serves the summaries, details and grids below; describe refers to it, so it has
    // to live as long as they run.
    NameLookup names(&db);
    auto describe = [&names](const Variant &code) { return names.FnGetDisease(code); };
    struct Kind {
        const char *name;
        const VArray *arr;
        const VArray *labels;
        int measure;
    };
    const Kind kinds[] = {{"YLL", &r.ArrYll, &r.VctrYllLbls, 2},
                          {"IYLD", &r.ArrYld, &r.VctrYldLbls, 2},
                          {"PYLD", &r.ArrYld, &r.VctrYldLbls, 3},
                          {"IDALY", &r.ArrDaly, &r.VctrDalyLbls, 2},
                          {"PDALY", &r.ArrDaly, &r.VctrDalyLbls, 3}};
    for (const Kind &k : kinds) {
        // Covers three windows with two switches: one unit or all of them, and the ten leading
        // causes or the plain list. With oneUnit false the request's unit keeps its default.
        auto summary = [&](bool oneUnit, bool nLeading) {
            reports::SummaryRequest req;
            req.arr = k.arr;
            req.labels = k.labels;
            req.measure = k.measure;
            req.year = years(0);
            req.ranked = nLeading;
            req.n = nLeading ? 10 : 0;
            // A fixed entry of the unit labels, so that each try and both passes time the same
            // unit.
            if (oneUnit)
                req.unit = k.labels->at({1}).array().at({7});
            return reports::buildSummaryTable(req, years, describe).isArray();
        };
        const QByteArray kind(k.name);
        // The joined text is a temporary, but it lives until the whole statement ends, so the
        // pointer stays valid throughout the call.
        timing.line(("BPU summary, " + kind).constData(), [&] { return summary(true, false); });
        timing.line(("BPU N leading causes, " + kind).constData(), [&] { return summary(true, true); });
        timing.line(("PAG2 summary (all BPUs), " + kind).constData(), [&] { return summary(false, false); });
        timing.line(("PAG1 summary, " + kind).constData(), [&] {
            // The PAG1 groups are made inside the timed work, since opening this window includes
            // grouping the BPU results. No groups means the line is marked as failed.
            const auto groups = reports::MKPag1Rpt(*k.arr, *k.labels, db, ctx.sBDSId);
            if (!groups)
                return false;
            reports::SummaryRequest req;
            // The request points into groups rather than copying it, so groups must stay in scope
            // until the table is built.
            req.arr = &groups->arr;
            req.labels = &groups->labels;
            req.measure = k.measure;
            req.year = years(0);
            req.ranked = true;
            req.unit = groups->labels.at({1}).array().at({0});
            return reports::buildSummaryTable(req, years, describe).isArray();
        });
        timing.line(("PAG1 detail (age, sex and cause), " + kind).constData(), [&] {
            // Grouped again instead of reusing the summary's groups, so that this line carries the
            // full cost of its window.
            const auto groups = reports::MKPag1Rpt(*k.arr, *k.labels, db, ctx.sBDSId);
            if (!groups)
                return false;
            return reports::detailTable(groups->arr, groups->labels, 0, 0, 0, k.measure, Variant(int16_t(2)), names,
                                        &boxes)
                .isArray();
        });
    }

    // Converted once ahead of the grids, so the conversion is not timed with them.
    const VArray cob = arrayOf(ctx.MtxCobCd);
    // The result kinds of the grid: its array, measure and PAG2 family.
    struct GridKind {
        const char *name;
        int16_t kind;
        const VArray *arr;
        int measure;
        int16_t family;
    };
    const GridKind grids[] = {{"YLL", rsltkind::YLL, &r.ArrYll, 2, 1},
                              {"IYLD", rsltkind::IYLD, &r.ArrYld, 2, 2},
                              {"PYLD", rsltkind::PYLD, &r.ArrYld, 3, 2},
                              {"IDALY", rsltkind::IDALY, &r.ArrDaly, 2, 3},
                              {"PDALY", rsltkind::PDALY, &r.ArrDaly, 3, 3}};
    for (const GridKind &g : grids) {
        const QByteArray kind(g.name);
        // The grid is built in two steps, both timed: a working table for the unit at index 7,
        // then the display table with the decimals the view gives for this kind.
        timing.line(("result grid by BPU, " + kind).constData(), [&] {
            const ResultKindView view = resultKindView(g.kind, study.settings, ctx, r);
            const Variant working = bpuWorkingTable(*g.arr, 7, g.measure, 0, view, cob, names);
            return resultGridTable(working, view.decimals, &boxes).isArray();
        });
        // Here the labels come from the family, and the decimals directly from the study's
        // settings instead of a view.
        timing.line(("result grid by PAG2, " + kind).constData(), [&] {
            const Variant working = pag2WorkingTable(*g.arr, g.measure, 0, pag2Labels(g.family, ctx, r), cob, names);
            return resultGridTable(working, study.settings.RsltDecPlcs, &boxes).isArray();
        });
    }
    for (const auto &[name, arr] : {std::pair{"sequela rows of a cause by PAG2, IYLD", &r.ArrYld},
                                    std::pair{"sequela rows of a cause by PAG2, IDALY", &r.ArrDaly}})
        timing.line(name, [&, arr = arr] {
            // After a load the DALY holds no sequela tables: no rows is its answer then.
            const bool rows = AdwbpucollapseSqlaPag2(*arr, 2, 3, 0, 0, arr->ubound(2) + 1, names).isArray();
            // The YLD must yield a table in both passes. The DALY is recognised by its address and
            // accepted with or without one.
            return rows || arr == &r.ArrDaly;
        });
}

} // namespace

// Computes and stores the study, times the windows, loads the stored results back and times them
// again. Returns 0 when all windows kept the target, 2 when one was over, and 1 when the study
// could not be made, stored or loaded.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering lets each result appear as it is measured, even when the output goes to a
    // file or pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::StudySize size;
    QString folder;
    Timing timing;
    bench::readStudyOptions(app.arguments(), size, folder, [&](const QString &option, int value) {
        if (option == QLatin1String("--repeat"))
            timing.repeat = std::max(1, value);
    });
    // Searched for separately because the callback above receives values only as numbers, and
    // --only needs its text.
    const QStringList args = app.arguments();
    if (const qsizetype at = args.indexOf(QStringLiteral("--only")); at >= 0 && at + 1 < args.size())
        timing.only = args[at + 1];
    // Declared before the study, so it is destroyed after it: the folder is removed only once the
    // study that uses it is gone.
    QTemporaryDir temp(bench::scratchPattern(folder, "chart_bench"));
    const QString dir = temp.path();
    std::printf("chart_bench: %d year(s) x %d BPUs x 4 DAP sets x %d causes (%d sequelae each) x %d age groups x 2 "
                "sexes\n",
                size.years, size.bpus, size.causes, size.sequelae, size.groupsPerSex);
    const std::unique_ptr<bench::HeadlessStudy> made = bench::makeBenchStudy(dir, size);
    if (!made)
        return 1;
    bench::HeadlessStudy &study = *made;
    // The results must be committed as well as computed, since the second pass reads them back
    // from the database.
    const RunResult run = study.computeYears(size.years);
    if (run.end != RunEnd::Computed || !run.store.committed) {
        std::fprintf(stderr, "the computation did not store its results\n");
        return 1;
    }
    std::printf("after a run:\n");
    timeWindows(study, dir, timing);

    // Loads into the same study.results the first pass used, so the second pass runs the same code
    // on loaded arrays. The callback returns true whatever text it is given.
    const LoadOutcome out = LoadStroedResults(
        study.db.dbMain, labelSources(study.ctx), study.ctx.sBDSId, study.results, nullptr,
        [](const QString &) { return true; }, nullptr, nullptr);
    if (out.end != LoadEnd::Loaded) {
        std::fprintf(stderr, "the load did not end loaded\n");
        return 1;
    }
    std::printf("after Load Stored Results:\n");
    timeWindows(study, dir, timing);
    // The count covers both passes, so a window that is slow in each of them counts twice.
    std::printf("windows over %.0f s: %d\n", kTarget, timing.over);
    // The global prompter and sounds are unset here, while the study still exists; it is destroyed
    // only when main returns.
    ui::setPrompter(nullptr);
    ui::setSounds(nullptr);
    return timing.over == 0 ? 0 : 2;
}
