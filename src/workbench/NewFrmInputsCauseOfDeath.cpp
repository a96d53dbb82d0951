// The inputs window's cause-of-death sheet: entering it with its stored-input check, its totals and its Confirm.
#include "workbench/NewFrmInputs.h"
#include "platform/grid/FlexGrid.h"
#include "workbench/CauseOfDeathSheet.h"
#include "workbench/NewFrmInputsHelpers.h"
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace vorn {

using namespace inputswin;

// Refreshes the caption on each entry, but fills the grid from the database only while m_codReload
// is set and the sheet holds no unconfirmed changes. m_codReload is cleared only after a completed
// fill, so a No to the question below leaves it set and the stored rows are checked again on the
// next entry.
void NewFrmInputs::enterCauseOfDeath()
{
    const StudyContext &ctx = m_wb->ctx;
    lblBPUDesc3->setText(bpuCaption(ctx, m_wb->bpuName, m_wb->bpuId) + QStringLiteral("    ") + studyCaption(ctx));
    if (!m_codReload || m_dirty[Cod])
        return;
    // Held in an optional so that the hourglass can be ended before the question is put; if the
    // load throws, the destructor still restores the cursor.
    std::optional<WaitCursor> busy(std::in_place);
    CodSheet s = loadCauseOfDeath(*m_db, m_wb->bpuId, ctx.iBDSYear, m_setup.causeCodes, m_setup.codLabels,
                                  m_env.progress);
    busy.reset();
    if (!s.mismatchedCauses.isEmpty()) {
        const QString question
            = QStringLiteral("The cause-of-death proportions stored for ") + m_wb->bpuId + QStringLiteral(" in ")
              + QString::number(ctx.iBDSYear) + QStringLiteral(" for the cause(s) ")
              + s.mismatchedCauses.join(QStringLiteral(", "))
              + QStringLiteral(" are not for the study's YLL age-sex groups (")
              + m_setup.codLabels.join(QStringLiteral(", "))
              + QStringLiteral(").\rYes deletes the stored proportions of these causes only; No keeps them and opens "
                               "Study Setup to change the age groups.");
        // No is the default button, and an answer other than Yes deletes nothing and leaves the
        // grid as it was.
        if (ui::prompter().msgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes) {
            sendToStudySetup(QStringLiteral("You have to change the Population and death Age group values "
                                            "according to the ASG values which you are going to import, Please "
                                            "change YLL values"));
            return;
        }
        deleteCauseRows(*m_db, m_wb->bpuId, ctx.iBDSYear, s.mismatchedCauses);
        // Loaded again because s still holds the rows from before the deletion; both the cells and
        // anyStored have to describe what is left.
        s = loadCauseOfDeath(*m_db, m_wb->bpuId, ctx.iBDSYear, m_setup.causeCodes, m_setup.codLabels);
    }
    grid::FlexGridModel &g = msflgCOD->model();
    // Row 0 holds the headings and the value columns start at 2, so cells[0][0] lands in row 1,
    // column 2. codSheet() reads back with the same offsets.
    for (int r = 0; r < int(s.cells.size()); ++r)
        for (int k = 0; k < s.cells[size_t(r)].size(); ++k)
            g.setTextMatrix(r + 1, k + 2, s.cells[size_t(r)][k]);
    m_codStored = s.anyStored;
    updateCodTotals();
    fitColumns();
    m_codReload = false;
    msflgCOD->setFocus();
}

// Derives the bottom row (one total per age-sex group) and the last two columns (female, then male
// total per cause) from the value cells. Cells that sheetNumber cannot read are skipped. It ends
// by refreshing the Confirm button, so callers that change cells need no separate call.
void NewFrmInputs::updateCodTotals()
{
    grid::FlexGridModel &g = msflgCOD->model();
    const int last = g.rows() - 1, fCol = g.cols() - 2, mCol = g.cols() - 1;
    if (last < 1 || fCol < 2)
        return;
    // With 0.25 and 0.5 in a column the total reads 0.75; a column without a number gets a blank
    // total, while one holding an entered 0 shows 0.
    for (int c = 2; c < fCol; ++c) {
        double sum = 0;
        bool any = false;
        for (int r = 1; r < last; ++r)
            if (const auto v = sheetNumber(g.textMatrix(r, c))) {
                sum += *v;
                any = true;
            }
        // Shown to 12 decimals, so that adding up does not show as 0.750000000000001.
        g.setTextMatrix(last, c, any ? sheetText(std::round(sum * 1e12) / 1e12) : QString());
    }
    // Stops before the totals row, so the sex totals are taken over causes only and the corner
    // cells stay untouched.
    for (int r = 1; r < last; ++r) {
        double f = 0, m = 0;
        bool anyF = false, anyM = false;
        for (int c = 2; c < fCol; ++c) {
            const auto v = sheetNumber(g.textMatrix(r, c));
            if (!v)
                continue;
            // The heading in row 0 decides the sex: one that starts with F or f counts as female,
            // and every other heading counts as male.
            if (g.textMatrix(0, c).startsWith(QLatin1Char('F'), Qt::CaseInsensitive)) {
                f += *v;
                anyF = true;
            } else {
                m += *v;
                anyM = true;
            }
        }
        g.setTextMatrix(r, fCol, anyF ? sheetText(f) : QString());
        g.setTextMatrix(r, mCol, anyM ? sheetText(m) : QString());
    }
    updateConfirmButtons();
}

bool NewFrmInputs::codToStore() const
{
    // Values to write, or stored rows that emptied cells are to delete.
    const CodSheet sheet = codSheet();
    for (const QStringList &row : sheet.cells)
        for (const QString &t : row)
            if (!t.trimmed().isEmpty())
                return true;
    // An edited sheet whose cells are now all blank can still be confirmed if rows are stored,
    // since that is how they get deleted. A blank sheet with nothing stored has nothing to
    // confirm.
    return m_dirty[Cod] && m_codStored;
}

void NewFrmInputs::updateConfirmButtons()
{
    cmdConfmCOD->setEnabled(codToStore());
}

// Takes only as many rows and columns as there are cause codes and labels, which leaves the totals
// out. Cells are matched by position, so the grid's rows must stand in the order of causeCodes and
// its value columns in that of codLabels.
CodSheet NewFrmInputs::codSheet() const
{
    CodSheet sheet;
    sheet.labels = m_setup.codLabels;
    sheet.causes = m_setup.causeCodes;
    const grid::FlexGridModel &g = msflgCOD->model();
    for (int r = 0; r < sheet.causes.size(); ++r) {
        QStringList row;
        for (int k = 0; k < sheet.labels.size(); ++k)
            row << g.textMatrix(r + 1, k + 2);
        sheet.cells.push_back(row);
    }
    return sheet;
}

// Tests codToStore() itself rather than relying on the disabled button, because the handler can
// also be called directly. The two questions go to confirmCauseOfDeath as callbacks, so they
// appear only if it asks them.
void NewFrmInputs::cmdConfmCOD_Click()
{
    if (!codToStore())
        return;
    const StudyContext &ctx = m_wb->ctx;
    const CodSheet sheet = codSheet();
    updateCodTotals();
    const QString totals = QStringLiteral("The sum total for a particular age-sex group should be equal to 1.There "
                                          "are some columns for which the total is not equal to 1.Do you want to "
                                          "confirm the changes anyway?");
    const QString overwrite = QStringLiteral("The data for this ") + ctx.sBPUDscrptr
                              + QStringLiteral(" is already existing.Do you wish to modify it?");
    const ConfirmResult r = confirmCauseOfDeath(
        *m_db, m_wb->bpuId, ctx.iBDSYear, sheet, [&] { return yes(totals); }, [&] { return yes(overwrite); });
    if (r.outcome == ConfirmOutcome::Refused) {
        // The fault's column counts from the first value column, so 0 becomes grid column 2; the
        // row is passed on unchanged.
        showFault(Cod, r.fault->row, r.fault->col + 2, r.fault->message);
        return;
    }
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    m_dirty[Cod] = false;
    m_typing[Cod] = false;
    // If nothing was written, no stored rows are left to delete, and a blank sheet disables
    // Confirm again.
    m_codStored = r.written > 0;
    updateConfirmButtons();
    ui::prompter().msgBox(
        QStringLiteral("The data in the grid is successfully stored in the DatCSM Table of the database ")
            + m_db->path(),
        ui::vbInformation);
}

void NewFrmInputs::cmdAddTot_Click()
{
    updateCodTotals();
}

// The verdict comes from the value cells through codSheet(), not from the displayed totals, which
// are redrawn first so that the user sees the figures it refers to. Nothing is stored.
void NewFrmInputs::cmdChckTot_Click()
{
    updateCodTotals();
    if (totalsAreOne(codSheet()))
        ui::prompter().msgBox(QStringLiteral("All the subtotals for the various age-sex groups are equal to 1."),
                              ui::vbInformation);
    else
        ui::prompter().msgBox(
            QStringLiteral("Please check the entries for each Age-Sex Group. The subtotals for some columns "
                           "are not equal to 1."),
            ui::vbExclamation);
}

} // namespace vorn
