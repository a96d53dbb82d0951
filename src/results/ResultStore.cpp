// The result writers: rows of the result arrays added to RsltYLD, RsltYLL and RsltDALY, combination by combination.
#include "results/ResultStore.h"
#include "platform/db/Identifier.h"
#include "platform/db/Transaction.h"
#include "results/ResultStoreRows.h"
#include "results/ComputeProgress.h"
#include "platform/value/Runtime.h"
#include "platform/value/CellIndex.h"
#include <QMap>
#include <array>
#include <limits>

namespace vorn {

using vb::Variant;
using vb::VArray;
using vb::VbError;

namespace {

// Flat positions of a six-dimensional result array from 0 (first index fastest), its shape checked once.

const Variant &checkedAt(const VArray &list, int i)
{
    return list.at({i});
}

Variant storedLabel(Variant &&label, const VArray &fallback, int a)
{
    return label.isEmpty() || label.isNull() ? checkedAt(fallback, a) : std::move(label);
}

using store::FlatCell;
using store::FlatInsert;

// A value cell as it is stored: Empty as 0, Null as Null, a number as it is; read without making a cell where it
// holds a Single or a Double.
FlatCell valueCell(FlatInsert &insert, int column, const VArray &arr, size_t flat)
{
    double d;
    if (arr.numberAt(flat, d) != VArray::NumberKind::Other)
        return insert.number(column, d);
    const Variant v = arr.cellAt(flat);
    return v.isEmpty() ? insert.zero(column) : insert.cell(column, v);
}

// A row's label: the text the array holds, read in place, else as storedLabel gives it.
FlatCell labelCell(FlatInsert &insert, int column, const VArray &arr, size_t flat, const VArray &fallback, int a)
{
    if (const Variant *text = arr.cellRef(flat); text && text->isString())
        return insert.cell(column, *text);
    return insert.cell(column, storedLabel(arr.cellAt(flat), fallback, a));
}

// Sets a row's cells from first on and says whether all of them certainly pass their checks.
inline bool setCells(db::FlatValue *row, std::initializer_list<FlatCell> cells, int first = 0)
{
    bool certain = true;
    for (const FlatCell &c : cells) {
        row[first++] = c.value;
        certain &= c.certain;
    }
    return certain;
}

// The writers' progress: bar maximum, and the label with the seconds since the step began.
class WriterProgress
{
public:
    WriterProgress(ui::Progress *p, const QString &text) : m_p(p), m_text(text) {}
    void begin(int max)
    {
        if (!m_p)
            return;
        m_p->setMaximum(max);
        label(m_text);
    }
    void step(int value, const QString &refreshText)
    {
        if (!m_p)
            return;
        m_p->setValue(value);
        label(refreshText);
    }

private:
    void label(const QString &text)
    {
        // The seconds show to the hundredth: a step within the same hundredth would set the same text again
        // (a step is one cause, hundreds of thousands of them in a national study).
        const double seconds = m_p->elapsed();
        const double shown = vb::Round(seconds, 2);
        if (shown == m_shown && text == m_shownText)
            return;
        m_p->setText(text + QStringLiteral("   ") + secondsText(seconds) + QStringLiteral("Secs"));
        m_shown = shown;
        m_shownText = text;
    }
    ui::Progress *m_p;
    QString m_text;
    double m_shown = std::numeric_limits<double>::quiet_NaN(); // none set yet
    QString m_shownText;
};

// Rows per INSERT statement. Any failure gives up the whole store, so a refused row rolls back the transaction
// itself.
constexpr int kBatchRows = 500;

// Whether the table already holds a row of the combination.
bool combinationStored(db::Database &db, const QString &table, const Variant &year, const Variant &dapId,
                       const Variant &bpu)
{
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT YEAR FROM %1 WHERE YEAR = ? AND DAPID = ? AND BPUID = ? LIMIT 1")
            .arg(db::quoteTableName(table)),
        {year, dapId, bpu});
    return !rs.eof();
}

// The three study lists every writer walks, and the DAP ids as stored.
struct Walk {
    const VArray &years;
    const VArray &bpus;
    const VArray &MtxDAP;
    std::vector<Variant> dapIds;   // Integer, as the DAPID field holds them
    std::vector<QString> dapTexts; // as MtxDAP holds them, for the report

