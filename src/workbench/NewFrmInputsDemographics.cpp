// The inputs window's population, death-rate and demographic-parameter sheets: entering them, their derived cells
// and their Confirms.
#include "workbench/NewFrmInputs.h"
#include "platform/grid/FlexGrid.h"
#include "workbench/DemographicSheets.h"
#include "workbench/NewFrmInputsHelpers.h"
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <cmath>

namespace vorn {

using namespace inputswin;

// Fills the population before the death rates, because the persons column of the rates is worked
// out from the population cells. A No to either mismatch question returns at once: after a No on
// the death rates the population is already shown, but the derived rates and the sub-tabs are not
// refreshed.
void NewFrmInputs::enterDemographics()
{
    const StudyContext &ctx = m_wb->ctx;
    const QString caption = bpuCaption(ctx, m_wb->bpuName, m_wb->bpuId);
    lblBPUDesc->setText(caption);
    lblBPUDesc2->setText(caption);
    Label7->setText(caption);
    lblPopStdYr->setText(studyCaption(ctx));
    lblDP->setText(QStringLiteral("Enter Demography parameters for the current studyID/Year:") + ctx.sBDSId
                   + QStringLiteral(" / ") + QString::number(ctx.iBDSYear));
    // Typed or imported values not yet confirmed stay as they are.
    const QString pndNo = QStringLiteral("You have to change the Population and death Age group values according "
                                         "to the ASG values which you are going to import, Please change PND "
                                         "values");
    // Shared by both tables, with the matching loader passed in. True means s can be shown,
    // possibly after a deletion and a reload into the same variable; false means the user was sent
    // to Study Setup and the caller must stop.
    auto check = [&](const QString &table, StoredRows &s,
                     StoredRows (*load)(db::Database &, const StudyContext &, const QString &, int16_t, bool)) {
        if (!s.mismatch)
            return true;
        const int answer = ui::prompter().msgBox(storedMismatchQuestion(table, s.stored, ctx),
                                                 ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2);
        if (answer != ui::vbYes) {
            sendToStudySetup(pndNo);
            return false;
        }
        // The rows have to be gone before the loader runs again, otherwise it would find the same
        // mismatch.
        deleteStoredRows(*m_db, table, m_wb->bpuId, ctx.iBDSYear);
        s = load(*m_db, ctx, m_wb->bpuId, ctx.iBDSYear, openLast());
        return true;
    };
    if (!m_dirty[Pop]) {
        StoredRows pop = loadPopulation(*m_db, ctx, m_wb->bpuId, ctx.iBDSYear, openLast());
        if (!check(QStringLiteral("DatPOP"), pop, &loadPopulation))
            return;
        showAgeRows(msflgPop->model(), pop.rows, true);
    }
    if (!m_dirty[Asdr]) {
        StoredRows asdr = loadAsdr(*m_db, ctx, m_wb->bpuId, ctx.iBDSYear, openLast());
        if (!check(QStringLiteral("DatASDR"), asdr, &loadAsdr))
            return;
        showAgeRows(msflgASDR->model(), asdr.rows, false);
    }
    // Runs even when neither sheet was reloaded, since both results depend on cells that may have
    // been typed or imported since.
    updateAsdrPersons();
    updateSubtabs();
    // The focus goes to the box of the sub-tab shown: the multiplier on the population sheet, the denominator
    // when the death-rate sheet is shown.
    if (DemogphSubtab->currentIndex() == 1)
        txtDmntr->setFocus();
    else
        txtMul->setFocus();
}

// The population may have been edited on sub-tab 0 in the meantime, so the persons rates are
// worked out again before the death-rate sheet is used.
void NewFrmInputs::demogSubtabChanged(int tab)
{
    if (tab == 1) {
        updateAsdrPersons();
        txtDmntr->setFocus();
    } else if (tab == 0) {
        txtMul->setFocus();
    } else if (tab == 2) {
        msflgDP->setFocus();
    }
}

// ---- derived cells

void NewFrmInputs::updatePersons(int row)
{
    grid::FlexGridModel &g = msflgPop->model();
    // Row 0 is the heading row and must not receive a sum.
    if (row < 1 || row >= g.rows())
        return;
    const auto m = sheetNumber(g.textMatrix(row, 2)), f = sheetNumber(g.textMatrix(row, 3));
    // One sex is enough for a total: male 120 with a blank female gives 120. With both blank the
    // cell is blank rather than 0.
    g.setTextMatrix(row, 4, m || f ? sheetText(m.value_or(0) + f.value_or(0)) : QString());
}

// Fills column 4 of the death rates from the male and female rates and the populations of the same
// age row. It reads the population sheet as it stands, confirmed or not.
void NewFrmInputs::updateAsdrPersons()
{
    grid::FlexGridModel &a = msflgASDR->model();
    const std::vector<AgeRow> pop = populationRows();
    for (int r = 1; r < a.rows(); ++r) {
        const QString m = a.textMatrix(r, 2), f = a.textMatrix(r, 3);
        // Without a rate for either sex the persons cell is cleared, so that an earlier result
        // does not linger.
        if (m.trimmed().isEmpty() && f.trimmed().isEmpty()) {
            a.setTextMatrix(r, 4, QString());
            continue;
        }
        double pm = 0, pf = 0;
        // Age rows are paired by the number in column 0, not by their position. The first test is
        // needed because two empty optionals compare equal, which would pair rows whose age is
        // unreadable. Without a partner both populations stay 0.
        for (const AgeRow &p : pop)
            if (sheetNumber(p.bai) && sheetNumber(p.bai) == sheetNumber(a.textMatrix(r, 0))) {
                pm = sheetNumber(p.male).value_or(0);
                pf = sheetNumber(p.female).value_or(0);
            }
        // Rounded to five decimals: 0.0123456 becomes 1234.56, then 1235, then 0.01235. In the
        // default rounding mode nearbyint takes exact halves to the even neighbour, unlike
        // std::round.
        a.setTextMatrix(r, 4, sheetText(std::nearbyint(personsRate(m, f, pm, pf) * 1e5) / 1e5));
    }
}

void NewFrmInputs::updateSubtabs()
{
    // The death rates and parameters follow the population: their sub-tabs open once it holds a value.
    bool any = false;
    const grid::FlexGridModel &g = msflgPop->model();
    // Looks at the text of the male and female cells only and stops at the first one that is not
    // blank; it need not be a number.
    for (int r = 1; r < g.rows() && !any; ++r)
        any = !g.textMatrix(r, 2).trimmed().isEmpty() || !g.textMatrix(r, 3).trimmed().isEmpty();
    // Works both ways: emptying the whole population sheet closes the two sub-tabs again.
    DemogphSubtab->setTabEnabled(1, any);
    DemogphSubtab->setTabEnabled(2, any);
}

// Writes the cell that cmdDPConfm_Click later reads as the first parameter, and marks the sheet as
// changed because the value is not stored yet.
void NewFrmInputs::chooseModelRegion(const QString &region)
{
    msflgDP->model().setTextMatrix(1, 0, region);
    m_dirty[Dp] = true;
}

// ---- what the sheets hold

std::vector<AgeRow> NewFrmInputs::populationRows() const
{
    // Hands over columns 0 to 3 as text, so a blank cell remains distinct from 0. The persons
    // column is left out because it is derived.
    std::vector<AgeRow> out;
    const grid::FlexGridModel &g = msflgPop->model();
    for (int r = 1; r < g.rows(); ++r)
        out.push_back({g.textMatrix(r, 0), g.textMatrix(r, 1), g.textMatrix(r, 2), g.textMatrix(r, 3)});
    return out;
}

// Has the same shape as populationRows(), which lets importAgeSheet treat both sheets alike.
std::vector<AgeRow> NewFrmInputs::asdrRows() const
{
    std::vector<AgeRow> out;
    const grid::FlexGridModel &g = msflgASDR->model();
    for (int r = 1; r < g.rows(); ++r)
        out.push_back({g.textMatrix(r, 0), g.textMatrix(r, 1), g.textMatrix(r, 2), g.textMatrix(r, 3)});
    return out;
}

void NewFrmInputs::cmdPopConfm_Click()
{
    const StudyContext &ctx = m_wb->ctx;
    const QString overwrite = QStringLiteral("There is data present in the destination table pertaining to the ")
                              + ctx.sBPUDscrptr + QStringLiteral(" selected.Do you wish to change the existing data?");
    // Declared outside the block so that the status line is already hidden when a message about
    // the result appears.
    ConfirmResult r;
    {
        // The status line stands while the rows are checked and written, and goes whatever the outcome.
        struct Status {
            QLabel *label;
            explicit Status(QLabel *l) : label(l)
            {
                label->show();
                // Painted at once, because show() alone would wait for the event loop, which is
                // held up while the rows are checked and written.
                label->repaint();
            }
            ~Status() { label->hide(); }
        } status(lblMsg);
        r = confirmPopulation(*m_db, m_wb->bpuId, ctx.iBDSYear, populationRows(), txtMul->text(),
                              [&] { return yes(overwrite); });
    }
    if (r.outcome == ConfirmOutcome::Refused) {
        showFault(Pop, r.fault->row, r.fault->col, r.fault->message);
        // A negative row means the fault belongs to no grid row, and the focus goes to the
        // multiplier. This comes after showFault so that the box keeps the focus.
        if (r.fault->row < 0)
            txtMul->setFocus();
        return;
    }
    // When the user declines, the sheet stays marked as changed, and the next enterDemographics()
    // keeps its values.
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    m_dirty[Pop] = false;
    m_typing[Pop] = false;
    // The callback is optional and runs only after a successful store, before the user is told.
    if (m_env.rebuildPopulation)
        m_env.rebuildPopulation();
    ui::prompter().msgBox(
        QStringLiteral("The data in the grid is successfully stored in the DatPop Table of database  ") + m_db->path(),
        ui::vbInformation);
    DemogphSubtab->setTabEnabled(1, true);
    DemogphSubtab->setTabEnabled(2, true);
}

// Passes the population rows along with the rates, taken from the sheet and not from the database,
// so unconfirmed population values take part as well.
void NewFrmInputs::cmdASDRConfm_Click()
{
    const StudyContext &ctx = m_wb->ctx;
    const QString overwrite = QStringLiteral("There is data present in the destination table pertaining to the ")
                              + ctx.sBPUDscrptr + QStringLiteral(" selected.Do you wish to change the existing data?");
    const ConfirmResult r = confirmAsdr(*m_db, m_wb->bpuId, ctx.iBDSYear, asdrRows(), populationRows(),
                                        txtDmntr->text(), [&] { return yes(overwrite); });
    if (r.outcome == ConfirmOutcome::Refused) {
        showFault(Asdr, r.fault->row, r.fault->col, r.fault->message);
        // As with the population, a fault outside the rows leads to the box above the sheet, here
        // the denominator.
        if (r.fault->row < 0)
            txtDmntr->setFocus();
        return;
    }
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    m_dirty[Asdr] = false;
    m_typing[Asdr] = false;
    if (m_env.rebuildDeaths)
        m_env.rebuildDeaths();
    ui::prompter().msgBox(
        QStringLiteral("The data in the grid is successfully stored in the DatASDR Table of database  ") + m_db->path(),
        ui::vbInformation);
}

// The parameters occupy a single grid row, row 1, with the model region in column 0. The sheet
// loses its changed mark only when the outcome is Stored.
void NewFrmInputs::cmdDPConfm_Click()
{
    StudyContext &ctx = m_wb->ctx;
    const grid::FlexGridModel &g = msflgDP->model();
    const DemogParams p{g.textMatrix(1, 0), g.textMatrix(1, 1), g.textMatrix(1, 2)};
    const QString update = QStringLiteral("There is data exist in the  DatDmgphyPrmtrs Table for the  ") + m_wb->bpuId
                           + QStringLiteral("  ") + QString::number(ctx.iBDSYear)
                           + QStringLiteral("  Do you want to update the data with new changes ");
    const ConfirmResult r = confirmDemogParams(*m_db, ctx, m_wb->bpuId, ctx.iBDSYear, p,
                                               [&] { return yes(update, ui::vbInformation); });
    if (r.outcome == ConfirmOutcome::Refused) {
        ui::prompter().msgBox(r.fault->message, ui::vbExclamation, QStringLiteral("VORN"));
        // The fault needs to name only a column, as there is just one row of values. The cell is
        // selected after the message closes, so the user returns straight to it.
        msflgDP->model().setRow(1);
        msflgDP->model().setCol(r.fault->col);
        msflgDP->setFocus();
        return;
    }
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    m_dirty[Dp] = false;
    m_typing[Dp] = false;
    ui::prompter().msgBox(QStringLiteral("Data in the table DatDmgphyPrmtrs is updated successfully"),
                          ui::vbInformation);
}

} // namespace vorn
