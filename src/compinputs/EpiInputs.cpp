#include "compinputs/EpiInputs.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/EpiRows.h"
#include "compinputs/InputDetail.h"
#include "compinputs/SingleYears.h"
#include "setup/Bounds.h"
#include <QSet>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <unordered_map>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace inputdetail;
using namespace epidetail;

namespace {

// "U" and the label without its sex letter.
QString weightColumnOf(const Variant &label)
{
    return QStringLiteral("U") + textOf(label).trimmed().mid(1);
}

struct WeightRow {
    Variant code; // COBCd as read
    Variant dwt;
};

using WeightsOfCode = QHash<QString, WeightRow>; // by the upper-cased ASG

// A cell of the epidemiological inputs as it is made: Empty, Null, a number of the type read, or a cell held
// elsewhere (a label, a code, a weight, a value a check gave). A table's cells are made first and then written
// into it together, each once.
struct Cell {
    enum Kind : uint8_t { Empty, Null, Single, Double, Ref };
    Kind kind = Empty;
    union {
        double number = 0;  // Single, Double
        const Variant *ref; // Ref
    };
};

Cell refCell(const Variant &v)
{
    Cell c;
    c.kind = Cell::Ref;
    c.ref = &v;
    return c;
}

Variant variantOf(const Cell &c)
{
    switch (c.kind) {
    case Cell::Null: return Variant::null();
    case Cell::Single: return Variant(float(c.number));
    case Cell::Double: return Variant(c.number);
    case Cell::Ref: return *c.ref;
    default: return Variant();
    }
}

void writeCell(VArray::TypedRun &run, const Cell &c)
{
    switch (c.kind) {
    case Cell::Empty: run.empty(); break;
    case Cell::Null: run.null(); break;
    case Cell::Single: run.single(float(c.number)); break;
    case Cell::Double: run.real(c.number); break;
    case Cell::Ref: run.copy(*c.ref); break;
    }
}

// Value f of a record kept in place, as a cell.
Cell recordCell(const EpiRecord &r, int f)
{
    static_assert(int(EpiRecord::Double) == int(Cell::Double) && int(EpiRecord::Single) == int(Cell::Single));
    return {Cell::Kind(r.kind[f]), r.number[f]};
}

// Where a record's measures go: measure m at first[m * step].
struct Measured {
    Cell *first;
    size_t step;
    Cell &operator[](int m) const { return first[size_t(m) * step]; }
};

// The weights of one row of a weight table (a cause's, or a sequela's in its cause's table), by YLD group.
class WeightCells
{
public:
    // column: the weight column of each YLD group, -1 for none.
    explicit WeightCells(const std::vector<int> &column) : m_column(column) {}
    // The weights of row `row` of table, each weight where the table holds it. The same rows serve every BPU:
    // each is looked up once.
    void of(const VArray &table, int row)
    {
        std::optional<std::vector<const Variant *>> *known = &m_scratch;
        if (row >= 0) {
            std::vector<std::optional<std::vector<const Variant *>>> &rows = m_known[&table];
            if (size_t(row) >= rows.size())
                rows.resize(size_t(row) + 1);
            known = &rows[size_t(row)];
        } else {
            m_scratch.reset();
        }
        if (!*known) {
            std::vector<const Variant *> cells;
            for (int j = 0; j <= table.ubound(2); ++j)
                cells.push_back(&table.at({row, j}));
            *known = std::move(cells);
        }
        m_cells = &**known;
        m_given = true;
    }
    void none() { m_given = false; }
    // The weight of YLD group k: Empty without a row or a column.
    Cell at(int k) const
    {
        const int j = m_column[size_t(k)];
        if (j < 0 || !m_given)
            return {};
        if (size_t(j) >= m_cells->size())
            vb::detail::throwSubscriptOutOfRange();
        return refCell(*(*m_cells)[size_t(j)]);
    }

private:
    const std::vector<int> &m_column;
    // The weights of the rows looked up, by table and row.
    std::unordered_map<const VArray *, std::vector<std::optional<std::vector<const Variant *>>>> m_known;
    std::optional<std::vector<const Variant *>> m_scratch; // a row that is not kept
    const std::vector<const Variant *> *m_cells = nullptr;
    bool m_given = false;
};

// Measures 1 to 7 of the records of a BPU and year: the label, ago, DURN, the weight, i times the group's
// population, agp and P times the population. A record whose values all pass their checks is made from its
// numbers; any other is made from its values through the checks, which record what fails, named.
class Measures
{
public:
    // R: the regrouped population (y, b, group, 1).
    Measures(const Variant &R, const InputRun &run, const QString &source)
        : m_R(R), m_run(run), m_source(source), m_incidence(boundOf(Quantity::Incidence)),
          m_age(boundOf(Quantity::Age)), m_duration(boundOf(Quantity::Duration))
    {
        if (R.isArray()) {
            m_population.resize(size_t(std::max(R.array().ubound(3) + 1, 0)));
            m_numbers.resize(m_population.size());
        }
    }
    void startBpu(int y, int b)
    {
        m_y = y;
        m_b = b;
        std::fill(m_population.begin(), m_population.end(), nullptr);
        std::fill(m_numbers.begin(), m_numbers.end(), Population());
    }
    // out[1] to out[7] of record r. kind and code name what the record belongs to ("cause ", "sequela ").
    void make(const EpiRows &rows, const EpiRecord &r, const Cell &weight, const QString &where, const char *kind,
              const Variant &code, Measured out)
    {
        if (!fromNumbers(r, weight, out))
            checked(rows, r, weight, where, QLatin1StringView(kind) + textOf(code), out);
    }
    // The values the checks gave are held until the cells made of them are written.
    void written() { m_held.clear(); }

private:
    // The group's population as the regrouped population holds it; Empty without one.
    const Variant &population(int g)
    {
        static const Variant none;
        if (!m_R.isArray() || g < 0)
            return none;
        const Variant *&p = m_population[size_t(g)];
        if (!p)
            p = &m_R.array().at({m_y, m_b, g, 1});
        return *p;
    }
    static bool isNumber(const EpiRecord &r, int f)
    {
        return r.kind[f] == EpiRecord::Single || r.kind[f] == EpiRecord::Double;
    }
    static bool passes(const EpiRecord &r, int f, double low, double high)
    {
        return !isNumber(r, f) || passesNumber(r.number[f], low, high);
    }
    // The group's population as fromNumbers reads it: none (Empty or Null), a number, or another value.
    struct Population {
        enum Kind : uint8_t { Unknown, None, Number, Other };
        Kind kind = Unknown;
        double number = 0;
    };
    const Population &populationOf(int g)
    {
        static const Population none{Population::None, 0};
        if (!m_R.isArray() || g < 0)
            return none;
        Population &p = m_numbers[size_t(g)];
        if (p.kind == Population::Unknown) {
            const Variant &v = population(g);
            switch (v.type()) {
            case vb::VarType::Empty:
            case vb::VarType::Null: p = {Population::None, 0}; break;
            case vb::VarType::Integer:
            case vb::VarType::Long:
            case vb::VarType::Single:
            case vb::VarType::Double: p = {Population::Number, v.toDouble()}; break;
            default: p = {Population::Other, 0};
            }
        }
        return p;
    }
    // A rate times the population as checked() makes it: false where that needs more than numbers.
    static bool cases(const Population &pop, const EpiRecord &r, int f, Cell &out)
    {
        if (pop.kind == Population::None) {
            out = {};
            return true;
        }
        if (!isNumber(r, f)) {
            out = {Cell::Null, 0};
            return true;
        }
        if (pop.kind != Population::Number)
            return false;
        const double p = pop.number * r.number[f];
        if (!(std::isfinite(p) && std::fabs(p) <= double(FLT_MAX)))
            return false;
        out = {Cell::Double, p};
        return true;
    }
    // The measures of a record kept in place whose values pass every check; false, with nothing done, otherwise.
    bool fromNumbers(const EpiRecord &r, const Cell &weight, Measured out)
    {
        using F = EpiRecord::Field;
        if (r.kind[0] == EpiRecord::Other || !passes(r, F::I, m_incidence.low, m_incidence.high)
            || !passes(r, F::P, 0, 1) || !passes(r, F::Ago, m_age.low, m_age.high)
            || !passes(r, F::Durn, m_duration.low, m_duration.high) || !passes(r, F::Agp, m_age.low, m_age.high))
            return false;
        if (isNumber(r, F::Ago) && isNumber(r, F::Durn)
            && !onsetDurationFault(r.number[F::Ago], r.number[F::Durn]).isEmpty())
            return false;
        const Population &pop = populationOf(r.label->regrouped);
        Cell incidence, prevalence;
        if (!cases(pop, r, F::I, incidence) || !cases(pop, r, F::P, prevalence))
            return false;
        out[1] = refCell(r.label->asg);
        out[2] = recordCell(r, F::Ago);
        out[3] = recordCell(r, F::Durn);
        out[4] = weight;
        out[5] = incidence;
        out[6] = recordCell(r, F::Agp);
        out[7] = prevalence;
        return true;
    }
    // A value made by the checks, as a cell.
    Cell hold(Variant v)
    {
        switch (v.type()) {
        case vb::VarType::Empty: return {};
        case vb::VarType::Null: return {Cell::Null, 0};
        case vb::VarType::Single: return {Cell::Single, double(v.toSingle())};
        case vb::VarType::Double: return {Cell::Double, v.toDouble()};
        default: m_held.push_back(std::move(v)); return refCell(m_held.back());
        }
    }
    // The measures of any record: each value through its check, the texts naming a value made only for a value
    // that fails it.
    void checked(const EpiRows &rows, const EpiRecord &r, const Cell &weight, const QString &where, const QString &what,
                 Measured out)
    {
        auto field = [&] { return what + QStringLiteral(", group ") + textOf(r.label->asg); };
        auto inRange = [&](const Variant &v, double low, double high, const char *name) {
            if (passesChecks(v, low, high))
                return v;
            return checkedValue(v, low, high, QLatin1StringView(name) + field(), where, m_run.errors, m_source);
        };
        auto bounded = [&](const Variant &v, const Bound &b, const char *name) {
            return inRange(v, b.low, b.high, name);
        };
        const Variant i = bounded(rows.value(r, EpiRecord::I), m_incidence, "i of ");
        const Variant P = inRange(rows.value(r, EpiRecord::P), 0, 1, "P of ");
        const Variant &pop = population(r.label->regrouped);
        auto cases = [&](const Variant &rate, const char *name) {
            if (pop.isEmpty() || pop.isNull())
                return Variant();
            if (rate.isNull() || rate.isEmpty())
                return Variant::null();
            const double x = numericValue(pop), z = numericValue(rate);
            if (const double p = x * z; std::isfinite(p) && std::fabs(p) <= double(FLT_MAX))
                return Variant(p);
            return checkedProduct(x, z, QLatin1StringView(name) + QStringLiteral(" times the population of ") + field(),
                                  where, m_run.errors, m_source);
        };
        out[1] = refCell(r.label->asg);
        const Variant ago = bounded(rows.value(r, EpiRecord::Ago), m_age, "ago of ");
        Variant durn = bounded(rows.value(r, EpiRecord::Durn), m_duration, "DURN of ");
        // A disability lasts no longer than a life: onset plus duration within the last age.
        if (ago.isNumberType() && durn.isNumberType())
            if (const QString why = onsetDurationFault(ago.toDouble(), durn.toDouble()); !why.isEmpty()) {
                recordInputError(m_run.errors, inputerr::OutOfRange,
                                 QStringLiteral("The value %1 of DURN of %2 with ago %3 ")
                                         .arg(vb::CStr(durn), field(), vb::CStr(ago))
                                     + why + where,
                                 m_source);
                durn = Variant::null();
            }
        out[2] = hold(ago);
        out[3] = hold(durn);
        out[4] = weight;
        out[5] = hold(cases(i, "i"));
        out[6] = hold(bounded(rows.value(r, EpiRecord::Agp), m_age, "agp of "));
        out[7] = hold(cases(P, "P"));
    }

