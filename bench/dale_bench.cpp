// DALE benchmark: the DALE computation over the results of a DALY computation on the synthetic study, against
// its floor: one pass of the life-table arithmetic over the same tables (the life tables DALE builds, from the same
// rows) and its sum over the YLD cells in a plain loop, as pipeline_bench sets it.
//
//   dale_bench [--bpus N] [--causes N] [--sequelae N] [--groups N] [--rounds N] [--dir FOLDER]
// Defaults: 1 year x 200 BPUs x 4 DAP sets x 100 causes (2 sequelae each) x 20 age groups x 2 sexes, 5 rounds.
#include "HeadlessStudy.h"
#include "StudyGen.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/PopDeathArrays.h"
#include "compinputs/SingleYears.h"
#include "compinputs/ErrList.h"
#include "lifetable/DaleComputation.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Sounds.h"
#include "platform/ui/UiServices.h"
#include "platform/value/Runtime.h"
#include "results/ComputeRun.h"
#include "results/DapGrid.h"
#include "results/StudyInputBuilders.h"
#include "setup/SetupFile.h"
#include "studydb/StudyLoaders.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace vorn;
using vb::Variant;
using vb::VArray;

namespace {

// Same type and the same value, bit for bit for numbers.
bool sameCell(const Variant &a, const Variant &b)
{
    // The type is checked first, so a whole number and a floating-point cell holding the same 1
    // count as different cells.
    if (a.type() != b.type())
        return false;
    // There is no tolerance here: two nonzero results that differ by one rounding step make the
    // cells unequal.
    if (a.isNumberType())
        return a.toDouble() == b.toDouble();
    return vb::CStr(a) == vb::CStr(b);
}

const QString kSource = QStringLiteral("Dale Calculation");

// The DALE computation composed of the public builders, step by step: what the single pass must reproduce.
Variant daleByBuilders(db::Database &db, const StudyContext &ctx, const ResultArrays &results, vb::ErrorSink *errors,
                       ui::NoticeSink *messages)
{
    // These stay empty until their step assigns them, which is why the later code tests isArray()
    // before it reads one.
    Variant asdr, allCauses, regrouped, perCapita;
    vb::step(
        errors, [&] { asdr = Build5DArrAsdr(db, ctx, messages); }, kSource);
    vb::step(
        errors, [&] { allCauses = FnYldAllCauses(results.ArrYld); }, kSource);
    vb::step(
        errors, [&] { regrouped = FnRegroupByAsg(ctx.ArrPop4D, 1, ctx, messages); }, kSource);
    vb::step(
        errors,
        [&] {
            // Without this test the per-capita step would run on missing inputs. When it throws,
            // perCapita stays empty and the check inside the sex loop then raises an error for
            // each table, naming its BPU.
            if (!allCauses.isArray() || !regrouped.isArray())
                throw vb::VbError(
                    vb::err::TypeMismatch,
                    QStringLiteral("Error from Dale computation: the YLD results or the population by YLD "
                                   "age group are not in memory"));
            perCapita = FnYldPerCapita(allCauses, regrouped);
        },
        kSource);
    // With no death rates there is no life table to build. The empty result is no array, so main
    // reports the comparison as "NO".
    if (!asdr.isArray())
        return {};

    // The death rates are indexed year, BPU, DAP set, while the result is indexed year, DAP set,
    // BPU. That is why the calls below pass (i, k, j) and the writes use (i, j, k). The last
    // dimension holds one id and two numbers for each of three sexes: 1 + 2 * 3 = 7 columns, 0 to
    // 6.
    const VArray &a = asdr.array();
    const int years = a.ubound(1), bpus = a.ubound(2), daps = a.ubound(3);
    VArray dale({{0, years}, {0, daps}, {0, bpus}, {0, 6}});
    const LifeTableSettings settings; // radix 1: expectancies do not depend on it
    LtInput in;
    in.hasImr = false; // the first year's probability comes from its own stored rate
    LtTable table;
    // The order is tied to the result columns: position s selects the pair of columns at offset 2
    // * s, so reordering this list would put values under the wrong sex.
    const QString sexes[3] = {QStringLiteral("F"), QStringLiteral("M"), QStringLiteral("P")};
    for (int i = 0; i <= years; ++i)
        for (int j = 0; j <= daps; ++j)
            for (int k = 0; k <= bpus; ++k) {
                // The id is written outside the steps of the sexes, so a row keeps it even if a
                // life table cannot be computed.
                const Variant id = ctx.VctrBPULst.array()(k);
                dale(i, j, k, int(DaleId)) = id;
                for (int s = 0; s < 3; ++s) {
                    vb::step(
                        errors,
                        [&] {
                            const Variant input = FnGetAsdrBySex(asdr, i, k, j, sexes[s]);
                            if (!perCapita.isArray())
                                throw vb::VbError(vb::err::TypeMismatch,
                                                  QStringLiteral("No per-capita YLD for ") + vb::CStr(id));
                            // The per-capita values are built from the same input rows, so y(r)
                            // belongs to rows(r, ...) in the loop below.
                            const Variant perRow = FnYldPcByLtAge(perCapita, i, k, j, sexes[s], input);
                            const VArray &rows = input.array();
                            const VArray &y = perRow.array();
                            // The input is reused for every table to save allocations. Without
                            // clearing, the rows of the previous sex would stay in front of the
                            // new ones.
                            in.x.clear();
                            in.M.clear();
                            in.yldPc.clear();
                            for (int r = 0; r <= rows.ubound(1); ++r) {
                                // One Null age group gives up the whole table; it is not counted
                                // as a group with zero YLD.
                                if (y(r).isNull())
                                    throw vb::VbError(vb::err::DivisionByZero,
                                                      QStringLiteral("The population of an age group of ")
                                                          + vb::CStr(id) + QStringLiteral(" is 0 or missing in year ")
                                                          + vb::CStr(ctx.VctrYrLst.array()(i))
                                                          + QStringLiteral(": its DALE is not computed"));
                                in.x.push_back(vb::CDbl(rows(r, 0)));
                                in.M.push_back(vb::CDbl(rows(r, 1)));
                                in.yldPc.push_back(vb::CDbl(y(r)));
                            }
                            // A failed check is only recorded and the table is still computed,
                            // unlike the Null case above. The sink is dereferenced here, so the
                            // caller must pass a real one.
                            if (!FnChkYldPerCapita(perRow))
                                errors->record(
                                    -25,
                                    QStringLiteral("Please Check the incidence and population rate. Either the "
                                                   "population data could be an underestimate or incidence "
                                                   "rate or prevelance figures might have been inflated for ")
                                        + vb::CStr(id),
                                    kSource);
                            computeLifeTable(in, LtStandard, settings, table);
                            // Both cells are written last, after everything above that can throw,
                            // so a failed table leaves the pair unset. Index 0 is the first age
                            // row. For "M", s is 1 and the values go to DaleE0F + 2 and DaleDaleF
                            // + 2.
                            dale(i, j, k, int(DaleE0F) + 2 * s) = Variant(table.E[0]);
                            dale(i, j, k, int(DaleDaleF) + 2 * s) = Variant(table.daleE[0]);
                        },
                        kSource);
                }
            }
    return Variant(std::move(dale));
}

double seconds(QElapsedTimer &t)
{
    // Reading does not stop or reset the timer, so callers restart it between phases.
    // 1,500,000,000 ns gives 1.5.
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering shows each round as it finishes, even when the output goes to a pipe or a
    // file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::StudySize size;
    int rounds = 5;
    QString folder;
    bench::readStudyOptions(app.arguments(), size, folder, [&](const QString &option, int value) {
        // At least one round must run: the reference result and the minima at the end need an
        // entry to work on.
        if (option == QLatin1String("--rounds"))
            rounds = std::max(1, value);
    });
    // The folder is deleted when this object is destroyed. Being declared before the study, it
    // outlives it, because locals are destroyed in reverse order.
    QTemporaryDir temp(bench::scratchPattern(folder, "dale_bench"));
    const QString dir = temp.path();
    std::printf(
        "dale_bench: %d year(s) x %d BPUs x 4 DAP sets x %d causes (%d sequelae each) x %d age groups x 2 sexes\n",
        size.years, size.bpus, size.causes, size.sequelae, size.groupsPerSex);

    const std::unique_ptr<bench::HeadlessStudy> made = bench::makeBenchStudy(dir, size);
    if (!made)
        return 1;
    bench::HeadlessStudy &study = *made;
    StudyDbState &db = study.db;
    const StudyContext &ctx = study.ctx;
    const ResultArrays &results = study.results;
    // DALE reads the YLD results this run leaves in study.results, so it has to finish before any
    // timing starts.
    const RunResult run = study.computeYears(size.years);
    if (run.end != RunEnd::Computed) {
        std::fprintf(stderr, "the DALY computation did not finish\n");
        return 1;
    }

    // The life tables DALE builds, read once outside the timing: the same rows, the same per-capita YLD shape.
    const Variant asdr = Build5DArrAsdr(db.dbMain, ctx, nullptr);
    if (!asdr.isArray()) {
        std::fprintf(stderr, "no death rates stored\n");
        return 1;
    }
    const std::vector<LtInput> tables = bench::lifeTableInputs(asdr);
    size_t ltRows = 0;
    for (const LtInput &in : tables)
        ltRows += in.x.size();
    std::printf("life tables: %zu (%zu rows)\n\n", tables.size(), ltRows);

    std::vector<double> daleTimes, ltTimes;
    Variant first;
    bool identical = true;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        // A new list for each round keeps the printed error count from adding up over the rounds.
        ErrList daleErrors;
        t.start();
        const Variant dale = computeDale(db.dbMain, ctx, results, &daleErrors, nullptr);
        // The time is taken before the comparison below, so checking the cells is not charged to
        // DALE.
        daleTimes.push_back(seconds(t));
        // Round 0 is the reference for the later rounds. The size is compared before the cells
        // because one index runs through both arrays.
        if (round == 0)
            first = dale;
        else if (!dale.isArray() || dale.array().size() != first.array().size())
            identical = false;
        else
            for (size_t c = 0; c < dale.array().size(); ++c)
                if (!sameCell(dale.array().data()[c], first.array().data()[c]))
                    identical = false;

        LtTable lt;
        // The sum is printed as a mean, which also keeps the compiler from dropping the timed loop
        // as unused work.
        double e0 = 0;
        t.restart();
        for (const LtInput &in : tables) {
            computeLifeTable(in, LtStandard, LifeTableSettings{}, lt);
            e0 += lt.daleE[0];
        }
        // DALE's floor: the life-table pass and its sum over the YLD cells, as pipeline_bench sets it.
        std::vector<double> sums;
        const double yldTotal = bench::yldSumsOverCauses(results.ArrYld, sums);
        ltTimes.push_back(seconds(t));
        std::printf("round %d: DALE %8.4f s (%d errors, filled %s), its floor (life tables and the YLD summed) "
                    "%8.4f s (mean DALE %.3f, YLD total %.6g), ratio %6.2f\n",
                    round + 1, daleTimes.back(), daleErrors.count(), dale.isArray() ? "yes" : "no", ltTimes.back(),
                    e0 / double(std::max<size_t>(tables.size(), 1)), yldTotal, daleTimes.back() / ltTimes.back());
    }

