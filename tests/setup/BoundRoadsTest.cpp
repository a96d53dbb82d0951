// The bounds table on every road a value enters by: the roads are found from the code (every file that names a
// quantity of the table or calls one of its checks), and hostile values of each quantity (at each end, just and far
// past it, 0 or negative where outside, NaN, the infinities, text) are driven through the entry its window or the
// run calls. Each is refused or named with the value and its place; none passes in silence.
#include "../calculators/CalcTestSupport.h"
#include "../compinputs/InputsFixture.h"
#include "../results/ResultsTestSupport.h"
#include "SourceScan.h"
#include "calculators/CalcCompute.h"
#include "calculators/CalcDap.h"
#include "compinputs/AgeAtDeath.h"
#include "compinputs/EpiInputs.h"
#include "compinputs/PopDeathArrays.h"
#include "demography/OpenInterval.h"
#include "kernel/DapEntry.h"
#include "lifetable/LifeTable.h"
#include "lifetable/LifeTableTool.h"
#include "platform/value/Runtime.h"
#include "results/ResultStore.h"
#include "results/StoredResultsLoader.h"
#include "setup/Bounds.h"
#include "setup/EntryRule.h"
#include "setup/StdLifeTable.h"
#include "setup/VornSettings.h"
#include "workbench/DemographicSheets.h"
#include "workbench/EpiImport.h"
#include "workbench/EpiTables.h"
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sqlite3.h>

using namespace vorn;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One hostile value: the number, and the text a road that takes text is given for it.
struct Hostile {
    double v;
    QString text;
    bool taken; // the road takes it: nothing is said
};

QString textOf(double v)
{
    if (std::isnan(v))
        return QStringLiteral("nan");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    return QString::number(v, 'g', 15);
}

// What a road takes of a quantity: the bounds table's range unless the road asks more (a sheet's population is a
// positive whole number; a calculator's age lies in its group).
struct Range {
    double low, high;
    bool integral = false;
};

std::vector<Hostile> hostileValues(const Range &r, bool nan)
{
    std::vector<Hostile> out;
    auto add = [&](double v, bool taken) { out.push_back({v, textOf(v), taken}); };
    const double step = std::max(std::fabs(r.high - r.low), 1.0);
    add(r.low, true);
    add(r.high, true);
    add(r.high + (r.integral ? 1 : step * 1e-6), false);
    add(r.high + step * 1e6, false);
    add(r.low - (r.integral ? 1 : step * 1e-6), false);
    add(r.low - step * 1e6, false);
    if (r.low > 0)
        add(0, false);
    if (r.low > -1)
        add(-1, false);
    if (nan)
        add(kNaN, false);
    add(kInf, false);
    add(-kInf, false);
    out.push_back({kNaN, QStringLiteral("abc"), false});
    out.push_back({kNaN, QStringLiteral("12,5x"), false});
    return out;
}

// One road of one quantity: the file that asks the table for it, its place as the refusal names it, and how a
// value is driven through it (returning what the road said of it, empty when it took it in silence).
struct RoadCase {
    const char *file;     // under src/
    const char *quantity; // a quantity of the table by name, or what a check of the table bounds ("AgeWeight")
    const char *name;
    const char *place;
    std::function<QString(const Hostile &)> drive;
    Range range;
    bool nan = true; // a road reading a database cannot be given NaN: SQLite stores it as Null
    // The refusal names the value driven. A life table names the expectancy a rate makes, not the rate; the DAP
    // entry names the set, the cell and its range.
    bool namesValue = true;
};

Range boundsOf(Quantity q)
{
    return {boundOf(q).low, boundOf(q).high};
}

// ----- The entry rule: a finished value typed into a cell or box of the quantity.

std::function<QString(const Hostile &)> typedCell(Quantity q)
{
    return [q](const Hostile &h) {
        return grid::valueRefusal(entryRule(q), QStringLiteral("The cell Male, 0-4"), h.text, true);
    };
}

// ----- The calculators: the typed grid of one kind, one column filled, the value in one row.

std::vector<CalcDapSet> standardSet()
{
    grid::FlexGridModel g;
    fillCalcDapGrid(g, false);
    g.setTextMatrix(1, 5, QStringLiteral("True"));
    return chosenDapSets(g).sets;
}

