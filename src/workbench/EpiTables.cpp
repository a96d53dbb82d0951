// Held epidemiological tables, their cells in rate-box units, and loading and storing them by key and label.
#include "workbench/EpiTables.h"
#include "compinputs/AgeSexGroups.h"
#include "compinputs/InputRun.h"
#include "platform/db/Identifier.h"
#include "platform/db/Recordset.h"
#include "platform/value/Runtime.h"
#include "setup/EntryRule.h"
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// The grids' columns: the age-sex group, then one a measure in EpiMeasure's order. A new column is one row.
struct EpiColumnDef {
    const char *heading;
    const char *sequelaHeading;
    int width; // twips
    // Each rule is given both factors and uses the one that concerns its column, if either; a
    // captureless lambda converts to this pointer.
    grid::ColumnRule (*rule)(double incidencePer, double prevalencePer);
};
// Entry 0 is the label column, so measure m sits at m + 1; epiTableFromCells relies on that offset
// for its headings and fault columns.
const EpiColumnDef kColumns[EpiMeasureCount + 1] = {
    {"ASG", "ASG", 900, [](double, double) { return grid::readOnlyCells(); }},
    {"Incidence", "Incidence", 1500, [](double i, double) { return entryRulePer(Quantity::Incidence, i); }},
    {"Prevalence", "Prevalence", 1500,
     [](double, double p) {
         // The limits of a share are scaled into the units of the rate box: a limit of 1 with a
         // factor of 1000 lets the cell take up to 1000.
         const grid::ColumnRule share = entryRule(Entry::Share);
         return grid::numberIn(share.min * p, share.max * p);
     }},
    {"Age at Onset", "Age of Onset", 1500, [](double, double) { return entryRule(Quantity::Age); }},
    {"Duration", "Duration", 1500, [](double, double) { return entryRule(Quantity::Duration); }},
    {"Av.Age of Prev Cases", "Av. Age of Prev. Cases", 1500, [](double, double) { return entryRule(Quantity::Age); }},
};

// A stored value as a cell shows it: single-precision fields with their own 7 digits.
QString valueText(double v, bool single)
{
    // Narrowing to float first keeps out digits the field does not hold: 0.1 read from a single
    // and widened would otherwise show as 0.100000001490116.
    if (single)
        return vb::CStr(vb::Variant(float(v)));
    return epiNumberText(v);
}

bool isSingle(int measure)
{
    // Relies on the enum's order: ago, DURN and agp follow the two double-precision rates.
    return measure >= EpiAgo;
}

QString keyWhere(const EpiKey &key)
{
    // Only the column side is normalised here, so the key must come from epiKey or be normalised
    // alike. The placeholders stand in the order in which keyParams lists its values.
    QString w = QStringLiteral("UPPER(TRIM(BPUID)) = ? AND YEAR = ? AND UPPER(TRIM(COBCd)) = ?");
    if (key.isSequela())
        w += QStringLiteral(" AND UPPER(TRIM(SqlaCd)) = ?");
    return w;
}

db::Params keyParams(const EpiKey &key)
{
    db::Params p = {vb::Variant(key.bpu), vb::Variant(key.year), vb::Variant(key.cause)};
    if (key.isSequela())
        p.push_back(vb::Variant(key.sequela));
    return p;
}

} // namespace