    Walk(const LabelSources &study, const VArray &dap, int dapCount)
        : years(study.VctrYrLst), bpus(study.VctrBPULst), MtxDAP(dap)
    {
        for (int k = 0; k < dapCount; ++k) {
            const Variant &id = MtxDAP.at({k, 0});
            dapIds.emplace_back(vb::CInt(id));
            dapTexts.push_back(id.isEmpty() || id.isNull() ? QString() : vb::CStr(id));
        }
    }
};

// The common loop of the three writers: for every (year, BPU, DAP set) not yet stored, writeCause(y, b, k, c)
// for every cause, with the progress step before each cause.
template <typename WriteCause>
void writeCombinations(db::Database &db, const QString &table, const vb::CellIndex &f, const Walk &w,
                       WriterProgress &progress, const QString &refreshText, TableStoreResult &result,
                       WriteCause writeCause)
{
    const int nYears = f.count(1), nBpus = f.count(2), nDaps = f.count(3), nCauses = f.count(4);
    progress.begin(nDaps * nBpus * nCauses);
    int counter = 0;
    for (int y = 0; y < nYears; ++y)
        for (int b = 0; b < nBpus; ++b)
            for (int k = 0; k < nDaps; ++k) {
                const Variant &year = w.years.at({y});
                const Variant &bpu = w.bpus.at({b});
                if (combinationStored(db, table, year, w.dapIds[size_t(k)], bpu)) {
                    result.kept.push_back({table, year, bpu.isNull() ? QString() : vb::CStr(bpu),
                                           w.dapTexts[size_t(k)]});
                    continue;
                }
                for (int c = 0; c < nCauses; ++c) {
                    progress.step(counter++, refreshText);
                    writeCause(y, b, k, c, year, bpu);
                }
                ++result.combinationsWritten;
            }
}

} // namespace

