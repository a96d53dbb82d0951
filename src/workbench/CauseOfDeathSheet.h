// CauseOfDeathSheet: the cause-specific mortality proportions (CSMP) of a BPU and year by cause and YLL age-sex
// group: loading with the per-cause stored-input check, totals, the [0, 1] check and Confirm in one transaction.
#pragma once
#include "platform/ui/Progress.h"
#include "platform/db/Database.h"
#include "workbench/DemographicSheets.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn {

struct CodSheet {
    QStringList labels;             // the value columns: YLL age-sex labels sorted as text
    QStringList causes;             // one row per cause code
    std::vector<QStringList> cells; // cells[cause][label]: the proportion as text, empty when not given
    bool anyStored = false;         // some row of these causes is stored for the BPU and year
    QStringList mismatchedCauses;   // causes with a stored row for a label the study does not have
};

// The sheet of the causes over the labels, filled from DatCSM (a label with no stored row shows empty); a cause
// with a stored label that is not among labels is listed in mismatchedCauses and shows nothing. The progress display, when given, is shown while it reads,
// one step per cause, and hidden after.
CodSheet loadCauseOfDeath(db::Database &db, const QString &bpu, int16_t year, const QStringList &causes,
                          const QStringList &labels, ui::Progress *progress = nullptr);
// Deletes the stored rows of these causes only; returns how many went.
int deleteCauseRows(db::Database &db, const QString &bpu, int16_t year, const QStringList &causes);

// Column sums over the causes (empty cells count 0).
std::vector<double> columnTotals(const CodSheet &sheet);
// Every column's total 1 (to 12 digits); a column with no value given totals 0.
bool totalsAreOne(const CodSheet &sheet);
// Every given cell a number from 0 to 1.
std::optional<CellFault> checkCauseOfDeath(const CodSheet &sheet);
// Totals that are not 1 (to 12 digits) need askTotals' yes; stored rows need askOverwrite's yes, asked once
// before anything is written. A cell given stores its value (0 as 0); an emptied cell deletes its stored row.
ConfirmResult confirmCauseOfDeath(db::Database &db, const QString &bpu, int16_t year, const CodSheet &sheet,
                                  const AskOverwrite &askTotals, const AskOverwrite &askOverwrite);

} // namespace vorn
