// The cause-of-death proportions sheet: load with per-cause check, totals, checks and Confirm.
#include "workbench/CauseOfDeathSheet.h"
#include "platform/db/Recordset.h"
#include "platform/db/Transaction.h"
#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace vorn {

// Moves cause-specific proportions between DatCSM and a CodSheet, whose cells stay text until they
// are summed, checked or stored. Loading runs one query per cause and places each value by its
// label. Confirming runs the cell check first, then the totals question, then the overwrite
// question, and only then writes, since the writing step relies on each filled cell being a
// number. Rows of cells follow the order of causes and cells in a row follow labels, so the
// parallel lists must keep matching lengths.
CodSheet loadCauseOfDeath(db::Database &db, const QString &bpu, int16_t year, const QStringList &causes,
                          const QStringList &labels, ui::Progress *progress)
{
    // The bar goes away however the reading ends.
    struct Shown {
        ui::Progress *p;
        ~Shown()
        {
            if (p)
                p->setShown(false);
        }
    } shown{progress};
    if (progress) {
        progress->setMaximum(int(causes.size()));
        progress->setValue(0);
        progress->setShown(true);
    }
    CodSheet s;
    s.labels = labels;
    s.causes = causes;
    for (const QString &cause : causes) {
        // The rows finished so far are the progress: 0 while the first cause is read, 1 during the
        // second.
        if (progress)
            progress->setValue(int(s.cells.size()));
        QStringList row;
        // Starts with a blank for each label, so a label without a stored row still has a cell and
        // every row is as wide as labels, which confirmCauseOfDeath needs when it indexes by
        // label.
        for (int i = 0; i < labels.size(); ++i)
            row << QString();
        db::Recordset rs = db.openRecordset(
            QStringLiteral("SELECT ASG, CSMP FROM DatCSM WHERE BPUID = ? AND YEAR = ? AND COBCd = ? ORDER BY ASG"),
            {vb::Variant(bpu), vb::Variant(year), vb::Variant(cause)});
        QStringList stored;
        QStringList values;
        for (; !rs.eof(); rs.moveNext()) {
            stored << rs.value(0).toString();
            values << storedText(rs.value(1));
        }
        // A label the study does not have is another grouping; labels missing are cells left blank.
        const bool foreign = std::any_of(stored.begin(), stored.end(), [&](const QString &label) {
            return !labels.contains(label.trimmed(), Qt::CaseInsensitive);
        });
        // Set before the mismatch is handled, so a cause whose values are not shown still counts
        // as stored.
        s.anyStored = s.anyStored || !stored.isEmpty();
        // One foreign label blanks the whole cause, even where its other labels match. The blank
        // row is still added below, because cells[i] must belong to causes[i].
        if (foreign)
            s.mismatchedCauses << cause;
        else
            for (int i = 0; i < stored.size(); ++i)
                for (int k = 0; k < labels.size(); ++k)
                    if (labels[k].compare(stored[i].trimmed(), Qt::CaseInsensitive) == 0)
                        row[k] = values[i];
        s.cells.push_back(row);
    }
    if (progress)
        progress->setValue(int(causes.size()));
    return s;
}

int deleteCauseRows(db::Database &db, const QString &bpu, int16_t year, const QStringList &causes)
{
    // All the causes go or none: a failure half way must not leave some causes deleted and others not.
    int n = 0;
    db::Transaction tx(db);
    for (const QString &cause : causes) {
        db.execute(QStringLiteral("DELETE FROM DatCSM WHERE BPUID = ? AND YEAR = ? AND COBCd = ?"),
                   {vb::Variant(bpu), vb::Variant(year), vb::Variant(cause)});
        // recordsAffected speaks for the latest statement, so it is added up after each delete.
        n += db.recordsAffected();
    }
    tx.commit();
    return n;
}

std::vector<double> columnTotals(const CodSheet &sheet)
{
    std::vector<double> t(size_t(sheet.labels.size()), 0.0);
    // Text that is not a number also adds 0, so a total proves nothing about the cells;
    // checkCauseOfDeath has to run before totals are relied on.
    for (const QStringList &row : sheet.cells)
        for (int k = 0; k < row.size() && k < sheet.labels.size(); ++k)
            t[size_t(k)] += sheetNumber(row[k]).value_or(0);
    return t;
}