void LoadTables(db::Database &db, const QString &table, const VArray &arr, const VArray &MtxDAP, const QString &kind,
                const LabelSources &study, ui::Progress *progress, TableStoreResult &result)
{
    result.table = table;
    const vb::CellIndex f = vb::CellIndex::sixFromZero(arr);
    const db::TableDef def = db.tableDef(table);
    const int nFields = int(def.fields.size());
    const int nMeasures = nFields - 6; // fields 5 .. nFields-2 take measures 1 .. nFields-6
    if (nMeasures < 1 || f.count(6) < nMeasures + 1)
        throw VbError(vb::err::SubscriptOutOfRange, vb::errorText(vb::err::SubscriptOutOfRange));
    QStringList columns = {QStringLiteral("YEAR"), QStringLiteral("BPUID"), QStringLiteral("DAPID"),
                           QStringLiteral("COBCd"), QStringLiteral("SqlaCd")};
    for (int p = 5; p <= nFields - 2; ++p)
        columns << def.fields[size_t(p)].name;
    const QString text = QStringLiteral("Loading ") + kind + QStringLiteral(" results into Table...");
    WriterProgress bar(progress, text);
    const Walk w(study, MtxDAP, f.count(3));
    const VArray &cob = study.MtxCobCd;
    const VArray &asg = study.ArrAsgYld;
    const Variant placeholder(QStringLiteral("xxxxxxx"));
    FlatInsert insert(db, table, columns, kBatchRows);
    const FlatCell xxx = insert.cell(4, placeholder);
    const int nAsg = f.count(5);

    writeCombinations(
        db, table, f, w, bar, text, result, [&](int y, int b, int k, int c, const Variant &year, const Variant &bpu) {
            const FlatCell keys[4] = {insert.cell(0, year), insert.cell(1, bpu), insert.cell(2, w.dapIds[size_t(k)]),
                                      insert.cell(3, cob.at({c, 0}))};
            const bool keysCertain = keys[0].certain && keys[1].certain && keys[2].certain && keys[3].certain;
            auto startRow = [&](const FlatCell &sqla) {
                db::FlatValue *row = insert.row();
                for (int i = 0; i < 4; ++i)
                    row[i] = keys[i].value;
                row[4] = sqla.value;
                return row;
            };
            const Variant &list = cob.at({c, 1});
            if (list.isArray()) {
                // One row per sequela row and age-sex index of the cause's sequela array; no cause-level rows.
                const VArray &codes = list.array();
                const Variant *held = arr.cellRef(f.place(y, b, k, c, 0, 0));
                const Variant sequelae = held ? Variant() : arr.cellAt(f.place(y, b, k, c, 0, 0));
                const VArray &S = (held ? *held : sequelae).array();
                // Read in place where the table's bounds are the ones its rows are read by.
                const bool inPlace = S.rank() == 3 && S.lbound(1) == 0 && S.lbound(2) == 0 && S.lbound(3) == 0
                                     && S.ubound(3) >= nMeasures;
                const size_t ns = size_t(S.ubound(1) + 1), na = size_t(S.ubound(2) + 1);
                for (int s = 0; s <= S.ubound(1); ++s) {
                    const FlatCell sqla = insert.cell(4, codes.at({s + codes.lbound(1)}));
                    for (int a = 0; a <= S.ubound(2); ++a) {
                        db::FlatValue *row = startRow(sqla);
                        bool certain = keysCertain && sqla.certain;
                        if (inPlace) {
                            const size_t at = size_t(s) + ns * size_t(a);
                            certain &= setCells(row, {labelCell(insert, 5, S, at + ns * na, asg, a)}, 5);
                            for (int m = 2; m <= nMeasures; ++m)
                                certain &= setCells(row, {valueCell(insert, 4 + m, S, at + ns * na * size_t(m))},
                                                    4 + m);
                        } else {
                            certain &= setCells(row, {insert.cell(5, storedLabel(S.value({s, a, 1}), asg, a))}, 5);
                            for (int m = 2; m <= nMeasures; ++m) {
                                const Variant v = S.value({s, a, m});
                                certain &= setCells(row, {v.isEmpty() ? insert.zero(4 + m) : insert.cell(4 + m, v)},
                                                    4 + m);
                            }
                        }
                        insert.rowDone(certain);
                    }
                }
            } else {
                for (int a = 0; a < nAsg; ++a) {
                    db::FlatValue *row = startRow(xxx);
                    bool certain = keysCertain && xxx.certain;
                    certain &= setCells(row, {labelCell(insert, 5, arr, f.place(y, b, k, c, a, 1), asg, a)}, 5);
                    for (int m = 2; m <= nMeasures; ++m)
                        certain &= setCells(row, {valueCell(insert, 4 + m, arr, f.place(y, b, k, c, a, m))}, 4 + m);
                    insert.rowDone(certain);
                }
            }
        });
    insert.flush();
    result.rowsWritten += insert.written();
}