QString calculator(CalcKind kind, const char *label, QStringList cells, int row, const Hostile &h)
{
    grid::FlexGridModel g;
    const QStringList rows = kind == CalcKind::YLL ? QStringList{"Age at Death", "Deaths"}
                             : kind == CalcKind::IYLD
                                 ? QStringList{"Age at onset", "Duration", "Disability Weight", "Incident Cases"}
                                 : QStringList{"Age of Prevalent Cases", "Disability Weight", "Prevalence Cases"};
    calctest::layOut(g, calctest::labelsOf({"0", "5", "15", "45", "60"}), rows);
    cells[row] = h.text;
    calctest::setColumn(g, QString::fromLatin1(label), cells);
    return computeCalcRows(g, kind, standardSet(), {calctest::lifeTable(), nullptr}).refusal;
}

// ----- The run's input builders over the fixture study, the value stored as another program may store it.

inputstest::InputsFixture &inputs()
{
    static std::unique_ptr<inputstest::InputsFixture> f;
    if (!f) {
        f = std::make_unique<inputstest::InputsFixture>();
        f->buildSingleYears();
    }
    return *f;
}

QString sqlLiteral(const Hostile &h)
{
    if (std::isnan(h.v))
        return QLatin1Char('\'') + h.text + QLatin1Char('\'');
    if (std::isinf(h.v))
        return h.v > 0 ? QStringLiteral("1e999") : QStringLiteral("-1e999");
    return QString::number(h.v, 'g', 17);
}