int labelIndex(const QStringList &labels, const QString &label)
{
    // Only the searched label is trimmed; the list's entries must already be, as epiLabels leaves
    // them. Of equal labels the first one is found.
    const QString t = label.trimmed();
    for (int k = 0; k < labels.size(); ++k)
        if (labels[k].compare(t, Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

QStringList epiHeadings()
{
    QStringList h;
    for (const EpiColumn &c : epiColumns())
        h << c.heading;
    return h;
}

std::vector<EpiColumn> epiColumns(double incidencePer, double prevalencePer)
{
    std::vector<EpiColumn> out;
    for (const EpiColumnDef &d : kColumns)
        out.push_back({QString::fromLatin1(d.heading), QString::fromLatin1(d.sequelaHeading), d.width,
                       d.rule(incidencePer, prevalencePer)});
    return out;
}

std::map<int, grid::ColumnRule> epiColumnRules(double incidencePer, double prevalencePer)
{
    std::map<int, grid::ColumnRule> rules;
    const std::vector<EpiColumn> columns = epiColumns(incidencePer, prevalencePer);
    // Starts at 1 to leave out the label column, which takes no value.
    for (size_t c = 1; c < columns.size(); ++c)
        rules[int(c)] = columns[c].rule;
    return rules;
}

EpiKey epiKey(const QString &bpu, int year, const QString &cause, const QString &sequela)
{
    return EpiKey{bpu.trimmed().toUpper(), int16_t(year), cause.trimmed().toUpper(), sequela.trimmed().toUpper()};
}

void EpiHeld::store(const EpiTable &table)
{
    m_tables[table.key] = table;
}

const EpiTable *EpiHeld::find(const EpiKey &key) const
{
    const auto it = m_tables.find(key);
    return it == m_tables.end() ? nullptr : &it->second;
}

void EpiHeld::remove(const EpiKey &key)
{
    m_tables.erase(key);
}

std::vector<EpiTable> EpiHeld::tablesOf(const QString &bpu, int year) const
{
    // Runs the arguments through epiKey so that " a1" finds the tables held under "A1"; the empty
    // cause plays no part in the comparison.
    const EpiKey k = epiKey(bpu, year, QString());
    std::vector<EpiTable> out;
    for (const auto &[key, t] : m_tables)
        if (key.bpu == k.bpu && key.year == k.year)
            out.push_back(t);
    return out;
}

std::vector<EpiTable> EpiHeld::all() const
{
    std::vector<EpiTable> out;
    for (const auto &[key, t] : m_tables)
        out.push_back(t);
    return out;
}

void EpiHeld::removeAllOf(const QString &bpu, int year)
{
    // tablesOf hands back copies, so erasing from the map disturbs neither this loop nor the key
    // being erased.
    for (const EpiTable &t : tablesOf(bpu, year))
        m_tables.erase(t.key);
}

QStringList epiLabels(const StudyContext &ctx)
{
    QStringList labels;
    if (ctx.ArrAsgYld.isArray()) {
        const vb::VArray &a = ctx.ArrAsgYld.array();
        for (int i = a.lbound(1); i <= a.ubound(1); ++i) {
            const vb::Variant &v = a(i);
            if (!v.isNull() && !v.isEmpty() && !v.toString().trimmed().isEmpty())
                labels << v.toString().trimmed();
        }
    }
    // Text order is not age order: F15-29 comes before F5-14. The row indexes of cells, tables and
    // kept flags all refer to this order, so a list in another order would assign values to the
    // wrong groups.
    labels.sort(Qt::CaseSensitive);
    return labels;
}

QString epiNumberText(double value)
{
    // Infinity and NaN have no plain decimal form, so they are written as 0.
    return std::isfinite(value) ? sheetText(value) : QStringLiteral("0");
}

std::optional<double> rateFactor(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 1.0;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    // Text such as 1.5 or 1e5 fails the integer parse. The lower limit of 1 also keeps zero from
    // becoming a divisor when typed rates are turned back into stored units.
    if (!ok || n < 1 || n > 1000000000LL)
        return std::nullopt;
    return double(n);
}

EpiCells epiCells(const EpiTable &table, int labelCount, double incRate, double prvRate)
{
    // Every row starts with five empty texts, so an absent value, or a table with fewer rows than
    // labels, leaves blank cells rather than missing ones.
    EpiCells cells(size_t(labelCount), QStringList(EpiMeasureCount, QString()));
    for (int k = 0; k < labelCount && k < int(table.rows.size()); ++k)
        for (int m = 0; m < EpiMeasureCount; ++m) {
            const std::optional<double> &v = table.rows[size_t(k)][size_t(m)];
            if (!v)
                continue;
            // A stored incidence of 0.0025 shows as 2.5 with a factor of 1000; the ages and the
            // duration are not scaled.
            const double shown = m == EpiI ? *v * incRate : m == EpiP ? *v * prvRate : *v;
            cells[size_t(k)][m] = valueText(shown, isSingle(m));
        }
    return cells;
}

void rescaleCells(EpiCells &cells, int measure, double oldRate, double newRate)
{
    // With an unchanged factor the texts must stay as they are, because epiTableFromCells
    // recognises an untouched cell by its text. An old factor of zero could not be divided by.
    if (oldRate == newRate || oldRate == 0)
        return;
    for (QStringList &row : cells) {
        const QString t = row.value(measure);
        if (t.trimmed().isEmpty())
            continue;
        // With the factor going from 1000 to 100000, 2.5 becomes 250. Text that is no number stays
        // as typed and is reported when the sheet is parsed.
        if (const auto v = sheetNumber(t))
            row[measure] = epiNumberText(*v / oldRate * newRate);
    }
}

QString epiValueFault(int measure, double value)
{
    // NaN has to be caught here: it compares false with everything, so the prevalence test below
    // would let it through.
    if (!std::isfinite(value) || value < 0)
        return QStringLiteral("must be a number from 0");
    if (measure == EpiP)
        return value > 1 ? QStringLiteral("must not exceed 1 per person") : QString();
    // Incidence, the ages and the duration: the bounds table's ranges, as the run asks them.
    const Quantity q = measure == EpiI ? Quantity::Incidence : measure == EpiDurn ? Quantity::Duration : Quantity::Age;
    if (boundFault(q, value).isEmpty())
        return QString();
    if (measure == EpiI)
        return QStringLiteral("must not exceed %1 new cases per person and year").arg(boundNumber(boundOf(q).high));
    return QStringLiteral("must be from 0 to %1 years").arg(boundNumber(boundOf(q).high));
}

QString epiOnsetFault(const QString &label, double age)
{
    // A letter F, M or P, a first age, then a last age or w: M15-29 and F80-w fit. A label of
    // another shape gets no onset check.
    static const QRegularExpression shape(QStringLiteral("^\\s*[FMPfmp]\\d+-(\\d+|[wW])\\s*$"));
    if (!shape.match(label).hasMatch())
        return QString();
    const vb::Variant l(label.trimmed());
    const double lower = FnGetLwrAge(l);
    const vb::Variant upper = FnGetUprAge(l);
    // The upper age arrives as text for an open group and as a number for a closed one; an empty
    // result means there is nothing to check against.
    const bool open = upper.isString();
    // The upper age is exclusive: with 15 and 30, an onset of 29.9 passes and 30 does not.
    if (upper.isEmpty() || (age >= lower && (open || age < upper.toDouble())))
        return QString();
    const QString from = vb::CStr(vb::Variant(lower));
    if (open)
        return QStringLiteral("is not an age of the group: onset in %1 is at %2 years or later")
            .arg(label.trimmed(), from);
    return QStringLiteral("is not an age of the group: onset in %1 is from %2 to below %3 years")
        .arg(label.trimmed(), from, vb::CStr(upper));
}

EpiParsed epiTableFromCells(const EpiKey &key, const QStringList &labels, const EpiCells &cells, double incRate,
                            double prvRate, const EpiShown *shown)
{
    EpiParsed out;
    EpiTable t;
    t.key = key;
    // Each label gets a row of absent values and, below, a row of false flags. A cell that the
    // loop leaves alone is therefore one to be written as Null.
    t.rows.resize(size_t(labels.size()));
    t.kept.resize(size_t(labels.size()));
    const QStringList headings = epiHeadings();
    for (int k = 0; k < labels.size(); ++k)
        for (int m = 0; m < EpiMeasureCount; ++m) {
            const QString text = k < int(cells.size()) ? cells[size_t(k)].value(m) : QString();
            // The comparison is on the exact text and comes before any parsing, so retyping the
            // digits shown also counts as no edit.
            if (shown && k < int(shown->cells.size()) && text == shown->cells[size_t(k)].value(m)) {
                if (k < int(shown->table.rows.size()))
                    t.rows[size_t(k)][size_t(m)] = shown->table.rows[size_t(k)][size_t(m)];
                // The flag is copied, not set to true: a cell edited earlier in a held table
                // matches what is shown but still differs from the database, and must be written.
                t.kept[size_t(k)][size_t(m)] = shown->table.isKept(k, m);
                continue;
            }
            // A cell that was emptied ends here with no value and a false flag, so the store
            // replaces the old figure with Null.
            if (text.trimmed().isEmpty())
                continue;
            const std::optional<double> v = sheetNumber(text);
            // Turns box units back into stored units before the checks: 2.5 with a factor of 1000
            // is tested and kept as 0.0025. The 0 for unreadable text goes no further, since that
            // case returns a fault.
            const double stored = !v ? 0 : m == EpiI ? *v / incRate : m == EpiP ? *v / prvRate : *v;
            QString why = !v ? QStringLiteral("is not a number") : epiValueFault(m, stored);
            if (why.isEmpty() && m == EpiAgo && !key.isSequela())
                why = epiOnsetFault(labels[k], stored);
            if (!why.isEmpty()) {
                // The first fault in row order ends the parse without a table, so a partly read
                // sheet can be neither held nor stored. The column is m + 1 because the labels
                // occupy column 0.
                out.fault = CellFault{
                    k, m + 1,
                    headings[m + 1] + QStringLiteral(" for ") + labels[k] + QStringLiteral(": \"") + text
                        + QStringLiteral("\" ") + why,
                    QString::fromLatin1(key.isSequela() ? sheetgrid::epiBySequela : sheetgrid::epiByCause)};
                return out;
            }
            t.rows[size_t(k)][size_t(m)] = stored;
        }
    out.table = std::move(t);
    return out;
}

QString epiTableFor(const EpiKey &key, const QString &epiTable)
{
    if (key.isSequela())
        return QStringLiteral("DatADWSqla");
    // The caller's table name counts for causes alone, and a blank one falls back to DatADW.
    return epiTable.trimmed().isEmpty() ? QStringLiteral("DatADW") : epiTable.trimmed();
}

EpiLoaded loadEpiTable(db::Database &db, const QString &epiTable, const EpiKey &key, const QStringList &labels)
{
    EpiLoaded out;
    out.table.key = key;
    out.table.rows.resize(size_t(labels.size()));
    // As read, every cell holds what the table stores.
    EpiKept all;
    // The flags are also true for labels that have no stored row; storeEpiTables finds such rows
    // missing and inserts them.
    all.fill(true);
    out.table.kept.assign(size_t(labels.size()), all);
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT ASG, i, P, ago, DURN, agp FROM %1 WHERE %2 ORDER BY ASG")
                                            .arg(db::quoteTableName(epiTableFor(key, epiTable)), keyWhere(key)),
                                        keyParams(key));
    // Rows wait here until the whole result is read, since a foreign label met late must still
    // keep the earlier rows off the sheet. If two rows carry the same label, the later one read
    // wins.
    std::vector<std::pair<int, EpiValues>> placed;
    for (; !rs.eof(); rs.moveNext()) {
        out.found = true;
        const QString asg = rs.value(0).isNull() ? QString() : rs.value(0).toString();
        const int k = labelIndex(labels, asg);
        if (k < 0) {
            out.foreign << asg.trimmed();
            continue;
        }
        EpiValues v;
        for (int m = 0; m < EpiMeasureCount; ++m) {
            const vb::Variant cell = rs.value(m + 1);
            // Null leaves the value absent, which keeps an empty cell distinct from a stored 0.
            if (!cell.isNull() && !cell.isEmpty())
                v[size_t(m)] = isSingle(m) ? double(cell.toSingle()) : cell.toDouble();
        }
        placed.emplace_back(k, v);
    }
    if (out.foreign.isEmpty())
        for (const auto &[k, v] : placed)
            out.table.rows[size_t(k)] = v;
    return out;
}

int deleteEpiRows(db::Database &db, const QString &epiTable, const EpiKey &key)
{
    db.execute(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(db::quoteTableName(epiTableFor(key, epiTable)), keyWhere(key)),
        keyParams(key));
    return db.recordsAffected();
}

int storeEpiTables(db::Database &db, const QString &epiTable, const std::vector<EpiTable> &tables,
                   const QStringList &labels)
{
    const QDateTime now = QDateTime::currentDateTime();
    const vb::Variant today = vb::Variant::date(QDateTime(now.date(), QTime(0, 0)));
    // One clock reading serves the whole call, so its rows agree. Causes are stamped with the date
    // at midnight, sequelae with the time cut to whole seconds.
    const vb::Variant stamp = vb::Variant::date(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(),
                                                                            now.time().second())));
    int written = 0;
    // One transaction spans all the tables: a failure in the last one also undoes the rows written
    // for the first.
    db.begin();
    try {
        for (const EpiTable &t : tables) {
            const QString table = db::quoteTableName(epiTableFor(t.key, epiTable));
            for (int k = 0; k < labels.size() && k < int(t.rows.size()); ++k) {
                db::Params values;
                for (int m = 0; m < EpiMeasureCount; ++m) {
                    const std::optional<double> &v = t.rows[size_t(k)][size_t(m)];
                    // All five values are prepared, kept ones included, because an insert needs
                    // the complete row. The update below picks out the ones that are not kept.
                    values.push_back(!v ? vb::Variant::null() : isSingle(m) ? vb::Variant(float(*v)) : vb::Variant(*v));
                }
                // The stamp must come last: the update takes it with values.back(), and the insert
                // expects it after the five measures.
                values.push_back(t.key.isSequela() ? stamp : today);
                // Key values first, then the label, in the order of the placeholders in match.
                db::Params where = keyParams(t.key);
                where.push_back(vb::Variant(labels[k]));
                const QString match = keyWhere(t.key) + QStringLiteral(" AND UPPER(TRIM(ASG)) = UPPER(?)");
                // Only the cells that do not hold what is stored are written: a stored figure no one typed stays
                // exactly as it is (the grid shows single-precision fields to 7 digits only).
                static const char *const fields[EpiMeasureCount] = {"i", "P", "ago", "DURN", "agp"};
                QStringList set;
                db::Params upd;
                for (int m = 0; m < EpiMeasureCount; ++m)
                    if (!t.isKept(k, m)) {
                        set << QString::fromLatin1(fields[m]) + QStringLiteral(" = ?");
                        upd.push_back(values[size_t(m)]);
                    }
                // With every cell kept there is nothing to update. An existing row is skipped,
                // with its UpdDt unchanged and without being counted; a missing one goes on to the
                // insert.
                if (set.isEmpty()) {
                    db::Recordset found = db.openRecordset(
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, match), where);
                    if (found.value(0).toDouble() > 0)
                        continue;
                } else {
                    // Parameters are bound by position, so the order is the new values, the stamp,
                    // then the key and label of the WHERE clause.
                    set << QStringLiteral("UpdDt = ?");
                    upd.push_back(values.back());
                    upd.insert(upd.end(), where.begin(), where.end());
                    db.execute(
                        QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, set.join(QStringLiteral(", ")), match),
                        upd);
                }
                // An empty set here means the count above found no row. It is tested first because
                // no UPDATE has run in that case, so recordsAffected would not speak of this row.
                // After an UPDATE, zero records mean that the row is missing.
                if (set.isEmpty() || db.recordsAffected() == 0) {
                    db::Params ins = {vb::Variant(t.key.bpu), vb::Variant(t.key.year), vb::Variant(t.key.cause)};
                    if (t.key.isSequela())
                        ins.push_back(vb::Variant(t.key.sequela));
                    ins.push_back(vb::Variant(labels[k]));
                    ins.insert(ins.end(), values.begin(), values.end());
                    // The two insertions go together: a sequela adds both its column and its
                    // placeholder, making 11 of each instead of 10, in the order in which ins was
                    // filled.
                    db.execute(QStringLiteral("INSERT INTO %1 (BPUID, YEAR, COBCd, %2ASG, i, P, ago, DURN, agp, UpdDt) "
                                              "VALUES (?, ?, ?, %3?, ?, ?, ?, ?, ?, ?)")
                                   .arg(table, t.key.isSequela() ? QStringLiteral("SqlaCd, ") : QString(),
                                        t.key.isSequela() ? QStringLiteral("?, ") : QString()),
                               ins);
                }
                ++written;
            }
        }
        db.commit();
    } catch (...) {
        db.rollback();
        // Passed on after the rollback so that the caller learns of it; EpiSession::confirm turns
        // a VbError into a fault and keeps its tables held.
        throw;
    }
    return written;
}

