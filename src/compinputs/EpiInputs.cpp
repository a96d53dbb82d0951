#include "compinputs/EpiInputs.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/InputDetail.h"
#include "compinputs/SingleYears.h"
#include <QSet>
#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <limits>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;
using namespace inputdetail;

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

// The five values of a row (i, P, ago, DURN, agp). A national study reads millions of rows before it builds the
// inputs from them, so they are kept in place as the column types give them (Empty, Null, Single, Double); a row
// with any other value keeps all five in its table's side list.
struct EpiRecord {
    enum Kind : uint8_t { Empty, Null, Single, Double, Other };
    enum Field { I, P, Ago, Durn, Agp };
    const Variant *sqlaCd = nullptr; // the sequela code as stored (sequela rows only)
    const StoredLabel *label = nullptr;
    double number[5] = {};
    Kind kind[5] = {};
    uint32_t other = 0; // the first of the five in the side list when they are kept there
};

// A value the database layer cannot give (binary data), named by its record: table, year, BPU, cause, sequela
// and age-sex group, and the field.
VbError unreadableValue(const VbError &e, const db::Query &q, const QString &sql, int keys, int field,
                        const Variant &year)
{
    static const char *const fields[] = {"i", "P", "ago", "DURN", "agp"};
    auto key = [&](int col) {
        try {
            return textOf(q.value(col));
        } catch (const VbError &) {
            return QStringLiteral("(binary data)");
        }
    };
    const qsizetype from = sql.indexOf(QLatin1String(" FROM ")) + 6;
    const QString table = sql.mid(from, sql.indexOf(QLatin1Char(' '), from) - from);
    QString record = QStringLiteral("BPU %1, cause %2").arg(key(0), key(1));
    if (keys > 2)
        record += QStringLiteral(", sequela ") + key(2);
    record += QStringLiteral(", group ") + key(keys);
    return VbError(e.number(),
                   QStringLiteral("The value of %1 in the row of %2 (year %3, table %4) cannot be read (binary data, "
                                  "which is no number): %5")
                       .arg(QLatin1String(fields[field]), record, textOf(year), table, e.description()),
                   e.source());
}

// The rows of one table, year and BPU, grouped as the database compares the cause and sequela codes (text
// without case, ASCII letters only), each group in label order. A national study holds millions of rows: one
// BPU's are read at a time, into the groups of the BPU before (which keep their memory).
class EpiRows
{
public:
    // groupSize: the rows a group is expected to hold (the study's groups).
    explicit EpiRows(int groupSize) : m_groupSize(size_t(std::max(groupSize, 1))) {}

