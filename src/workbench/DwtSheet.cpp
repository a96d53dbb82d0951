// The disability-weight sheet: rows of a cause, weights by code and heading, and their upsert.
#include "workbench/DwtSheet.h"
#include "workbench/EpiTables.h"
#include "compinputs/EpiInputs.h"
#include "platform/db/Recordset.h"
#include "platform/value/Runtime.h"

namespace vorn {

// Carries a cause's weights from DatDwt to plain rows and back, with no window involved. dwtCause
// makes the rows with empty cells, loadDwt fills them and keeps a second copy as read, and
// storeDwt compares the two to decide which cells to write. Cells belong to columns by position,
// so the same column list must go to the load, the check and the store. DwtHeld keeps rows in
// memory by code and lays them over freshly loaded ones.
QStringList dwtColumns(const StudyContext &ctx)
{
    return weightColumns(ctx.ArrAsgYld);
}

QStringList dwtCauseCodes(const StudyContext &ctx)
{
    QStringList codes;
    if (!ctx.MtxCobCd.isArray())
        return codes;
    const vb::VArray &m = ctx.MtxCobCd.array();
    // The code is taken from the first column, whatever the matrix's lower bounds; its order is
    // kept, and nothing is sorted or made unique here.
    for (int i = m.lbound(1); i <= m.ubound(1); ++i)
        codes << m(i, m.lbound(2)).toString().trimmed();
    return codes;
}

DwtCause dwtCause(db::Database &db, const QString &cause, int columnCount)
{
    DwtCause c;
    c.code = cause.trimmed();
    db::Recordset name = db.openRecordset(
        QStringLiteral("SELECT Disease FROM _DctBDM WHERE UPPER(TRIM(CobCd)) = UPPER(?)"), {vb::Variant(c.code)});
    // An unknown cause comes back without rows, while a known one has at least one.
    if (name.eof())
        return c;
    c.known = true;
    c.name = name.value(0).isNull() ? QString() : name.value(0).toString();
    // DISTINCT keeps a sequela mapped twice to the cause from giving two rows that would write the
    // same records.
    db::Recordset sq = db.openRecordset(
        QStringLiteral("SELECT DISTINCT s.SqlaCd, s.Sequela FROM _DctBDMSqla s JOIN _MapBDMSqla m "
                       "ON UPPER(TRIM(m.SqlaCd)) = UPPER(TRIM(s.SqlaCd)) "
                       "WHERE UPPER(TRIM(m.cobcd)) = UPPER(?) ORDER BY s.SqlaCd"),
        {vb::Variant(c.code)});
    const QStringList empty(columnCount, QString());
    for (; !sq.eof(); sq.moveNext())
        c.rows.push_back(DwtRow{sq.value(0).toString().trimmed(),
                                sq.value(1).isNull() ? QString() : sq.value(1).toString(), empty});
    c.hasSequelae = !c.rows.empty();
    if (!c.hasSequelae)
        c.rows.push_back(DwtRow{c.code, c.name, empty});
    return c;
}

void loadDwt(db::Database &db, const QString &study, int16_t year, const QStringList &columns,
             std::vector<DwtRow> &rows)
{
    for (DwtRow &row : rows) {
        // Sizing the cells to the columns first keeps the index below in range, whatever the row
        // held before.
        row.cells = QStringList(columns.size(), QString());
        db::Recordset rs = db.openRecordset(QStringLiteral("SELECT ASG, Dwt FROM DatDwt WHERE UPPER(TRIM(BDSId)) = "
                                                           "UPPER(?) AND YEAR = ? AND UPPER(TRIM(COBCd)) = UPPER(?)"),
                                            {vb::Variant(study.trimmed()), vb::Variant(year),
                                             vb::Variant(row.code.trimmed())});
        for (; !rs.eof(); rs.moveNext()) {
            // A record whose group is no column is passed over; a Null weight leaves its cell
            // empty.
            const int c = labelIndex(columns, rs.value(0).toString());
            if (c >= 0 && !rs.value(1).isNull())
                row.cells[c] = vb::CStr(vb::Variant(rs.value(1).toSingle()));
        }
        // Copied after the fill, so an untouched cell equals its stored text; a cell without a
        // record counts as read empty.
        row.stored = row.cells;
    }
}

bool dwtStored(db::Database &db, const QString &study, int16_t year)
{
    db::Recordset rs = db.openRecordset(
        QStringLiteral("SELECT COUNT(*) FROM DatDwt WHERE UPPER(TRIM(BDSId)) = UPPER(?) AND YEAR = ?"),
        {vb::Variant(study.trimmed()), vb::Variant(year)});
    // COUNT gives one row even when nothing matches, so no eof test is needed; records with a Null
    // weight count too.
    return rs.value(0).toDouble() > 0;
}

std::optional<CellFault> checkDwt(const std::vector<DwtRow> &rows, const QStringList &columns)
{
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns.size(); ++c) {
            const QString t = rows[r].cells.value(c);
            if (t.trimmed().isEmpty())
                continue;
            const auto v = sheetNumber(t);
            // Both ends are allowed: 0 and 1 pass, 1.01 and -0.1 do not. The first fault, row by
            // row, ends the check.
            if (!v || *v < 0 || *v > 1)
                return CellFault{int(r), c,
                                 QStringLiteral("Please enter a weight between 0 and 1: ") + rows[r].code
                                     + QStringLiteral(", ") + columns[c] + QStringLiteral(": \"") + t
                                     + QStringLiteral("\"")};
        }
    return std::nullopt;
}