    // Where the time goes, once more step by step, and the builders composed one by one for comparison.
    {
        QElapsedTimer t;
        ErrList composedErrors;
        t.start();
        const Variant composed = daleByBuilders(db.dbMain, ctx, results, &composedErrors, nullptr);
        const double composedSeconds = seconds(t);
        // The loop condition includes same, so it stops at the first differing cell and is skipped
        // if either result is missing or the sizes differ.
        bool same = composed.isArray() && first.isArray() && composed.array().size() == first.array().size();
        for (size_t c = 0; same && c < composed.array().size(); ++c)
            same = sameCell(composed.array().data()[c], first.array().data()[c]);
        std::printf("\nthe builders composed one by one: %8.4f s, ArrDale identical to the single pass: %s\n",
                    composedSeconds, same ? "yes" : "NO");
        t.restart();
        // Only the time of this call matters; its result is not used. The same holds for the
        // regrouping below.
        const Variant again = Build5DArrAsdr(db.dbMain, ctx, nullptr);
        std::printf("steps: death rates from DatASDR %8.4f s", seconds(t));
        t.restart();
        const Variant regrouped = FnRegroupByAsg(ctx.ArrPop4D, 1, ctx, nullptr);
        std::printf(", population by YLD group %8.4f s\n", seconds(t));
    }
    // The fastest round is the one least disturbed by other work. The two minima may come from
    // different rounds: DALE at 0.30 and 0.28 s with floors of 0.10 and 0.11 s gives 0.28 / 0.10 =
    // 2.8.
    const double dMin = *std::min_element(daleTimes.begin(), daleTimes.end());
    const double lMin = *std::min_element(ltTimes.begin(), ltTimes.end());
    std::printf("\nbest DALE %8.4f s, best floor %8.4f s\n", dMin, lMin);
    std::printf("DALE / its floor (best of each): %6.2f   (target <= 3)\n", dMin / lMin);
    // A mismatch or a missed target is only printed; the exit code is still 0, so a script has to
    // read the output.
    std::printf("results identical in every round: %s\n", identical ? "yes" : "no");
    // The UI services are reset while the study still exists, since it is destroyed only when main
    // returns.
    ui::setPrompter(nullptr);
    ui::setSounds(nullptr);
    return 0;
}