    // sql: the key columns (BPUID, COBCd and, for sequelae, SqlaCd), then ASG, i, P, ago, DURN, agp, of the rows
    // of a year and a BPU (its two parameters); keys counts the key columns.
    void read(db::Database &db, const QString &sql, const Variant &year, const Variant &bpu, int keys,
              LabelTable &labels)
    {
        for (std::vector<EpiRecord> &g : m_groups)
            g.clear();
        m_others.clear();
        db::Query q = db.query(sql, {year, bpu});
        QByteArray last[3];
        std::vector<EpiRecord> *group = nullptr;
        QByteArray folded;
        while (q.next()) {
            QByteArrayView parts[3];
            bool same = group != nullptr;
            for (int i = 0; i < keys; ++i) {
                parts[i] = q.text(i);
                same = same && parts[i] == QByteArrayView(last[i]);
            }
            if (!same) {
                for (int i = 0; i < keys; ++i)
                    last[i] = parts[i].toByteArray();
                folded.clear();
                appendFolded(folded, parts[1]);
                appendFolded(folded, keys > 2 ? parts[2] : QByteArrayView());
                const int codes = idOf(m_codeIds, folded);
                if (m_groups.size() <= size_t(codes))
                    m_groups.resize(size_t(codes) + 1);
                group = &m_groups[size_t(codes)];
                if (group->capacity() == 0)
                    group->reserve(m_groupSize);
            }
            EpiRecord r;
            if (keys > 2)
                r.sqlaCd = &sequelaCode(q, parts[2]);
            r.label = labels.find(q, keys);
            Variant v[5];
            bool inPlace = true;
            for (int f = 0; f < 5; ++f) {
                try {
                    v[f] = q.value(keys + 1 + f);
                } catch (const VbError &e) {
                    throw unreadableValue(e, q, sql, keys, f, year);
                }
                switch (v[f].type()) {
                case vb::VarType::Empty: r.kind[f] = EpiRecord::Empty; break;
                case vb::VarType::Null: r.kind[f] = EpiRecord::Null; break;
                case vb::VarType::Single:
                    r.kind[f] = EpiRecord::Single;
                    r.number[f] = v[f].toSingle();
                    break;
                case vb::VarType::Double:
                    r.kind[f] = EpiRecord::Double;
                    r.number[f] = v[f].toDouble();
                    break;
                default: inPlace = false;
                }
            }
            if (!inPlace) {
                r.other = uint32_t(m_others.size());
                for (int f = 0; f < 5; ++f) {
                    r.kind[f] = EpiRecord::Other;
                    m_others.push_back(std::move(v[f]));
                }
            }
            group->push_back(r);
        }
        // The rows come in the table's order, which needs no index lookups; each group is put in label order.
        const int ranks = labels.rank();
        std::vector<size_t> start;
        std::vector<EpiRecord> buffer;
        for (std::vector<EpiRecord> &records : m_groups)
            sortByRank(
                records, ranks, [](const EpiRecord &r) { return r.label->rank; }, start, buffer);
    }
    // Value f (EpiRecord::Field) of a record of these rows.
    Variant value(const EpiRecord &r, int f) const
    {
        switch (r.kind[f]) {
        case EpiRecord::Empty: return Variant();
        case EpiRecord::Null: return Variant::null();
        case EpiRecord::Single: return Variant(float(r.number[f]));
        case EpiRecord::Double: return Variant(r.number[f]);
        default: return m_others[size_t(r.other) + size_t(f)];
        }
    }
    // Whether any of a record's values is given (neither Empty nor Null).
    bool anyGiven(const EpiRecord &r) const
    {
        for (int f = 0; f < 5; ++f) {
            if (r.kind[f] == EpiRecord::Single || r.kind[f] == EpiRecord::Double)
                return true;
            if (r.kind[f] == EpiRecord::Other) {
                const Variant &v = m_others[size_t(r.other) + size_t(f)];
                if (!(v.isEmpty() || v.isNull()))
                    return true;
            }
        }
        return false;
    }
    const std::vector<EpiRecord> &of(const Variant &code, const Variant &sqla = Variant()) const
    {
        static const std::vector<EpiRecord> none;
        QByteArray k;
        appendFolded(k, textOf(code).toUtf8());
        appendFolded(k, textOf(sqla).toUtf8());
        const auto it = m_codeIds.find(bytesOf(k));
        return it == m_codeIds.end() || size_t(it->second) >= m_groups.size() ? none : m_groups[size_t(it->second)];
    }

private:
    static int idOf(BytesMap<int> &ids, const QByteArray &key)
    {
        const auto it = ids.find(bytesOf(key));
        if (it != ids.end())
            return it->second;
        const int id = int(ids.size());
        ids.emplace(std::string(bytesOf(key)), id);
        return id;
    }
    // The code's cell as first read; bytes is the column's text of the current row.
    const Variant &sequelaCode(const db::Query &q, QByteArrayView bytes)
    {
        return m_codes.find(bytes, [&] { return q.value(2); }).value;
    }
    size_t m_groupSize;
    BytesMap<int> m_codeIds;                      // folded cause and sequela codes -> number
    std::vector<std::vector<EpiRecord>> m_groups; // by codes
    std::vector<Variant> m_others;                // the values of rows not kept in place
    TextLookup<Variant> m_codes;                  // the sequela codes' cells
};