void storeRaw(const QString &path, const QString &sql)
{
    sqlite3 *raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
    ASSERT_EQ(sqlite3_exec(raw, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    ASSERT_EQ(sqlite3_changes(raw), 1) << sql;
    sqlite3_close(raw);
}

// What the run recorded of BPU B1, where the values are put (the fixture's B3 lacks its 2001 rows).
QString said(vorntest::RecordingErrorSink &errors)
{
    QStringList out;
    for (const auto &e : errors.errors)
        if (e.description.contains(QLatin1String("BPU B1,")))
            out << e.description;
    errors.errors.clear();
    return out.join(QStringLiteral(" | "));
}

QString storedInput(const char *table, const char *column, int bai, const std::function<void()> &build,
                    const Hostile &h)
{
    inputstest::InputsFixture &f = inputs();
    f.db.close();
    storeRaw(f.path, QStringLiteral("UPDATE %1 SET %2 = %3 WHERE BPUID = 'B1' AND YEAR = 2000 AND Bai = %4")
                         .arg(QLatin1String(table), QLatin1String(column), sqlLiteral(h), QString::number(bai)));
    f.db.open(f.path);
    f.errors.errors.clear();
    build();
    return said(f.errors);
}

// The demographic parameters as the study holds them (text where a file put text), column 3 PGR, 4 IMR.
QString demographicParameter(int column, const Hostile &h)
{
    inputstest::InputsFixture &f = inputs();
    vb::VArray &p = f.ctx.ArrDmgphyPrmtrs.array();
    for (int r = 0; r <= p.ubound(1); ++r)
        if (p.at({r, 0}).toString() == QLatin1String("B1") && p.at({r, 1}).toDouble() == 2000) {
            p.at({r, 3}) = vb::Variant(0.02);
            p.at({r, 4}) = vb::Variant(30.0);
            p.at({r, column}) = std::isnan(h.v) && h.text != QLatin1String("nan") ? vb::Variant(h.text)
                                                                                  : vb::Variant(h.v);
        }
    f.errors.errors.clear();
    FnArrAgd(f.ctx.ArrDth4D, f.ctx, f.settings, f.inputs, f.run);
    return said(f.errors);
}

// The epidemiological inputs of cause A01, group F45-w: incidence, onset and duration set to plausible values
// (onset and duration 0, so their sum stays within a life), then the one measure.
QString epiInput(const char *column, const Hostile &h)
{
    inputstest::InputsFixture &f = inputs();
    f.db.close();
    storeRaw(f.path, QStringLiteral("UPDATE DatADW SET i = 0.01, ago = 0, DURN = 0, %1 = %2 WHERE BPUID = 'B1' AND "
                                    "YEAR = 2000 AND COBCd = 'A01' AND ASG = 'F45-w'")
                         .arg(QLatin1String(column), sqlLiteral(h)));
    f.db.open(f.path);
    f.errors.errors.clear();
    FnArrADW(f.db, f.ctx, f.inputs, FnArrDwt(f.db, f.ctx, f.inputs, f.run), f.run);
    return said(f.errors);
}

// ----- The stored-results loader over a study with stored results.

QString storedResult(const Hostile &h)
{
    using namespace resultstest;
    static std::unique_ptr<StudyDbFixture> f;
    const VArray dap = dapRows({{"1", "0.03", "1", "0.04", "0.1658"}});
    KernelInputs in = smallInputs();
    const LabelSources sources{in.VctrYrLst, in.VctrBPULst, dap, in.MtxCobCd, in.ArrAsgYld, in.ArrAsgYll};
    if (!f) {
        f = std::make_unique<StudyDbFixture>();
        in.MtxDAP = dap;
        ResultArrays r;
        VArray check;
        BdnKernal(in, r, check, KernelContext{});
        EXPECT_TRUE(storeResults(f->db(), r, dap, sources, nullptr, nullptr).committed);
    }
    f->db().close();
    storeRaw(f->path, QStringLiteral("UPDATE RsltYLL SET IYLL = %1 WHERE BPUID = 'B01' AND COBCd = 'A0101' AND "
                                     "ASG = 'F0-14'")
                          .arg(sqlLiteral(h)));
    f->db().open(f->path);
    vorntest::RecordingErrorSink errors;
    ResultArrays r;
    const LoadOutcome out = LoadStroedResults(f->db(), sources, "S1", r, nullptr, {}, nullptr, &errors);
    QStringList said;
    if (out.end != LoadEnd::Loaded)
        said << out.errorDescription;
    // (A YLL taken changes the sum its DALY is checked against: what is said of that DALY is not this road's.)
    for (const auto &e : errors.errors)
        if (!e.description.startsWith(QLatin1String("The stored IDALY"))
            && !e.description.startsWith(QLatin1String("The stored PDALY")))
            said << e.description;
    return said.join(QStringLiteral(" | "));
}

// ----- The sheets and windows that check typed text.

QString populationSheet(const Hostile &h)
{
    const std::vector<AgeRow> rows{{"0", "5", "100", "100"}, {"5", "5", h.text, "100"}, {"10", "", "100", "100"}};
    const auto fault = checkPopulation(rows, QStringLiteral("1"));
    return fault ? fault->message : QString();
}

QString demogSheet(bool pgr, const Hostile &h)
{
    const DemogParams p{QStringLiteral("West"), pgr ? h.text : QStringLiteral("0.02"),
                        pgr ? QStringLiteral("30") : h.text};
    const auto fault = checkDemogParams(p);
    return fault ? fault->message : QString();
}

// The epidemiological sheet's typed cells: group F15-w (onset at 15 or later), one measure typed.
QString epiSheet(int measure, const Hostile &h)
{
    EpiCells typed(2, QStringList(EpiMeasureCount, QString()));
    typed[1][measure] = h.text;
    const EpiParsed p = epiTableFromCells(epiKey("B1", 2000, "A01"), {"F0-4", "F15-w"}, typed, 1, 1);
    return p.fault ? p.fault->message : QString();
}

QString openInterval(const Hostile &h)
{
    const demog::OpenIntervalInputs in{QStringLiteral("W"), h.text, QString(), QString(), {QStringLiteral("85")}};
    return demog::checkOpenIntervalInputs(in).message;
}

// The ASDR sheet: the value in the first group (0 to 5, per 1).
QString asdrSheet(const Hostile &h)
{
    const std::vector<AgeRow> rows{{"0", "5", h.text, "0.01"}, {"5", "", "0.1", "0.1"}};
    const auto fault = checkAsdr(rows, QStringLiteral("1"));
    return fault ? fault->message : QString();
}

// Ages 0, 1, 5, ..., 85 and plausible rates per 1 but the value in one row, as the life-table tool's entry types
// them or the engine (the tool's and DALE's) is handed them.
std::vector<QStringList> lifeTableRows(int row, const Hostile &h)
{
    std::vector<QStringList> rows;
    const QStringList ages = ltGeneratedAges(LtInitialAges::ZeroOneFour, 5, 85);
    for (int i = 0; i < ages.size(); ++i)
        rows.push_back({ages[i], i == row ? h.text : vb::formatDouble(0.001 + 0.0004 * i * i)});
    return rows;
}

// The life-table tool on rows, with an IMR per 1,000 live births over the denominator 1000 ("0": none). Its
// notes (a group that took the constant hazard) take the value.
QString lifeTableToolOn(const std::vector<QStringList> &rows, const QString &imr)
{
    struct Notices : ui::NoticeSink {
        void notify(const ui::Notice &n) override
        {
            if (n.severity != ui::Severity::Information)
                texts << n.text;
        }
        QStringList texts;
    } notices;
    LtEntry e;
    e.rows = rows;
    e.imr = imr;
    e.imrDenominator = QStringLiteral("1000");
    e.pgr = QStringLiteral("0");
    e.asdrDenominator = QStringLiteral("1");
    VornSettings settings;
    LtGenerated out;
    generateLifeTable(e, settings, &notices, out);
    return notices.texts.join(QStringLiteral(" | "));
}

QString lifeTableTool(int row, const Hostile &h)
{
    return lifeTableToolOn(lifeTableRows(row, h), QStringLiteral("0"));
}

// The life-table tool with an IMR typed.
QString lifeTableToolImr(const Hostile &h)
{
    return lifeTableToolOn(lifeTableRows(2, Hostile{0.01, QStringLiteral("0.01"), true}), h.text);
}

QString lifeTableEngine(int row, const Hostile &h)
{
    LtInput in;
    in.hasImr = false;
    for (const QStringList &r : lifeTableRows(row, h)) {
        in.x.push_back(r[0].toDouble());
        in.M.push_back(in.M.size() == size_t(row) ? h.v : r[1].toDouble());
    }
    LtTable t;
    try {
        computeLifeTable(in, LtStandard, LifeTableSettings{}, t);
    } catch (const vb::VbError &e) {
        return vb::errorDescription(e);
    }
    return {};
}

// A standard life table with the same expectancy at every age of its women (ages 0 to 100, as the setup file,
// the text and database imports hand it over).
// A standard table whose females' e0 is typed, e(x) falling in a straight line to 0.5 at 100; the males' e0 70.5.
QString standardLifeTable(const Hostile &h)
{
    bool number = false;
    const double e0 = h.text.toDouble(&number);
    vb::VArray t({{0, 100}, {0, 2}});
    for (int x = 0; x <= 100; ++x) {
        t(x, 0) = vb::Variant(double(x));
        t(x, 1) = number && std::isfinite(e0) ? vb::Variant(e0 - x * (e0 - 0.5) / 100) : vb::Variant(h.text);
        t(x, 2) = vb::Variant(70.5 - 0.7 * x);
    }
    return lifeTableFault(vb::Variant(t));
}

// The DAP entry of a set weighting ages fully (K 1) with Beta 0.04, C typed: a year weighs at most C 25 / e.
QString dapEntryC(const Hostile &h)
{
    const DapEntryCheck c = checkDapEntry(QStringLiteral("0.03"), QStringLiteral("1"), QStringLiteral("0.04"), h.text);
    return c.ok() ? QString() : dapEntryMessage(QStringLiteral("DAP set 3"), c);
}

// The epidemiology import of one record (cause A01, group F15-w): ago and DURN as a file holds them, text.
QString epiImportRecord(bool onset, const Hostile &h)
{
    const QString ago = onset ? h.text : QStringLiteral("60"), durn = onset ? QStringLiteral("10") : h.text;
    const QList<vb::Variant> fields{vb::Variant("B1"),    vb::Variant(2000.0), vb::Variant("A01"),
                                    vb::Variant("F15-w"), vb::Variant(0.01),   vb::Variant(),
                                    vb::Variant(ago),     vb::Variant(durn),   vb::Variant()};
    const std::vector<EpiCause> causes{{QStringLiteral("A01"), QStringLiteral("Cause"), {}}};
    return epiImport({{1, fields}}, QStringLiteral("B1"), 2000, {QStringLiteral("F15-w")}, causes, false).fault;
}

// The DAP entry of a set weighting ages fully (K 1) with C 0.1658, Beta typed: below C / (3 e) a year weighs more
// than kMaxAgeWeight.
QString dapEntry(const Hostile &h)
{
    const DapEntryCheck c = checkDapEntry(QStringLiteral("0.03"), QStringLiteral("1"), h.text,
                                          QStringLiteral("0.1658"));
    return c.ok() ? QString() : dapEntryMessage(QStringLiteral("DAP set 2"), c);
}

// The least value of at most 15 digits at or above v: the bound as a person can type it.
double typedAbove(double v)
{
    return std::ceil(v * 1e15) / 1e15;
}

const RoadCase kRoads[] = {
    {"calculators/CalcCompute.cpp", "Age", "YLL calculator, age at death", "M60-w, Age at Death",
     [](const Hostile &h) {
         return calculator(CalcKind::YLL, "M60-w", {"", "3"}, 0, h);
     },
     Range{60, kMaxAge}}, // past the standard tables' last age a death loses their last expectancy
    {"calculators/CalcCompute.cpp", "Deaths", "YLL calculator, deaths", "M60-w, Deaths",
     [](const Hostile &h) {
         return calculator(CalcKind::YLL, "M60-w", {"70", ""}, 1, h);
     },
     Range{0, groupCountHigh(60, -1)}},
    {"calculators/CalcCompute.cpp", "Incidence", "IYLD calculator, incident episodes", "F0-4, Incident Cases",
     [](const Hostile &h) {
         return calculator(CalcKind::IYLD, "F0-4", {"0", "2", "0.3", ""}, 3, h);
     },
     Range{0, groupEpisodeHigh(0, 5)}},
    {"calculators/CalcCompute.cpp", "Duration", "IYLD calculator, duration", "M0-4, Duration",
     [](const Hostile &h) {
         return calculator(CalcKind::IYLD, "M0-4", {"0", "", "0.3", "10"}, 1, h);
     },
     boundsOf(Quantity::Duration)},
    {"calculators/CalcCompute.cpp", "Population", "PYLD calculator, prevalent cases", "M15-44, Prevalence Cases",
     [](const Hostile &h) {
         return calculator(CalcKind::PYLD, "M15-44", {"30", "0.3", ""}, 2, h);
     },
     Range{0, groupCountHigh(15, 45)}},
    {"compinputs/PopDeathArrays.cpp", "Population", "the run's population", "F at age 20",
     [](const Hostile &h) {
         auto &f = inputs();
         return storedInput(
             "DatPOP", "F", 20, [&f] { Build4DArrPopData(f.db, f.ctx, &f.errors); }, h);
     },
     Range{0, groupCountHigh(20, 25)}, false},
    {"compinputs/InputRun.cpp", "DeathRate", "the run's death rates", "F at age 50",
     [](const Hostile &h) {
         auto &f = inputs();
         return storedInput(
             "DatASDR", "F", 50, [&f] { Build4DArrDthData(f.db, f.ctx, f.run); }, h);
     },
     Range{0, 1}, false}, // the open group too: no deaths there give no YLL
    {"compinputs/AgeAtDeath.cpp", "GrowthRate", "the run's growth rate", "(BPU B1, year 2000",
     [](const Hostile &h) { return demographicParameter(3, h); }, Range{kFittedGrowthRateMin, kFittedGrowthRateMax}},
    {"compinputs/AgeAtDeath.cpp", "InfantMortality", "the run's infant mortality", "IMR",
     [](const Hostile &h) { return demographicParameter(4, h); }, boundsOf(Quantity::InfantMortality)},
    {"results/StoredRowReader.cpp", "ResultYears", "the stored-results loader", "IYLL of BPU B01", storedResult,
     Range{0, groupResultHigh(0, 15)}, false}, // the group F0-14's most
    {"workbench/DemographicSheets.cpp", "Population", "the population sheet", "Age-x 5, Male", populationSheet,
     Range{1, groupCountHigh(5, 10), true}},
    {"workbench/DemographicSheets.cpp", "GrowthRate", "the demographic parameters sheet, PGR", "PGR",
     [](const Hostile &h) { return demogSheet(true, h); }, boundsOf(Quantity::GrowthRate)},
    {"workbench/DemographicSheets.cpp", "InfantMortality", "the demographic parameters sheet, IMR", "IMR",
     [](const Hostile &h) { return demogSheet(false, h); }, boundsOf(Quantity::InfantMortality)},
    {"compinputs/EpiInputs.cpp", "Incidence", "the run's incidence", "i of cause A01, group F45-w",
     [](const Hostile &h) { return epiInput("i", h); }, boundsOf(Quantity::Incidence), false},
    {"compinputs/EpiInputs.cpp", "Age", "the run's age at onset", "ago of cause A01, group F45-w",
     [](const Hostile &h) { return epiInput("ago", h); }, boundsOf(Quantity::Age), false},
    {"compinputs/EpiInputs.cpp", "Duration", "the run's duration", "DURN of cause A01, group F45-w",
     [](const Hostile &h) { return epiInput("DURN", h); }, boundsOf(Quantity::Duration), false},
    {"workbench/EpiTables.cpp", "Incidence", "the epidemiological sheet, incidence", "Incidence for F15-w",
     [](const Hostile &h) { return epiSheet(EpiI, h); }, boundsOf(Quantity::Incidence)},
    {"workbench/EpiTables.cpp", "Age", "the epidemiological sheet, age at onset", "Age at Onset for F15-w",
     [](const Hostile &h) { return epiSheet(EpiAgo, h); }, Range{15, kMaxAge}},
    {"workbench/EpiTables.cpp", "Duration", "the epidemiological sheet, duration", "for F15-w",
     [](const Hostile &h) { return epiSheet(EpiDurn, h); }, boundsOf(Quantity::Duration)},
    {"workbench/DemographicSheets.cpp", "DeathRate", "the ASDR sheet", "Age-x 0, Male", asdrSheet, Range{0, 1}},
    {"lifetable/LifeTableTool.cpp", "DeathRate", "the life-table tool, a closed group's rate", "BAI 5",
     [](const Hostile &h) { return lifeTableTool(2, h); }, Range{0, 1}},
    {"lifetable/LifeTableTool.cpp", "InfantMortality", "the life-table tool, IMR", "IMR", lifeTableToolImr,
     boundsOf(Quantity::InfantMortality)},
    {"lifetable/LifeTable.cpp", "DeathRate", "the life table, a closed group's rate", "starting at 5",
     [](const Hostile &h) { return lifeTableEngine(2, h); }, Range{0, 1}},
    {"lifetable/LifeTable.cpp", "LifeExpectancy", "the life table, the open group's rate", "85",
     [](const Hostile &h) { return lifeTableEngine(18, h); }, Range{typedAbove(1.0 / 45), 1}, true, false},
    {"setup/StdLifeTable.cpp", "LifeExpectancy", "the standard life table", "the life expectancy of females",
     standardLifeTable, Range{typedAbove(standardLifeExpectancyLow(0)), standardLifeExpectancyHigh(0)}},
    {"workbench/EpiImport.cpp", "Age", "the epidemiology import, age at onset", "age-sex group F15-w",
     [](const Hostile &h) { return epiImportRecord(true, h); }, Range{15, kMaxAge - 10}},
    {"workbench/EpiImport.cpp", "Duration", "the epidemiology import, duration", "age-sex group F15-w",
     [](const Hostile &h) { return epiImportRecord(false, h); }, Range{0, kMaxAge - 60}},
    {"kernel/DapEntry.cpp", "AgeWeight", "the DAP entry, Beta", "DAP set 2", dapEntry,
     Range{typedAbove(0.1658 / (kMaxAgeWeight * std::exp(1.0))), kDapMaxBeta}, true, false},
    {"kernel/DapEntry.cpp", "AgeWeight", "the DAP entry, C", "DAP set 3", dapEntryC,
     Range{typedAbove(kMinAgeWeight * 0.04 * std::exp(1.0)), kMaxAgeWeight * 0.04 * std::exp(1.0) - 1e-15}, true,
     false},
    {"demography/OpenInterval.cpp", "GrowthRate", "the open-interval tool", "growth rate", openInterval,
     boundsOf(Quantity::GrowthRate)},
    // Every grid column and number box of a quantity takes its range from the entry rule, finished values as Enter,
    // leaving a cell and a paste check them. The rule names the character it refuses, not the whole text.
    {"setup/EntryRule.cpp", "Population", "a cell or box of people", "The cell Male, 0-4",
     typedCell(Quantity::Population), boundsOf(Quantity::Population), true, false},
    {"setup/EntryRule.cpp", "Deaths", "a cell or box of deaths", "The cell Male, 0-4", typedCell(Quantity::Deaths),
     boundsOf(Quantity::Deaths), true, false},
    {"setup/EntryRule.cpp", "DeathRate", "a cell or box of death rates", "The cell Male, 0-4",
     typedCell(Quantity::DeathRate), boundsOf(Quantity::DeathRate), true, false},
    {"setup/EntryRule.cpp", "GrowthRate", "a cell or box of growth rates", "The cell Male, 0-4",
     typedCell(Quantity::GrowthRate), boundsOf(Quantity::GrowthRate), true, false},
    {"setup/EntryRule.cpp", "InfantMortality", "a cell or box of IMRs", "The cell Male, 0-4",
     typedCell(Quantity::InfantMortality), boundsOf(Quantity::InfantMortality), true, false},
    {"setup/EntryRule.cpp", "Age", "a cell or box of ages", "The cell Male, 0-4", typedCell(Quantity::Age),
     boundsOf(Quantity::Age), true, false},
    {"setup/EntryRule.cpp", "Duration", "a cell or box of durations", "The cell Male, 0-4",
     typedCell(Quantity::Duration), boundsOf(Quantity::Duration), true, false},
    {"setup/EntryRule.cpp", "Incidence", "a cell or box of incidence", "The cell Male, 0-4",
     typedCell(Quantity::Incidence), boundsOf(Quantity::Incidence), true, false},
};

// The quantities of the table by name, as the code names them.
const std::set<QString> kQuantities{"Population", "Deaths",   "DeathRate",      "GrowthRate",  "InfantMortality",
                                    "Age",        "Duration", "LifeExpectancy", "ResultYears", "Incidence"};

// The table's own checks that take no quantity, by what they bound: their callers are roads of it too.
const std::map<QString, QStringList> kChecks{
    {"deathRateHigh", {"DeathRate"}},
    {"deathRateFault", {"DeathRate"}},
    {"openDeathRateLow", {"DeathRate"}},
    {"lifeExpectancyFault", {"LifeExpectancy"}},
    {"standardLifeExpectancyLow", {"LifeExpectancy"}},
    {"standardLifeExpectancyHigh", {"LifeExpectancy"}},
    {"standardLifeExpectancyFault", {"LifeExpectancy"}},
    {"groupCountHigh", {"Population"}},
    {"groupEpisodeHigh", {"Incidence"}},
    {"groupResultHigh", {"ResultYears"}},
    {"groupEpisodeFault", {"Incidence"}},
    {"onsetDurationFault", {"Age", "Duration"}},
    {"largestAgeWeight", {"AgeWeight"}},
    {"ageWeightFault", {"AgeWeight"}},
};

// The functions the table declares besides those that take a quantity: each is one of kChecks.
QStringList declaredChecks(const QString &header)
{
    const QRegularExpression decl(QStringLiteral("\\n(?:QString|double|bool)\\s+([A-Za-z_]\\w*)\\s*\\(([^)]*)\\)"));
    QStringList out;
    for (auto m = decl.globalMatch(header); m.hasNext();) {
        const auto d = m.next();
        if (!d.captured(2).contains(QLatin1String("Quantity")) && d.captured(1) != QLatin1String("boundNumber"))
            out << d.captured(1);
    }
    return out;
}

} // namespace

// Every file that names a quantity of the bounds table (directly or through an alias of the enum), or calls one of
// the table's checks that bound a quantity without naming it, is a road, and each (file, quantity) has a case below.
TEST(BoundRoads, EveryQuantityAFileAsksTheTableForIsARoad)
{
    const QRegularExpression alias(QStringLiteral("using\\s+([A-Za-z_]\\w*)\\s*=\\s*(?:vorn::)?Quantity\\s*;"));
    QStringList checks;
    for (const auto &[check, quantities] : kChecks)
        checks << check;
    const QRegularExpression checkCall(QStringLiteral("(?<![A-Za-z0-9_.>])(%1)\\s*\\(").arg(checks.join('|')));
    std::set<std::pair<QString, QString>> named;
    for (const auto &[rel, code] : vorntest::productSources(QStringLiteral(VORN_SOURCE_DIR))) {
        if (rel == QLatin1String("setup/Bounds.h")) {
            for (const QString &d : declaredChecks(code))
                EXPECT_TRUE(kChecks.count(d)) << "a check of the table bounding no known quantity: " << d.toStdString();
            continue;
        }
        if (rel.startsWith(QLatin1String("setup/Bounds.")))
            continue;
        // A column or box given the entry rule of a quantity goes through the rule's one road.
        static const QRegularExpression ruled(
            QStringLiteral("(?:entryRule|wholeEntryRule|entryRulePer)\\s*\\(\\s*Quantity::([A-Za-z]+)"));
        for (auto m = ruled.globalMatch(code); m.hasNext();)
            named.insert({QStringLiteral("setup/EntryRule.cpp"), m.next().captured(1)});
        QString rest = code;
        rest.replace(ruled, QString());
        QStringList names{QStringLiteral("Quantity")};
        for (auto m = alias.globalMatch(rest); m.hasNext();)
            names << m.next().captured(1);
        const QRegularExpression use(QStringLiteral("(?<![A-Za-z0-9_])(?:%1)::([A-Za-z]+)").arg(names.join('|')));
        for (auto m = use.globalMatch(rest); m.hasNext();) {
            const QString q = m.next().captured(1);
            if (kQuantities.count(q))
                named.insert({rel, q});
        }
        for (auto m = checkCall.globalMatch(rest); m.hasNext();)
            for (const QString &q : kChecks.at(m.next().captured(1)))
                named.insert({rel, q});
    }
    std::set<std::pair<QString, QString>> roads;
    for (const RoadCase &c : kRoads)
        roads.insert({QString::fromLatin1(c.file), QString::fromLatin1(c.quantity)});
    QStringList missing, stale;
    for (const auto &p : named)
        if (!roads.count(p))
            missing << p.first + QLatin1Char(' ') + p.second;
    for (const auto &p : roads)
        if (!named.count(p))
            stale << p.first + QLatin1Char(' ') + p.second;
    EXPECT_TRUE(missing.isEmpty()) << "roads without a case: " << missing.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(stale.isEmpty()) << "cases of no road: " << stale.join(QStringLiteral(", ")).toStdString();
}

// Each road takes the values at its ends and refuses or names every hostile value, naming the value and its place.
TEST(BoundRoads, HostileValuesAreRefusedOrNamedOnEveryRoad)
{
    for (const RoadCase &c : kRoads) {
        for (const Hostile &h : hostileValues(c.range, c.nan)) {
            SCOPED_TRACE(std::string(c.name) + ": " + h.text.toStdString());
            const QString message = c.drive(h);
            if (h.taken) {
                EXPECT_EQ(message.toStdString(), "");
                continue;
            }
            ASSERT_FALSE(message.isEmpty()) << "taken in silence";
            EXPECT_TRUE(message.contains(QLatin1String(c.place))) << message.toStdString();
            if (c.namesValue && (std::isfinite(h.v) || std::isnan(h.v))) {
                // As typed, or as the road holds it (the run's inputs in single precision).
                const QStringList shown{h.text, boundNumber(h.v), vb::CStr(vb::Variant(h.v)),
                                        boundNumber(double(float(h.v)))};
                bool any = false;
                for (const QString &s : shown)
                    any = any || message.contains(s, Qt::CaseInsensitive);
                EXPECT_TRUE(any) << "the value is not named: " << message.toStdString();
            }
        }
    }
}

namespace {

// The ranges a source writes as numbers into a column rule or a number box: each `numberIn(...)`, `wholeIn(...)`
// and, in a file with spin boxes, `setRange(...)`, `setMinimum(...)`, `setMaximum(...)` whose arguments hold a
// number other than 0 (every count and rate starts there), with the line it is on.
QStringList literalRanges(const QString &code)
{
    static const QRegularExpression call(QStringLiteral("(?<![A-Za-z0-9_])(numberIn|wholeIn|setRange|setMinimum|"
                                                        "setMaximum)\\s*\\("));
    static const QRegularExpression number(
        QStringLiteral("(?<![A-Za-z0-9_.])(\\d+\\.?\\d*(?:[eE][+-]?\\d+)?)(?![A-Za-z0-9_.])"));
    const bool spins = code.contains(QLatin1String("SpinBox"));
    QStringList out;
    for (auto m = call.globalMatch(code); m.hasNext();) {
        const auto c = m.next();
        if (!c.captured(1).startsWith(QLatin1String("setRange")) && !c.captured(1).startsWith(QLatin1String("setM"))) {
        } else if (!spins) {
            continue;
        }
        int depth = 1, i = int(c.capturedEnd());
        while (i < code.size() && depth > 0) {
            depth += code[i] == QLatin1Char('(') ? 1 : code[i] == QLatin1Char(')') ? -1 : 0;
            ++i;
        }
        const QString args = code.mid(c.capturedEnd(), i - 1 - c.capturedEnd());
        for (auto n = number.globalMatch(args); n.hasNext();) {
            if (n.next().captured(1) == QLatin1String("0"))
                continue;
            out << QStringLiteral("line %1: %2(%3)")
                       .arg(code.left(c.capturedStart()).count(QLatin1Char('\n')) + 1)
                       .arg(c.captured(1), args.simplified());
            break;
        }
    }
    return out;
}

} // namespace

// A window takes each column's and box's range from the entry rule of its quantity (setup/EntryRule.h), never from
// numbers of its own; only the grid layer and the rules' table write ranges as numbers.
TEST(BoundRoads, WindowsWriteNoRangeAsNumbers)
{
    // The scan finds a planted range, and none where the rule is asked.
    EXPECT_EQ(literalRanges(QStringLiteral("c.column(2, grid::numberIn(0, 1e15));\n")).size(), 1);
    EXPECT_EQ(literalRanges(QStringLiteral("auto *s = new QSpinBox;\ns->setRange(1, 100);\n")).size(), 1);
    EXPECT_TRUE(literalRanges(QStringLiteral("c.column(1, entryRule(Quantity::Age));\n"
                                             "c.column(2, grid::numberIn(0, kDapMaxBeta));\n"))
                    .isEmpty());
    QStringList found;
    for (const auto &[rel, code] : vorntest::productSources(QStringLiteral(VORN_SOURCE_DIR))) {
        if (rel.startsWith(QLatin1String("platform/grid/")) || rel.startsWith(QLatin1String("setup/EntryRule.")))
            continue;
        for (const QString &f : literalRanges(code))
            found << rel + QLatin1Char(' ') + f;
    }
    EXPECT_TRUE(found.isEmpty()) << "ranges written as numbers: " << found.join(QStringLiteral("; ")).toStdString();
}