    const Variant &m_R;
    const InputRun &m_run;
    const QString &m_source;
    const Bound m_incidence, m_age, m_duration;
    std::vector<const Variant *> m_population; // of the BPU's groups, looked up once
    std::vector<Population> m_numbers;         // the same, read once
    std::deque<Variant> m_held;                // keeps its elements where they are
    int m_y = 0, m_b = 0;
};

} // namespace

QStringList weightColumns(const Variant &ArrAsgYld)
{
    QStringList columns;
    if (!ArrAsgYld.isArray())
        return columns;
    const VArray &labels = ArrAsgYld.array();
    if (!labels.isAllocated() || labels.size() == 0)
        return columns;
    const QString firstSex = textOf(labels.at({labels.lbound(1)})).trimmed().left(1).toUpper();
    for (int k = labels.lbound(1); k <= labels.ubound(1); ++k) {
        const Variant &l = labels.at({k});
        if (textOf(l).trimmed().left(1).toUpper() != firstSex)
            continue;
        const QString column = weightColumnOf(l);
        if (!columns.contains(column, Qt::CaseInsensitive))
            columns << column;
    }
    return columns;
}

Variant FnArrDwt(db::Database &db, StudyContext &ctx, CompInputs &inputs, const InputRun &run)
{
    const QString source = QStringLiteral("FnArrDwt");
    try {
        if (!ctx.ArrAsgYld.isArray())
            ASGDfn(ctx.ArrAgeDfn, 1, ctx.ArrAsgYld, Variant(), run.messages);
        const QStringList columns = weightColumns(ctx.ArrAsgYld);
        const int G = int(columns.size());
        const VArray &causes = ctx.MtxCobCd.array();
        const VArray &years = ctx.VctrYrLst.array();

        // The weights belong to the study and the year; they are looked up by code and age group.
        db::Params params{Variant(ctx.sBDSId)};
        appendParams(params, ctx.VctrYrLst);
        const QString sql = QStringLiteral("SELECT YEAR, COBCd, ASG, Dwt FROM DatDwt WHERE BDSId = ? AND YEAR IN (%1)")
                                .arg(placeholders(countOf(ctx.VctrYrLst)));
        // The rows are read as a recordset reads them, every value in order first (the first that cannot be read
        // raises), without what a recordset keeps to edit them.
        std::vector<std::array<Variant, 4>> rows;
        for (db::Query q = db.query(sql, params); q.next();)
            rows.push_back({q.value(0), q.value(1), q.value(2), q.value(3)});
        if (rows.empty())
            db.openRecordset(sql, params).moveFirst(); // no weight at all: the engine's "no current record"
        QHash<QString, WeightsOfCode> stored;          // by "year|CODE"
        // The year's text is made again only when the year changes.
        std::optional<uint64_t> lastYear;
        QString lastYearText;
        auto yearText = [&](const Variant &year) -> const QString & {
            const double y = year.toDouble();
            if (lastYear != std::bit_cast<uint64_t>(y)) {
                lastYear = std::bit_cast<uint64_t>(y);
                lastYearText = vb::CStr(Variant(y));
            }
            return lastYearText;
        };
        auto keyOf = [&](const Variant &year, const Variant &code) {
            return yearText(year) + QLatin1Char('|') + labelKey(code);
        };
        for (const auto &[year, code, asg, dwt] : rows)
            stored[keyOf(year, code)].insert(labelKey(asg), {code, dwt});
        rows = {};

        // The columns as the weights are found by them, and whether a stored group is a column, found once.
        QStringList upperColumns;
        for (const QString &column : columns)
            upperColumns << column.toUpper();
        QHash<QString, bool> isColumn;
        VArray out = VArray::make1D(years.ubound(1) + 1);
        for (int y = 0; y <= years.ubound(1); ++y) {
            const Variant &year = years.at({y});
            const QString where = inputWhere(QString(), year, QStringLiteral("DatDwt"));
            // Fills one weight row (code in column 0, weights from column 1) of the table given.
            auto fillRow = [&](VArray &table, int row, const Variant &code) {
                const auto found = stored.constFind(keyOf(year, code));
                if (found == stored.constEnd()) {
                    recordInputError(run.errors, inputerr::NoWeight,
                                     QStringLiteral("There are no disability weights for ") + textOf(code) + where,
                                     source);
                    return;
                }
                const WeightsOfCode &w = *found;
                table.at({row, 0}) = w.cbegin()->code;
                QStringList missing;
                for (int j = 1; j <= G; ++j) {
                    const QString &column = columns[j - 1];
                    const auto cell = w.constFind(upperColumns[j - 1]);
                    if (cell == w.constEnd() || cell->dwt.isNull() || cell->dwt.isEmpty()) {
                        missing << column;
                        continue;
                    }
                    // A weight that passes is taken as it is, without the text an error would need.
                    table.at({row, j}) = passesChecks(cell->dwt, 0, 1)
                                             ? cell->dwt
                                             : checkedValue(
                                                 cell->dwt, 0, 1,
                                                 QStringLiteral("the weight of %1, group %2").arg(textOf(code), column),
                                                 where, run.errors, source);
                }
                QStringList extra;
                for (auto it = w.cbegin(); it != w.cend(); ++it) {
                    auto known = isColumn.constFind(it.key());
                    if (known == isColumn.constEnd())
                        known = isColumn.insert(it.key(), columns.contains(it.key(), Qt::CaseInsensitive));
                    if (!*known)
                        extra << it.key();
                }
                if (!extra.isEmpty()) {
                    extra.sort();
                    recordInputError(run.errors, inputerr::RowsMismatch,
                                     QStringLiteral("The disability weights of %1 name age groups that are not in the "
                                                    "study: ")
                                             .arg(textOf(code))
                                         + joinLabels(extra) + where,
                                     source);
                }
                if (!missing.isEmpty())
                    recordInputError(
                        run.errors, inputerr::NoWeight,
                        QStringLiteral("There is no disability weight for %1 in the age groups ").arg(textOf(code))
                            + joinLabels(missing) + where,
                        source);
            };

            VArray table = VArray::make2D(causes.ubound(1) + 1, G + 1);
            for (int c = 0; c <= causes.ubound(1); ++c) {
                const Variant &code = causes.at({c, 0});
                const Variant &sequelae = causes.at({c, 1});
                if (!sequelae.isArray()) {
                    fillRow(table, c, code);
                    continue;
                }
                const VArray &seq = sequelae.array();
                VArray nested = VArray::make2D(seq.ubound(1) - seq.lbound(1) + 1, G + 1);
                for (int s = seq.lbound(1); s <= seq.ubound(1); ++s)
                    fillRow(nested, s - seq.lbound(1), seq.at({s}));
                table.at({c, 0}) = code;
                table.at({c, 1}) = Variant(nested);
            }
            out.at({y}) = Variant(table);
        }
        inputs.ArrDwt = Variant(out);
        return inputs.ArrDwt;
    } catch (const VbError &e) {
        if (e.number() > 0)
            ui::notify(run.messages, {QStringLiteral("Error in Dwt formation  ") + e.description(), ui::Severity::Plain,
                                      QStringLiteral("Daly Computation")});
        return Variant();
    }
}

