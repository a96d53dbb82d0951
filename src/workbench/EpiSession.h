// EpiSession: what the By-Cause and Sequelae sheets do between the grid and the tables for one BPU and year:
// showing a cause or sequela (its held table, else its stored rows), keeping the edits of a table that is left,
// "Add Records" (to the table, or held with hold-in-memory on) and "&Confirm" (every held table of this BPU and
// year, in one transaction). Held tables carry their full key, so another BPU's rows are never shown or stored.
#pragma once
#include "workbench/EpiTables.h"

namespace vorn {

class EpiSession
{
public:
    // held outlives the session when the window keeps its rows in memory.
    EpiSession(db::Database &db, QString epiTable, const QString &bpu, int16_t year, QStringList labels, EpiHeld &held);

    const QStringList &labels() const { return m_labels; }
    EpiKey key(const QString &cause, const QString &sequela = QString()) const;

    // What a sheet shows for a key: the held table when there is one, else the stored rows.
    struct View {
        EpiTable table;
        bool held = false;
        bool stored = false;
        QStringList foreign; // stored labels the sheet does not carry; nothing of them is shown
    };
    View view(const EpiKey &key) const;

    // Keeps the cells of a table being left (or stored with hold-in-memory on) as its held table. shown: what the
    // sheet showed for the key, whose cells not typed over keep their values (epiTableFromCells).
    std::optional<CellFault> keep(const EpiKey &key, const EpiCells &cells, double incRate, double prvRate,
                                  const EpiShown *shown = nullptr);
    // "Add Records": with hold-in-memory the table is held, otherwise written now (its held table dropped); only
    // the cells typed over what was shown are written.
    struct AddResult {
        std::optional<CellFault> fault;
        bool held = false;
        int written = 0;
    };
    AddResult addRecords(const EpiKey &key, const EpiCells &cells, double incRate, double prvRate, bool holdInMem,
                         const EpiShown *shown = nullptr);
    // Imported tables replace the held tables of their keys.
    void holdImported(const std::vector<EpiTable> &tables);
    // Whether "&Confirm" has anything to write.
    bool hasHeld() const;
    // "&Confirm": writes every held table of this BPU and year in one transaction and drops them. Declined when
    // nothing is held; Refused (the tables kept held, nothing written) when writing fails.
    ConfirmResult confirm();
    // Deletes the stored rows of one key (its held table goes too).
    int deleteStored(const EpiKey &key);

private:
    db::Database &m_db;
    QString m_epiTable;
    QString m_bpu;
    int16_t m_year;
    QStringList m_labels;
    EpiHeld &m_held;
};

} // namespace vorn
