// DwtSheet: the disability weights of the current study and year (not of a BPU): one row per sequela of a cause
// (or the cause itself when it has none), one column per YLD age group headed "U" + the group; weights matched
// with DatDwt by code and heading in both directions, stored by upsert scoped to the study and year.
#pragma once
#include "platform/db/Database.h"
#include "studydb/StudyContext.h"
#include "workbench/SheetValues.h"
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace vorn {

struct DwtRow {
    QString code; // sequela code, or the cause code for a cause without sequelae
    QString name;
    QStringList cells; // one per weight column: the weight as text, empty when not given
    // The cells as DatDwt held them when the row was read: a cell that still shows that text is not written, so a
    // stored weight no one typed keeps its digits. Empty (an imported row): every cell is written.
    QStringList stored = {};
};

// The rows of one cause; known is false when the dictionary has no such cause.
struct DwtCause {
    QString code;
    QString name;
    bool known = false;
    bool hasSequelae = false;
    std::vector<DwtRow> rows;
};

// The weight columns' headings ("U0-4", "U05-14", ...).
QStringList dwtColumns(const StudyContext &ctx);
// The study's cause codes in code order.
QStringList dwtCauseCodes(const StudyContext &ctx);
// The rows of a cause, weights empty.
DwtCause dwtCause(db::Database &db, const QString &cause, int columnCount);
// Fills each row's cells (and stored) from DatDwt (the study, the year, the row's code), each weight under its own
// heading.
void loadDwt(db::Database &db, const QString &study, int16_t year, const QStringList &columns,
             std::vector<DwtRow> &rows);
// Whether the study has weights of this year.
bool dwtStored(db::Database &db, const QString &study, int16_t year);
// Every given cell a number from 0 to 1; the fault names the code and the column.
std::optional<CellFault> checkDwt(const std::vector<DwtRow> &rows, const QStringList &columns);
// Writes the rows' weights for the study and year in one transaction: a missing row is added, a stored one
// updated unless the cell still shows what was read (DwtRow::stored), an empty cell stored as Null. Refuses
// (fault, nothing written) a cell that is not a weight.
struct DwtStoreResult {
    int written = 0;
    std::optional<CellFault> fault;
};
DwtStoreResult storeDwt(db::Database &db, const QString &study, int16_t year, const QStringList &columns,
                        const std::vector<DwtRow> &rows);

// The weights a window holds until Confirm: typed rows kept when the sheet moves on, and imported ones, by code.
class DwtHeld
{
public:
    void store(const DwtRow &row) { m_rows[row.code.trimmed().toUpper()] = row; }
    const DwtRow *find(const QString &code) const;
    bool empty() const { return m_rows.empty(); }
    std::vector<DwtRow> rows() const;
    void clear() { m_rows.clear(); }
    // Puts held weights (and what was read under them) over the rows whose codes are held.
    void overlay(std::vector<DwtRow> &rows) const;

private:
    std::map<QString, DwtRow> m_rows;
};

} // namespace vorn