namespace {

// The cells of a batch of BPUs read from the array in storage order (the BPUs of one place lie side by side), to
// be written row by row in key order.
constexpr int kBpuBatch = 16;

// YLL and DALY: cause-level rows, the label and the table's values from measure 2 on.
void writeCauseRows(db::Database &db, const ResultTableDef &def, const VArray &arr, const VArray &MtxDAP,
                    const QString &refreshText, const VArray &asg, const LabelSources &study, ui::Progress *progress,
                    TableStoreResult &result)
{
    const QString table = QString::fromLatin1(def.table);
    result.table = table;
    const vb::CellIndex f = vb::CellIndex::sixFromZero(arr);
    const int nValues = def.values;
    if (f.count(6) < 2 + nValues)
        throw VbError(vb::err::SubscriptOutOfRange, vb::errorText(vb::err::SubscriptOutOfRange));
    const QString text = QStringLiteral("Loading ") + QLatin1String(def.kind)
                         + QStringLiteral(" results into Table...");
    WriterProgress bar(progress, text);
    const Walk w(study, MtxDAP, f.count(3));
    const VArray &cob = study.MtxCobCd;
    QStringList columns{QStringLiteral("BPUID"), QStringLiteral("YEAR"), QStringLiteral("DAPID"),
                        QStringLiteral("COBCd"), QStringLiteral("ASG")};
    for (int v = 0; v < nValues; ++v)
        columns << QString::fromLatin1(def.fields[size_t(v)]);
    FlatInsert insert(db, table, columns, kBatchRows);
    const int nYears = f.count(1), nBpus = f.count(2), nDaps = f.count(3), nCauses = f.count(4), nAsg = f.count(5);
    const int cellsOfValue = 1 + nValues; // the label, then the values
    const QString &refresh = refreshText.isEmpty() ? text : refreshText;
    bar.begin(nDaps * nBpus * nCauses);
    int counter = 0;
    // One place (DAP set, cause, group) of every BPU of the batch: the label and the values of each.
    std::vector<FlatCell> cells;
    std::vector<FlatCell> causes(static_cast<size_t>(nCauses));
    for (int c = 0; c < nCauses; ++c)
        causes[size_t(c)] = insert.cell(3, cob.at({c, 0}));
    for (int y = 0; y < nYears; ++y)
        for (int first = 0; first < nBpus; first += kBpuBatch) {
            const int count = std::min(kBpuBatch, nBpus - first);
            const size_t places = size_t(nDaps) * size_t(nCauses) * size_t(nAsg);
            cells.resize(places * size_t(count) * size_t(cellsOfValue));
            // The batch read once in storage order (group, cause, DAP set, then the batch's BPUs side by side), the
            // label and the values of a place read together, and kept place by place, BPU by BPU.
            for (int a = 0; a < nAsg; ++a)
                for (int c = 0; c < nCauses; ++c)
                    for (int k = 0; k < nDaps; ++k) {
                        const size_t place = (size_t(k) * size_t(nCauses) + size_t(c)) * size_t(nAsg) + size_t(a);
                        FlatCell *kept = cells.data() + place * size_t(count) * size_t(cellsOfValue);
                        for (int m = 1; m <= nValues + 1; ++m) {
                            const size_t at = f.place(y, first, k, c, a, m);
                            for (int i = 0; i < count; ++i) {
                                const size_t flat = at + size_t(i) * f.stride(2);
                                kept[size_t(i) * size_t(cellsOfValue) + size_t(m - 1)]
                                    = m == 1 ? labelCell(insert, 4, arr, flat, asg, a)
                                             : valueCell(insert, 4 + m - 1, arr, flat);
                            }
                        }
                    }
            for (int i = 0; i < count; ++i) {
                const int b = first + i;
                const Variant &year = w.years.at({y});
                const Variant &bpu = w.bpus.at({b});
                const FlatCell keyBpu = insert.cell(0, bpu), keyYear = insert.cell(1, year);
                for (int k = 0; k < nDaps; ++k) {
                    if (combinationStored(db, table, year, w.dapIds[size_t(k)], bpu)) {
                        result.kept.push_back({table, year, bpu.isNull() ? QString() : vb::CStr(bpu),
                                               w.dapTexts[size_t(k)]});
                        continue;
                    }
                    const FlatCell keyDap = insert.cell(2, w.dapIds[size_t(k)]);
                    for (int c = 0; c < nCauses; ++c) {
                        bar.step(counter++, refresh);
                        const FlatCell &code = causes[size_t(c)];
                        const bool keysCertain = keyBpu.certain && keyYear.certain && keyDap.certain && code.certain;
                        for (int a = 0; a < nAsg; ++a) {
                            const size_t place = (size_t(k) * size_t(nCauses) + size_t(c)) * size_t(nAsg) + size_t(a);
                            const FlatCell *row = cells.data()
                                                  + (place * size_t(count) + size_t(i)) * size_t(cellsOfValue);
                            db::FlatValue *out = insert.row();
                            out[0] = keyBpu.value;
                            out[1] = keyYear.value;
                            out[2] = keyDap.value;
                            out[3] = code.value;
                            bool certain = keysCertain;
                            for (int v = 0; v < cellsOfValue; ++v) {
                                out[4 + v] = row[v].value;
                                certain &= row[v].certain;
                            }
                            insert.rowDone(certain);
                        }
                    }
                    ++result.combinationsWritten;
                }
            }
        }
    insert.flush();
    result.rowsWritten += insert.written();
}

} // namespace