// Whether any record holds any epidemiological value: a cause without one has no YLD, which the user must know.
bool anyInput(const EpiRows &rows, const std::vector<EpiRecord> &records)
{
    for (const EpiRecord &r : records)
        if (rows.anyGiven(r))
            return true;
    return false;
}

QString missingWhat(const std::vector<EpiRecord> &records)
{
    return records.empty() ? QStringLiteral("there are no rows") : QStringLiteral("its rows hold no values");
}

// Labels of the records that name no study group, and the study groups without a record.
QString labelDifference(const std::vector<EpiRecord> &records, const VArray &labels)
{
    // Runs for every BPU and cause: the usual answer (no difference) is found without building any text.
    const int first = labels.lbound(1), count = labels.ubound(1) - first + 1;
    std::vector<char> seen(size_t(std::max(count, 0)), 0);
    bool anyExtra = false;
    int seenCount = 0;
    for (const EpiRecord &r : records) {
        const int k = r.label->group - first;
        if (r.label->group < 0) {
            anyExtra = true;
        } else if (k >= 0 && k < count && !seen[size_t(k)]) {
            seen[size_t(k)] = 1;
            ++seenCount;
        }
    }
    if (!anyExtra && seenCount == count)
        return QString();
    QStringList extra, missing;
    for (const EpiRecord &r : records)
        if (r.label->group < 0)
            extra << textOf(r.label->asg);
    for (int k = 0; k < count; ++k)
        if (!seen[size_t(k)])
            missing << textOf(labels.at({first + k}));
    QStringList parts;
    if (!missing.isEmpty())
        parts << QStringLiteral("missing ") + joinLabels(missing);
    if (!extra.isEmpty())
        parts << QStringLiteral("not in the study ") + joinLabels(extra);
    return parts.join(QStringLiteral("; "));
}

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
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT YEAR, COBCd, ASG, Dwt FROM DatDwt WHERE BDSId = ? AND YEAR IN (%1)")
                .arg(placeholders(countOf(ctx.VctrYrLst))),
            params);
        if (rs.eof())
            rs.moveFirst();                   // no weight at all: the engine's "no current record"
        QHash<QString, WeightsOfCode> stored; // by "year|CODE"
        auto keyOf = [](const Variant &year, const Variant &code) {
            return vb::CStr(Variant(year.toDouble())) + QLatin1Char('|') + labelKey(code);
        };
        for (; !rs.eof(); rs.moveNext())
            stored[keyOf(rs.value(0), rs.value(1))].insert(labelKey(rs.value(2)), {rs.value(1), rs.value(3)});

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
                    const QString column = columns[j - 1];
                    const auto cell = w.constFind(column.toUpper());
                    if (cell == w.constEnd() || cell->dwt.isNull() || cell->dwt.isEmpty()) {
                        missing << column;
                        continue;
                    }
                    table.at({row, j}) = checkedValue(
                        cell->dwt, 0, 1, QStringLiteral("the weight of %1, group %2").arg(textOf(code), column), where,
                        run.errors, source);
                }
                QStringList extra;
                for (auto it = w.cbegin(); it != w.cend(); ++it)
                    if (!columns.contains(it.key(), Qt::CaseInsensitive))
                        extra << it.key();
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
    const int nk = labels.ubound(1) - labels.lbound(1) + 1;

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
    // only its sequela table (a nested array) in the large array, which then needs no room for doubles.
    using Wd = VArray::Width;
    const Wd measures = anyPlain ? Wd::Eight : Wd::Zero;
    VArray adw = VArray::typedEmpty(
        {{0, years.ubound(1)}, {0, bpus.ubound(1)}, {0, 0}, {0, causes.ubound(1)}, {0, nk - 1}, {0, 7}},
        {Wd::Four, Wd::Zero, measures, measures, measures, measures, measures, measures});
    bool mismatch = false;
    bool placed = false;
    int counter = 1;

    // Measures 1 to 7 of one record of group k, through set(measure, value). The texts naming a value are made
    // only for a value that fails its check.
    auto fillMeasures = [&](const EpiRows &rows, const EpiRecord &r, int y, int b, int k, const Variant &weight,
                            const QString &where, const QString &what, const auto &set) {
        auto field = [&] { return what + QStringLiteral(", group ") + textOf(r.label->asg); };
        auto inRange = [&](const Variant &v, double low, double high, const char *name) {
            if (passesChecks(v, low, high))
                return v;
            return checkedValue(v, low, high, QLatin1StringView(name) + field(), where, run.errors, source);
        };
        auto checked = [&](const Variant &v, Quantity q, const char *name) {
            return inRange(v, boundOf(q).low, boundOf(q).high, name);
        };
        const Variant i = checked(rows.value(r, EpiRecord::I), Quantity::Incidence, "i of ");
        const Variant P = inRange(rows.value(r, EpiRecord::P), 0, 1, "P of ");
        Variant pop;
        if (R.isArray() && r.label->regrouped >= 0)
            pop = R.array().at({y, b, r.label->regrouped, 1});
        auto cases = [&](const Variant &rate, const char *name) {
            if (pop.isEmpty() || pop.isNull())
                return Variant();
            if (rate.isNull() || rate.isEmpty())
                return Variant::null();
            const double x = numericValue(pop), z = numericValue(rate);
            if (const double p = x * z; std::isfinite(p) && std::fabs(p) <= double(FLT_MAX))
                return Variant(p);
            return checkedProduct(x, z, QLatin1StringView(name) + QStringLiteral(" times the population of ") + field(),
                                  where, run.errors, source);
        };
        set(k, 1, r.label->asg);
        const Variant ago = checked(rows.value(r, EpiRecord::Ago), Quantity::Age, "ago of ");
        Variant durn = checked(rows.value(r, EpiRecord::Durn), Quantity::Duration, "DURN of ");
        // A disability lasts no longer than a life: onset plus duration within the last age.
        if (ago.isNumberType() && durn.isNumberType())
            if (const QString why = onsetDurationFault(ago.toDouble(), durn.toDouble()); !why.isEmpty()) {
                recordInputError(run.errors, inputerr::OutOfRange,
                                 QStringLiteral("The value %1 of DURN of %2 with ago %3 ")
                                         .arg(vb::CStr(durn), field(), vb::CStr(ago))
                                     + why + where,
                                 source);
                durn = Variant::null();
            }
        set(k, 2, ago);
        set(k, 3, durn);
        set(k, 4, weight);
        set(k, 5, cases(i, "i"));
        set(k, 6, checked(rows.value(r, EpiRecord::Agp), Quantity::Age, "agp of "));
        set(k, 7, cases(P, "P"));
    };
    auto weightOf = [&](const Variant &row, int k) {
        const int j = weightColumn[size_t(k)];
        if (j < 0 || !row.isArray())
            return Variant();
        return row.array().at({0, j});
    };

    LabelTable lookup(groups, regrouped);

    {
        BpuBatch batch(adw, 8);
        for (int y = 0; y <= years.ubound(1); ++y) {
            // One read per table, year and BPU, through the tables' key; the loops look their rows up.
            EpiRows causeRows(nk), sequelaRows(nk);
            for (int b = 0; b <= bpus.ubound(1); ++b) {
                const QString bpu = textOf(bpus.at({b}));
                if (anyPlain)
                    causeRows.read(db,
                                   QStringLiteral("SELECT BPUID, COBCd, ASG, i, P, ago, DURN, agp FROM DatADW WHERE "
                                                  "YEAR = ? AND BPUID = ?"),
                                   years.at({y}), bpus.at({b}), 2, lookup);
                if (anySequela)
                    sequelaRows.read(db,
                                     QStringLiteral("SELECT BPUID, COBCd, SqlaCd, ASG, i, P, ago, DURN, agp FROM "
                                                    "DatADWSqla WHERE YEAR = ? AND BPUID = ?"),
                                     years.at({y}), bpus.at({b}), 3, lookup);
                const QString causeWhere = inputWhere(bpu, years.at({y}), QStringLiteral("DatADW"));
                const QString sequelaWhere = inputWhere(bpu, years.at({y}), QStringLiteral("DatADWSqla"));
                for (int c = 0; c <= causes.ubound(1); ++c) {
                    progress.step(counter++);
                    const Variant &code = causes.at({c, 0});
                    const Variant &sequelae = causes.at({c, 1});
                    if (!sequelae.isArray()) {
                        const QString &where = causeWhere;
                        const std::vector<EpiRecord> &records = causeRows.of(code);
                        if (!anyInput(causeRows, records)) {
                            recordInputError(
                                run.errors, inputerr::MissingInput,
                                QStringLiteral("The epidemiological inputs of cause %1 are missing: ").arg(textOf(code))
                                    + missingWhat(records) + where,
                                source);
                            if (records.empty())
                                continue;
                        }
                        const QString difference = labelDifference(records, labels);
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
                        const VArray &table = W.array().at({y}).array();
                        VArray row = VArray::make2D(1, table.ubound(2) + 1);
                        for (int j = 0; j <= table.ubound(2); ++j)
                            row.at({0, j}) = table.at({c, j});
                        const QString what = QStringLiteral("cause ") + textOf(code);
                        const Variant weights(row);
                        for (const EpiRecord &r : records) {
                            const int k = r.label->group - labels.lbound(1);
                            fillMeasures(causeRows, r, y, b, k, weightOf(weights, k), where, what,
                                         [&](int kk, int m, const Variant &v) { batch.at(y, b, c, kk, m) = v; });
                        }
                        placed = true;
                        continue;
                    }

                    const QString &where = sequelaWhere;
                    const VArray &seq = sequelae.array();
                    const int ns = seq.ubound(1) - seq.lbound(1) + 1;
                    VArray nested = VArray::typedEmpty({{0, ns - 1}, {0, nk - 1}, {0, 7}},
                                                       {Wd::Zero, Wd::Zero, Wd::Eight, Wd::Eight, Wd::Eight, Wd::Eight,
                                                        Wd::Eight, Wd::Eight});
                    bool sequelaInput = false;
                    {
                        VArray::TypedWriter cells(nested);
                        auto set = [&](int s, int k, int m, Variant v) {
                            cells.set(size_t(s) + size_t(ns) * (size_t(k) + size_t(nk) * size_t(m)), std::move(v));
                        };
                        for (int s = 0; s < ns; ++s) {
                            const Variant &sqla = seq.at({seq.lbound(1) + s});
                            const std::vector<EpiRecord> &records = sequelaRows.of(code, sqla);
                            sequelaInput |= anyInput(sequelaRows, records);
                            QString difference;
                            if (!records.empty())
                                difference = labelDifference(records, labels);
                            if (records.empty() || !difference.isEmpty()) {
                                set(s, 0, 0, sqla);
                                for (int k = 0; k < nk; ++k)
                                    set(s, k, 1, labels.at({labels.lbound(1) + k}));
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
                            Variant row;
                            if (nestedWeights.isArray()) {
                                const VArray &nw = nestedWeights.array();
                                VArray r1 = VArray::make2D(1, nw.ubound(2) + 1);
                                for (int j = 0; j <= nw.ubound(2); ++j)
                                    r1.at({0, j}) = nw.at({s, j});
                                row = Variant(r1);
                            }
                            set(s, 0, 0, *records.front().sqlaCd);
                            const QString what = QStringLiteral("sequela ") + textOf(sqla);
                            for (const EpiRecord &r : records) {
                                const int k = r.label->group - labels.lbound(1);
                                fillMeasures(sequelaRows, r, y, b, k, weightOf(row, k), where, what,
                                             [&](int kk, int m, const Variant &v) { set(s, kk, m, v); });
                            }
                            placed = true;
                        }
                    }
                    nested.trimSideList();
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