bool FnArrADW(db::Database &db, StudyContext &ctx, CompInputs &inputs, const Variant &W, const InputRun &run)
{
    const QString source = QStringLiteral("FnArrADW");
    if (!ctx.VctrBPULst.isArray() || !ctx.VctrYrLst.isArray() || !ctx.MtxCobCd.isArray()) {
        ui::notify(run.messages,
                   {QStringLiteral("The study year for the ") + ctx.sBDSId
                        + QStringLiteral(" is not defined. Please fill the study year in the Setup of Study menu"),
                    ui::Severity::Plain});
        return false;
    }
    if (!ctx.ArrAsgYld.isArray())
        ASGDfn(ctx.ArrAgeDfn, 1, ctx.ArrAsgYld, Variant(), run.messages);
    const VArray &years = ctx.VctrYrLst.array();
    const VArray &bpus = ctx.VctrBPULst.array();
    const VArray &causes = ctx.MtxCobCd.array();
    const VArray &labels = ctx.ArrAsgYld.array();
    const int lb = labels.lbound(1), nk = labels.ubound(1) - lb + 1;

    const int steps = countOf(ctx.VctrYrLst) * countOf(ctx.VctrBPULst) * (causes.ubound(1) + 1);
    StepProgress progress(run, QStringLiteral("Loading Epidemiological Data into Memory.."), QStringLiteral("   Secs"),
                          QStringLiteral("  Secs"), steps, true);

    const Variant R = FnRegroupByAsg(ctx.ArrPop4D, 1, ctx, run.messages);
    QHash<QString, int> regrouped;
    if (R.isArray())
        for (int g = 0; g <= R.array().ubound(3); ++g)
            regrouped.insert(labelKey(R.array().at({0, 0, g, 0})), g);

    const QHash<QString, int> groups = labelIndex(ctx.ArrAsgYld);
    const QStringList columns = weightColumns(ctx.ArrAsgYld);
    std::vector<int> weightColumn(size_t(nk), -1);
    for (int k = 0; k < nk; ++k) {
        const int j = int(columns.indexOf(weightColumnOf(labels.at({labels.lbound(1) + k})), 0));
        weightColumn[size_t(k)] = j < 0 ? -1 : j + 1;
    }

    bool anyPlain = false, anySequela = false;
    for (int c = 0; c <= causes.ubound(1); ++c)
        (causes.at({c, 1}).isArray() ? anySequela : anyPlain) = true;

    // The inputs stay in memory with the results: their cells are kept typed. A cause given per sequela holds
    // only its sequela table (a nested array) in the large array, which then needs no room for numbers.
    using Wd = VArray::Width;
    // The ages, the duration and the weight are read as Single (their columns' type), the cases are Double.
    const Wd single = anyPlain ? Wd::Four : Wd::Zero, dbl = anyPlain ? Wd::Eight : Wd::Zero;
    VArray adw = VArray::typedEmpty(
        {{0, years.ubound(1)}, {0, bpus.ubound(1)}, {0, 0}, {0, causes.ubound(1)}, {0, nk - 1}, {0, 7}},
        {Wd::Four, Wd::Zero, single, single, single, dbl, single, dbl});
    const VArray::Layout nestedLayout{Wd::Zero, Wd::Zero, Wd::Four, Wd::Four, Wd::Four, Wd::Eight, Wd::Four, Wd::Eight};
    bool mismatch = false;
    bool placed = false;
    int counter = 1;

    LabelTable lookup(groups, regrouped);
    Measures made(R, run, source);
    WeightCells weights(weightColumn);
    Cell out[8];
    std::vector<Cell> cells; // of one sequela table, in its storage order
    std::vector<char> seen;
    std::vector<VArray::SideList> sideLists(size_t(causes.ubound(1) + 1)); // the last sequela table's, by cause
    // The keys the rows of each cause and sequela are looked up by, made once.
    std::vector<std::optional<QByteArray>> causeKeys(size_t(causes.ubound(1) + 1));
    std::vector<std::vector<std::optional<QByteArray>>> sequelaKeys(causeKeys.size());
    auto keyOf = [](std::optional<QByteArray> &key, const Variant &code, const Variant &sqla) -> const QByteArray & {
        if (!key)
            key = EpiRows::keyOf(code, sqla);
        return *key;
    };

    {
        BpuBatch batch(adw, 8);
        for (int y = 0; y <= years.ubound(1); ++y) {
            // One read per table, year and BPU, through the tables' key; the loops look their rows up.
            EpiRows causeRows(nk), sequelaRows(nk);
            for (int b = 0; b <= bpus.ubound(1); ++b) {
                const QString bpu = textOf(bpus.at({b}));
                if (anyPlain)
                    causeRows.read(db, QStringLiteral("DatADW"), years.at({y}), bpus.at({b}), 1, lookup);
                if (anySequela)
                    sequelaRows.read(db, QStringLiteral("DatADWSqla"), years.at({y}), bpus.at({b}), 2, lookup);
                made.startBpu(y, b);
                const QString causeWhere = inputWhere(bpu, years.at({y}), QStringLiteral("DatADW"));
                const QString sequelaWhere = inputWhere(bpu, years.at({y}), QStringLiteral("DatADWSqla"));
                for (int c = 0; c <= causes.ubound(1); ++c) {
                    progress.step(counter++);
                    const Variant &code = causes.at({c, 0});
                    const Variant &sequelae = causes.at({c, 1});
                    if (!sequelae.isArray()) {
                        const QString &where = causeWhere;
                        const std::vector<EpiRecord> &records = causeRows.of(keyOf(causeKeys[size_t(c)], code,
                                                                                   Variant()));
                        if (!anyInput(causeRows, records)) {
                            recordInputError(
                                run.errors, inputerr::MissingInput,
                                QStringLiteral("The epidemiological inputs of cause %1 are missing: ").arg(textOf(code))
                                    + missingWhat(records) + where,
                                source);
                            if (records.empty())
                                continue;
                        }
                        const QString difference = labelDifference(records, labels, seen);
                        if (!difference.isEmpty()) {
                            recordInputError(run.errors, inputerr::RowsMismatch,
                                             QStringLiteral("The epidemiological rows of cause %1 do not match the "
                                                            "study's YLD age-sex groups: ")
                                                     .arg(textOf(code))
                                                 + difference + where,
                                             source);
                            mismatch = true;
                            continue;
                        }
                        weights.of(W.array().at({y}).array(), c);
                        for (const EpiRecord &r : records) {
                            const int k = r.label->group - lb;
                            made.make(causeRows, r, weights.at(k), where, "cause ", code, {out, 1});
                            for (int m = 1; m <= 7; ++m)
                                batch.at(y, b, c, k, m) = variantOf(out[m]);
                            made.written();
                        }
                        placed = true;
                        continue;
                    }

                    const QString &where = sequelaWhere;
                    const VArray &seq = sequelae.array();
                    const int ns = seq.ubound(1) - seq.lbound(1) + 1;
                    // The table's cells, (sequela, group, measure) with the sequela fastest.
                    cells.assign(size_t(std::max(ns, 0)) * size_t(std::max(nk, 0)) * 8, Cell());
                    auto cell = [&](int s, int k, int m) -> Cell & {
                        return cells[size_t(s) + size_t(ns) * (size_t(k) + size_t(nk) * size_t(m))];
                    };
                    std::vector<std::optional<QByteArray>> &keys = sequelaKeys[size_t(c)];
                    keys.resize(size_t(std::max(ns, 0)));
                    bool sequelaInput = false;
                    for (int s = 0; s < ns; ++s) {
                        const Variant &sqla = seq.at({seq.lbound(1) + s});
                        const std::vector<EpiRecord> &records = sequelaRows.of(keyOf(keys[size_t(s)], code, sqla));
                        sequelaInput |= anyInput(sequelaRows, records);
                        QString difference;
                        if (!records.empty())
                            difference = labelDifference(records, labels, seen);
                        if (records.empty() || !difference.isEmpty()) {
                            cell(s, 0, 0) = refCell(sqla);
                            for (int k = 0; k < nk; ++k)
                                cell(s, k, 1) = refCell(labels.at({labels.lbound(1) + k}));
                            if (!difference.isEmpty()) {
                                recordInputError(run.errors, inputerr::RowsMismatch,
                                                 QStringLiteral("The epidemiological rows of sequela %1 of cause "
                                                                "%2 do not match the study's YLD age-sex groups: ")
                                                         .arg(textOf(sqla), textOf(code))
                                                     + difference + where,
                                                 source);
                                mismatch = true;
                            }
                            continue;
                        }
                        const Variant &nestedWeights = W.array().at({y}).array().at({c, 1});
                        if (nestedWeights.isArray())
                            weights.of(nestedWeights.array(), s);
                        else
                            weights.none();
                        cell(s, 0, 0) = refCell(*records.front().sqlaCd);
                        for (const EpiRecord &r : records) {
                            const int k = r.label->group - lb;
                            made.make(sequelaRows, r, weights.at(k), where, "sequela ", sqla,
                                      {&cell(s, k, 0), size_t(ns) * size_t(nk)});
                        }
                        placed = true;
                    }
                    // Written a run of groups at a time, every cell once, numbers straight into place. The cause's
                    // table of the BPU before holds the same texts, most often: its side list is read, not copied.
                    VArray::SideList &texts = sideLists[size_t(c)];
                    VArray nested = VArray::generateTypedRuns(
                        {{0, ns - 1}, {0, nk - 1}, {0, 7}}, {2, 1, 3}, nestedLayout,
                        [&](VArray::TypedRun &run, size_t flat, size_t stride, size_t count) {
                            for (size_t i = 0; i < count; ++i)
                                writeCell(run, cells[flat + i * stride]);
                        },
                        &texts);
                    made.written();
                    nested.shareSideList(texts);
                    if (!sequelaInput)
                        recordInputError(
                            run.errors, inputerr::MissingInput,
                            QStringLiteral("The epidemiological inputs of cause %1 are missing for each of its "
                                           "sequelae")
                                    .arg(textOf(code))
                                + where,
                            source);
                    batch.at(y, b, c, 0, 0) = Variant(std::move(nested));
                }
            }
        }
        batch.flush();
    }
    inputs.ArrADWIP = Variant(std::move(adw));
    if (mismatch) {
        ui::notify(run.messages,
                   {QStringLiteral("The ASG defined in Study setup Don't Match With Existing Data in Datadw Table"),
                    ui::Severity::Plain});
        return false;
    }
    return placed;
}

} // namespace vorn