std::vector<EpiCause> epiCauses(db::Database &db, const StudyContext &ctx)
{
    std::vector<EpiCause> out;
    if (!ctx.MtxCobCd.isArray())
        return out;
    const vb::VArray &m = ctx.MtxCobCd.array();
    for (int i = m.lbound(1); i <= m.ubound(1); ++i) {
        EpiCause c;
        // The code stands in the matrix's first column, addressed through the lower bound rather
        // than an assumed 0 or 1.
        c.code = m(i, m.lbound(2)).toString().trimmed();
        db::Recordset name = db.openRecordset(
            QStringLiteral("SELECT Disease FROM _DctBDM WHERE UPPER(TRIM(CobCd)) = UPPER(?)"), {vb::Variant(c.code)});
        // A cause without a name in the dictionary stays in the list with an empty name.
        if (!name.eof() && !name.value(0).isNull())
            c.name = name.value(0).toString();
        // DISTINCT keeps a sequela that is mapped to the cause more than once from being listed
        // repeatedly.
        db::Recordset sq = db.openRecordset(
            QStringLiteral("SELECT DISTINCT s.SqlaCd, s.Sequela FROM _DctBDMSqla s JOIN _MapBDMSqla m "
                           "ON UPPER(TRIM(m.SqlaCd)) = UPPER(TRIM(s.SqlaCd)) "
                           "WHERE UPPER(TRIM(m.cobcd)) = UPPER(?) ORDER BY s.SqlaCd"),
            {vb::Variant(c.code)});
        for (; !sq.eof(); sq.moveNext())
            c.sequelae.push_back(EpiSequela{sq.value(0).toString().trimmed(),
                                            sq.value(1).isNull() ? QString() : sq.value(1).toString()});
        out.push_back(std::move(c));
    }
    return out;
}

bool SheetCursor::move(Move m)
{
    // With an empty list every move is refused; otherwise Last would set the index to -1.
    if (m_count <= 0)
        return false;
    switch (m) {
    case First: m_index = 0; return true;
    case Last: m_index = m_count - 1; return true;
    case Previous:
        if (m_index == 0)
            return false;
        --m_index;
        return true;
    case Next:
        // In a list of 3, Next at index 2 is refused and the position stays.
        if (m_index + 1 >= m_count)
            return false;
        ++m_index;
        return true;
    }
    return false;
}

} // namespace vorn