bool totalsAreOne(const CodSheet &sheet)
{
    // The tolerance absorbs binary rounding: ten cells of 0.1 add up to 0.9999999999999999 and
    // pass, while 0.999 fails.
    for (double t : columnTotals(sheet))
        if (std::abs(t - 1) >= 1e-12)
            return false;
    return true;
}

std::optional<CellFault> checkCauseOfDeath(const CodSheet &sheet)
{
    for (size_t r = 0; r < sheet.cells.size(); ++r)
        for (int k = 0; k < sheet.cells[r].size(); ++k) {
            const QString &t = sheet.cells[r][k];
            if (t.trimmed().isEmpty())
                continue;
            const auto v = sheetNumber(t);
            // Both ends are allowed, so 0 and 1 pass. The search goes cause by cause and stops at
            // the first bad cell, which is the one the message quotes.
            if (!v || *v < 0 || *v > 1)
                return CellFault{int(r), k,
                                 QStringLiteral("Value should be less than or equal to 1 or greater than or equal to "
                                                "0\rCause ")
                                     + sheet.causes[int(r)] + QStringLiteral(", ") + sheet.labels[k]
                                     + QStringLiteral(": \"") + t + QStringLiteral("\"")};
        }
    return std::nullopt;
}

ConfirmResult confirmCauseOfDeath(db::Database &db, const QString &bpu, int16_t year, const CodSheet &sheet,
                                  const AskOverwrite &askTotals, const AskOverwrite &askOverwrite)
{
    ConfirmResult out;
    if ((out.fault = inSheet(checkCauseOfDeath(sheet), sheetgrid::causeOfDeath)))
        return out;
    // An askTotals that is not set counts as a No, and nothing has been written by then. The
    // overwrite question below works the same way.
    if (!totalsAreOne(sheet) && !(askTotals && askTotals())) {
        out.outcome = ConfirmOutcome::Declined;
        return out;
    }
    // Counts every row of the BPU and year, also those of causes or labels outside this sheet.
    db::Recordset rs = db.openRecordset(QStringLiteral("SELECT COUNT(*) FROM DatCSM WHERE BPUID = ? AND YEAR = ?"),
                                        {vb::Variant(bpu), vb::Variant(year)});
    if (rs.value(0).toDouble() > 0 && !(askOverwrite && askOverwrite())) {
        out.outcome = ConfirmOutcome::Declined;
        return out;
    }
    const vb::Variant today = vb::Variant::date(QDateTime(QDate::currentDate(), QTime(0, 0)));
    db.begin();
    try {
        for (size_t r = 0; r < sheet.cells.size(); ++r)
            for (int k = 0; k < sheet.labels.size(); ++k) {
                // The same four values, in this order, fill the DELETE's conditions and the first
                // four columns of the INSERT.
                const db::Params key = {vb::Variant(bpu), vb::Variant(year), vb::Variant(sheet.causes[int(r)]),
                                        vb::Variant(sheet.labels[k])};
                db.execute(QStringLiteral("DELETE FROM DatCSM WHERE BPUID = ? AND YEAR = ? AND COBCd = ? AND ASG = ?"),
                           key);
                const QString &t = sheet.cells[r][k];
                if (t.trimmed().isEmpty())
                    continue;
                db::Params row = key;
                // sheetNumber has a value here because the check above refused any filled cell
                // that is not a number.
                row.push_back(vb::Variant(*sheetNumber(t)));
                row.push_back(today);
                db.execute(QStringLiteral("INSERT INTO DatCSM (BPUID, YEAR, COBCd, ASG, CSMP, UpdDt) "
                                          "VALUES (?, ?, ?, ?, ?, ?)"),
                           row);
                // Counts inserted cells only: three filled cells in a row of ten add 3, though all
                // ten keys were deleted.
                ++out.written;
            }
        db.commit();
    } catch (...) {
        db.rollback();
        throw;
    }
    out.outcome = ConfirmOutcome::Stored;
    return out;
}

} // namespace vorn