void LoadTblYll(db::Database &db, const VArray &ArrYll, const VArray &MtxDAP, const LabelSources &study,
                ui::Progress *progress, TableStoreResult &result)
{
    writeCauseRows(db, kRsltYll, ArrYll, MtxDAP, QString(), study.ArrAsgYll, study, progress, result);
}

void LoadTblDaly(db::Database &db, const VArray &ArrDaly, const VArray &MtxDAP, const LabelSources &study,
                 ui::Progress *progress, TableStoreResult &result)
{
    // The label it refreshes to names the kind as "Daly".
    writeCauseRows(db, kRsltDaly, ArrDaly, MtxDAP, QStringLiteral("Loading Daly results into Table..."),
                   study.ArrAsgYld, study, progress, result);
}

QString writerErrorText(const VbError &e)
{
    return QString::number(e.number()) + QStringLiteral("     ") + vb::errorDescription(e);
}

QStringList StoreOutcome::keptLines() const
{
    // Combinations in the order first met, each with the tables that kept it.
    QStringList order;
    QMap<QString, QStringList> tables;
    for (const TableStoreResult *t : {&yld, &yll, &daly})
        for (const StoredCombination &k : t->kept) {
            const QString key = QStringLiteral("Year %1, BPU %2, DAP %3").arg(vb::CStr(k.year), k.bpu, k.dapId);
            if (!tables.contains(key))
                order << key;
            tables[key] << k.table;
        }
    QStringList lines;
    for (const QString &key : order)
        lines << key + QStringLiteral(" (") + tables[key].join(QStringLiteral(", ")) + u')';
    return lines;
}

StoreOutcome storeResults(db::Database &db, const ResultArrays &results, const VArray &MtxDAP,
                          const LabelSources &study, ui::Progress *progress, ui::NoticeSink *messages,
                          const StoreSteps &steps)
{
    StoreOutcome out;
    out.attempted = true;
    out.yld.table = QString::fromLatin1(kRsltYld.table);
    out.yll.table = QString::fromLatin1(kRsltYll.table);
    out.daly.table = QString::fromLatin1(kRsltDaly.table);
    try {
        // The typed results are read by value here: a read by reference would be an error.
        const vb::ValueReadsOnly valueReads;
        db::Transaction tx(db);
        for (int writer = 0; writer < 3; ++writer) {
            if (steps.before)
                steps.before(writer);
            switch (writer) {
            case 0:
                LoadTables(db, out.yld.table, results.ArrYld, MtxDAP, QString::fromLatin1(kRsltYld.kind), study,
                           progress, out.yld);
                break;
            case 1: LoadTblYll(db, results.ArrYll, MtxDAP, study, progress, out.yll); break;
            default: LoadTblDaly(db, results.ArrDaly, MtxDAP, study, progress, out.daly); break;
            }
            // The last step's time includes the commit: storing is done when the rows are in the file.
            if (writer == 2) {
                tx.commit();
                out.committed = true;
            }
            if (steps.after)
                steps.after(writer);
        }
    } catch (const VbError &e) {
        out.errorBox = writerErrorText(e);
    } catch (const std::exception &e) {
        out.errorBox = writerErrorText(VbError(vb::err::InvalidCall, QString::fromLocal8Bit(e.what())));
    }
    if (!out.committed) {
        // Nothing of this run is in the tables: the counts describe what the rolled-back writers had done.
        for (TableStoreResult *t : {&out.yld, &out.yll, &out.daly}) {
            t->rowsWritten = 0;
            t->combinationsWritten = 0;
        }
        ui::notify(messages, {out.errorBox});
    }
    return out;
}

} // namespace vorn