DwtStoreResult storeDwt(db::Database &db, const QString &study, int16_t year, const QStringList &columns,
                        const std::vector<DwtRow> &rows)
{
    DwtStoreResult out;
    // Assigns and tests in one step. It must precede the number conversion below, which relies on
    // every filled cell being a number.
    if ((out.fault = checkDwt(rows, columns)))
        return out;
    db.begin();
    try {
        for (const DwtRow &row : rows)
            for (int c = 0; c < columns.size(); ++c) {
                const QString t = row.cells.value(c);
                const vb::Variant w = t.trimmed().isEmpty() ? vb::Variant::null() : vb::Variant(float(*sheetNumber(t)));
                // Same order as the placeholders in match and the first four INSERT columns; the
                // weight goes before them for UPDATE and after them for INSERT.
                const db::Params key = {vb::Variant(study.trimmed()), vb::Variant(year),
                                        vb::Variant(row.code.trimmed()), vb::Variant(columns[c])};
                const QString match = QStringLiteral(
                    "UPPER(TRIM(BDSId)) = UPPER(?) AND YEAR = ? AND UPPER(TRIM(COBCd)) "
                    "= UPPER(?) AND UPPER(TRIM(ASG)) = UPPER(?)");
                // A weight still showing what was read stays as stored (the grid shows it to 7 digits).
                const bool kept = !row.stored.isEmpty() && t == row.stored.value(c);
                // A stored 0.123456789 shows as 0.1234568, and writing that back would lose
                // digits. So an unchanged cell is only looked up, and inserted if its record is
                // missing, even when blank.
                if (kept) {
                    db::Recordset found = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM DatDwt WHERE ") + match,
                                                           key);
                    if (found.value(0).toDouble() > 0)
                        continue;
                } else {
                    db::Params upd = {w};
                    upd.insert(upd.end(), key.begin(), key.end());
                    db.execute(QStringLiteral("UPDATE DatDwt SET Dwt = ? WHERE ") + match, upd);
                }
                // kept gets here only when no record was found; it is tested first because
                // recordsAffected speaks of the UPDATE, which a kept cell did not run.
                if (kept || db.recordsAffected() == 0) {
                    db::Params ins = key;
                    ins.push_back(w);
                    db.execute(
                        QStringLiteral("INSERT INTO DatDwt (BDSId, YEAR, COBCd, ASG, Dwt) VALUES (?, ?, ?, ?, ?)"),
                        ins);
                }
                ++out.written;
            }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
    return out;
}

const DwtRow *DwtHeld::find(const QString &code) const
{
    // Must fold the code just as DwtHeld::store does, or held rows are not found. The pointer
    // leads into the map and ends with clear().
    const auto it = m_rows.find(code.trimmed().toUpper());
    return it == m_rows.end() ? nullptr : &it->second;
}

std::vector<DwtRow> DwtHeld::rows() const
{
    std::vector<DwtRow> out;
    for (const auto &[code, row] : m_rows)
        out.push_back(row);
    return out;
}

void DwtHeld::overlay(std::vector<DwtRow> &rows) const
{
    for (DwtRow &row : rows)
        if (const DwtRow *h = find(row.code)) {
            // Both lists move together: an imported row's empty stored list is what makes storeDwt
            // write all its cells.
            row.cells = h->cells;
            row.stored = h->stored;
        }
}

} // namespace vorn
