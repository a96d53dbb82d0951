// The epidemiological sheets' moves between grid, held tables and the study tables.
#include "workbench/EpiSession.h"
#include "platform/value/VbError.h"

namespace vorn {

// Moves the sheet data of one BPU and year between cells, held tables and the database. A view
// prefers the held table over the stored rows; cells are parsed before they reach held memory or
// storage, and a confirm writes the held tables first and drops them afterwards. The database and
// the held tables are kept by reference, so both must outlive the session. The label list ties row
// k of the cells to row k of a table.
EpiSession::EpiSession(db::Database &db, QString epiTable, const QString &bpu, int16_t year, QStringList labels,
                       EpiHeld &held)
    : m_db(db), m_epiTable(std::move(epiTable)), m_bpu(bpu), m_year(year), m_labels(std::move(labels)), m_held(held)
{
}

EpiKey EpiSession::key(const QString &cause, const QString &sequela) const
{
    return epiKey(m_bpu, m_year, cause, sequela);
}

EpiSession::View EpiSession::view(const EpiKey &key) const
{
    View v;
    if (const EpiTable *t = m_held.find(key)) {
        v.table = *t;
        v.held = true;
        return v;
    }
    EpiLoaded loaded = loadEpiTable(m_db, m_epiTable, key, m_labels);
    v.table = std::move(loaded.table);
    v.stored = loaded.found;
    v.foreign = loaded.foreign;
    return v;
}

std::optional<CellFault> EpiSession::keep(const EpiKey &key, const EpiCells &cells, double incRate, double prvRate,
                                          const EpiShown *shown)
{
    EpiParsed p = epiTableFromCells(key, m_labels, cells, incRate, prvRate, shown);
    if (p.fault)
        return p.fault;
    m_held.store(*p.table);
    return std::nullopt;
}

EpiSession::AddResult EpiSession::addRecords(const EpiKey &key, const EpiCells &cells, double incRate, double prvRate,
                                             bool holdInMem, const EpiShown *shown)
{
    AddResult out;
    EpiParsed p = epiTableFromCells(key, m_labels, cells, incRate, prvRate, shown);
    // The assignment doubles as the test: a fault returns before the held tables or the database
    // are touched.
    if ((out.fault = p.fault))
        return out;
    if (holdInMem) {
        m_held.store(*p.table);
        out.held = true;
        return out;
    }
    out.written = storeEpiTables(m_db, m_epiTable, {*p.table}, m_labels);
    // Comes after the store on purpose: when writing throws, an earlier held table of this key
    // stays in place.
    m_held.remove(key);
    return out;
}

void EpiSession::holdImported(const std::vector<EpiTable> &tables)
{
    for (const EpiTable &t : tables)
        m_held.store(t);
}

bool EpiSession::hasHeld() const
{
    return m_held.hasAnyOf(m_bpu, m_year);
}

ConfirmResult EpiSession::confirm()
{
    ConfirmResult out;
    const std::vector<EpiTable> tables = m_held.tablesOf(m_bpu, m_year);
    if (tables.empty()) {
        out.outcome = ConfirmOutcome::Declined;
        return out;
    }
    try {
        out.written = storeEpiTables(m_db, m_epiTable, tables, m_labels);
    } catch (const vb::VbError &e) {
        // Row and column are -1 because the failure belongs to the write as a whole, not to a
        // cell. The early return skips the removal below, so the tables can be confirmed again.
        out.fault = CellFault{-1, -1, vb::errorDescription(e)};
        return out;
    }
    m_held.removeAllOf(m_bpu, m_year);
    out.outcome = ConfirmOutcome::Stored;
    return out;
}

int EpiSession::deleteStored(const EpiKey &key)
{
    m_held.remove(key);
    return deleteEpiRows(m_db, m_epiTable, key);
}

} // namespace vorn
