// The inputs window's cause-of-death sheet: its layout, entering it with its stored-input check, its totals, its
// import and its Confirm.
#include "workbench/CauseOfDeathPage.h"
#include "setup/EntryRule.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/ui/Notice.h"
#include "workbench/NewFrmInputsHelpers.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

using namespace inputswin;

namespace {

// The sheet's columns: the cause's code and name, then a proportion per YLL age-sex group, then each cause's
// female and male sums, which the sheet derives. A width the settings give replaces the default.
int widthOr(int setting, int width)
{
    // A setting of zero or less counts as not given: with the default 900, a setting of 0 gives
    // 900 and one of 1200 gives 1200.
    return setting > 0 ? setting : width;
}

grid::GridColumns causeColumns(const VornSettings &s)
{
    // The length of this list becomes m_groupCol, the first value column, so a column added at the
    // end moves the value cells along. layOut writes the code and the name into columns 0 and 1,
    // so these two have to stay first.
    return {{QStringLiteral("COBCd"), widthOr(s.sicc1, 900), grid::readOnlyCells()},
            {QStringLiteral("COBName"), widthOr(s.sicc2, 4000), grid::readOnlyCells()}};
}

grid::GridColumn groupColumn(const QString &group, const VornSettings &s)
{
    // buildControls takes the same rule for the whole sheet by calling this with an empty group,
    // so the sheet's values and the single columns follow one rule.
    grid::ColumnRule proportion = entryRule(Entry::Share);
    proportion.saysRange = QStringLiteral("Value should be less than or equal to 1 or greater than or equal to 0");
    return {group, widthOr(s.sicc3, 800), proportion};
}

grid::GridColumns sumColumns(const VornSettings &s)
{
    // Female before male: updateCodTotals takes the first of these columns for the F sum and the
    // one after it for the M sum.
    return {{QStringLiteral("F0-w"), widthOr(s.sicc3, 800), grid::readOnlyCells()},
            {QStringLiteral("M0-w"), widthOr(s.sicc3, 800), grid::readOnlyCells()}};
}

} // namespace

CauseOfDeathPage::CauseOfDeathPage(WorkbenchContext &context, SheetPageShared &shared, QWidget *parent)
    : InputSheetPage(context, shared, parent)
{
    buildControls();
}

void CauseOfDeathPage::buildControls()
{
    auto *cl = new QVBoxLayout(this);
    lblBPUDesc3 = new QLabel(this);
    cl->addWidget(lblBPUDesc3);
    msflgCOD = sheetGrid(QStringLiteral("msflgCOD"), this);
    cl->addWidget(msflgCOD, 1);
    cl->addWidget(new QLabel(QStringLiteral("Enter Cause-Specific Mortality Proportions(CSMP) only.CSMP figures in "
                                            "each column should add upto 1."),
                             this));
    {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        cmdConfmCOD = plainButton(QStringLiteral("&Confirm"), this);
        cmdCODImprt = plainButton(QStringLiteral("&Import"), this);
        cmdAddTot = plainButton(QStringLiteral("&Add Totals"), this);
        cmdChckTot = plainButton(QStringLiteral("C&heck Totals"), this);
        for (QPushButton *b : {cmdConfmCOD, cmdCODImprt, cmdAddTot, cmdChckTot})
            row->addWidget(b);
        cl->addLayout(row);
    }
    // The value cells: a proportion per cause and group; the totals row and the two sums are derived.
    m_groupCol = int(causeColumns(wb.settings).size());
    // The sheet's frame leaves out what is derived: the sum columns on the right and the totals
    // row at the bottom. The returned m_cod is the handle by which the other methods ask for, set
    // and clear the sheet's unsaved state.
    m_cod = addSheet(msflgCOD, {.firstCol = m_groupCol,
                                .colsAfter = int(sumColumns(wb.settings).size()),
                                .rowsAfter = 1,
                                .values = groupColumn(QString(), wb.settings).rule,
                                .table = "Cause of Death"});

    auto click = [this](QPushButton *b, void (CauseOfDeathPage::*fn)()) {
        connect(b, &QPushButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
    };
    click(cmdConfmCOD, &CauseOfDeathPage::cmdConfmCOD_Click);
    click(cmdAddTot, &CauseOfDeathPage::cmdAddTot_Click);
    click(cmdChckTot, &CauseOfDeathPage::cmdChckTot_Click);
    click(cmdCODImprt, &CauseOfDeathPage::cmdCODImprt_Click);
}

void CauseOfDeathPage::layOut()
{
    const WorkbenchSetup &setup = this->setup();
    grid::FlexGridModel &g = msflgCOD->model();
    const int m = int(setup.causeCodes.size());
    const int labels = int(setup.codLabels.size());
    g.clear();
    const VornSettings &s = wb.settings;
    const grid::GridColumns sums = sumColumns(s);
    // One heading row, one row per cause and the totals row. With 3 causes and 4 groups the grid
    // has 5 rows and 2 + 4 + 2 = 8 columns.
    g.setRows(m + 2);
    g.setCols(m_groupCol + labels + int(sums.size()));
    g.setFixedCols(m_groupCol);
    grid::layOutColumns(g, causeColumns(s));
    for (int i = 0; i < m; ++i) {
        g.setTextMatrix(i + 1, 0, setup.causeCodes[i]);
        g.setTextMatrix(i + 1, 1, setup.causeNames[i]);
    }
    g.setTextMatrix(m + 1, 0, QStringLiteral("Total"));
    g.setTextMatrix(m + 1, 1, QStringLiteral("All"));
    for (int k = 0; k < labels; ++k)
        grid::layOutColumns(g, {groupColumn(setup.codLabels[k], s)}, m_groupCol + k);
    grid::layOutColumns(g, sums, m_groupCol + labels);
    for (int c = m_groupCol; c < g.cols(); ++c)
        g.setColAlignment(c, grid::flex::AlignRightCenter);
    // Without causes, row 1 would be the totals row, and without groups m_groupCol would be a sum
    // column, so the current cell is placed only when there is a value cell to hold it.
    if (m > 0 && labels > 0) {
        g.setRow(1);
        g.setCol(m_groupCol);
    }
}

void CauseOfDeathPage::bpuChanged()
{
    grid::FlexGridModel &g = msflgCOD->model();
    // Blanks the values together with the totals row and the sums; the headings and the causes
    // stay, so no new layout is needed.
    for (int r = 1; r < g.rows(); ++r)
        for (int c = m_groupCol; c < g.cols(); ++c)
            g.setTextMatrix(r, c, QString());
    // More than two rows means that at least one cause stands between the heading and the totals
    // row.
    if (g.rows() > 2 && g.cols() > m_groupCol) {
        g.setRow(1);
        g.setCol(m_groupCol);
    }
    // Has to come before updateConfirmButtons: on a blank sheet, Confirm would stay enabled if the
    // previous unit's rows still counted as stored and the sheet as edited.
    m_codStored = false;
    scrollSheetsHome();
    updateConfirmButtons();
    // Nothing is read from the database here; the flag makes the next entered() load the new
    // unit's proportions.
    m_codReload = true;
    // entered() does not load over unsaved edits, so edits left from the previous unit would keep
    // the new unit's data from appearing.
    dropEdits();
    if (!wb.bpuId.isEmpty())
        lblBPUDesc3->setText(bpuCaption(wb.ctx, wb.bpuName, wb.bpuId));
}

void CauseOfDeathPage::cellChanged(int, int)
{
    fitSheets();
    updateCodTotals();
    updateConfirmButtons();
}

void CauseOfDeathPage::cleared(int)
{
    updateCodTotals();
}

void CauseOfDeathPage::entered()
{
    const StudyContext &ctx = wb.ctx;
    lblBPUDesc3->setText(bpuCaption(ctx, wb.bpuName, wb.bpuId) + QStringLiteral("    ") + studyCaption(ctx));
    // Stored data is read once after a change of unit. Coming back to the sheet later keeps what
    // it shows, and unsaved edits are not overwritten.
    if (!m_codReload || isDirty(m_cod))
        return;
    // Held in an optional so that the wait cursor can be ended by reset() before the question
    // below is shown, not at the end of the method.
    std::optional<WaitCursor> busy(std::in_place);
    CodSheet s = loadCauseOfDeath(wb.db, wb.bpuId, ctx.iBDSYear, setup().causeCodes, setup().codLabels,
                                  m_shared.progress);
    busy.reset();
    if (!s.mismatchedCauses.isEmpty()) {
        const QString question
            = QStringLiteral("The cause-of-death proportions stored for ") + wb.bpuId + QStringLiteral(" in ")
              + QString::number(ctx.iBDSYear) + QStringLiteral(" for the cause(s) ")
              + s.mismatchedCauses.join(QStringLiteral(", "))
              + QStringLiteral(" are not for the study's YLL age-sex groups (")
              + setup().codLabels.join(QStringLiteral(", "))
              + QStringLiteral(").\rYes deletes the stored proportions of these causes only; No keeps them and opens "
                               "Study Setup to change the age groups.");
        // "No" is the default button, so pressing Enter keeps the stored rows.
        if (ui::prompter().msgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes) {
            ui::prompter().msgBox(QStringLiteral("You have to change the Population and death Age group values "
                                                 "according to the ASG values which you are going to import, Please "
                                                 "change YLL values"),
                                  ui::vbInformation);
            wb.sendToStudySetup();
            // Leaves m_codReload set and the cells unfilled, so the next entry loads and asks
            // again.
            return;
        }
        deleteCauseRows(wb.db, wb.bpuId, ctx.iBDSYear, s.mismatchedCauses);
        // Read again because the first result was taken before the rows were deleted.
        s = loadCauseOfDeath(wb.db, wb.bpuId, ctx.iBDSYear, setup().causeCodes, setup().codLabels);
    }
    grid::FlexGridModel &g = msflgCOD->model();
    for (int r = 0; r < int(s.cells.size()); ++r)
        for (int k = 0; k < s.cells[size_t(r)].size(); ++k)
            g.setTextMatrix(r + 1, m_groupCol + k, s.cells[size_t(r)][k]);
    // Remembers that rows exist in the database, so that a sheet the user empties can still be
    // confirmed in order to delete them.
    m_codStored = s.anyStored;
    updateCodTotals();
    fitSheets();
    // Cleared only once the cells are filled: if loading throws, the next entry tries again.
    m_codReload = false;
    msflgCOD->setFocus();
}

void CauseOfDeathPage::updateCodTotals()
{
    grid::FlexGridModel &g = msflgCOD->model();
    // Positions are counted from the grid's end. With 2 cause columns, 4 groups and 2 sums there
    // are 8 columns, so the F sum is column 6 and the M sum column 7; the last row holds the
    // totals.
    const int last = g.rows() - 1, fCol = g.cols() - int(sumColumns(wb.settings).size()), mCol = fCol + 1;
    // Before layOut has run, the grid may be too small to have a totals row or sum columns.
    if (last < 1 || fCol < m_groupCol)
        return;
    for (int c = m_groupCol; c < fCol; ++c) {
        double sum = 0;
        bool any = false;
        // Cells that give no number are passed over. A column without a single number gets a blank
        // total, which keeps it apart from one whose numbers add up to 0.
        for (int r = 1; r < last; ++r)
            if (const auto v = sheetNumber(g.textMatrix(r, c))) {
                sum += *v;
                any = true;
            }
        // Shown to 12 decimals, so that adding up does not show as 0.750000000000001.
        g.setTextMatrix(last, c, any ? sheetText(std::round(sum * 1e12) / 1e12) : QString());
    }
    for (int r = 1; r < last; ++r) {
        double f = 0, m = 0;
        bool anyF = false, anyM = false;
        for (int c = m_groupCol; c < fCol; ++c) {
            const auto v = sheetNumber(g.textMatrix(r, c));
            if (!v)
                continue;
            // The heading's first letter decides: F15-29 adds to F0-w, and a heading with any
            // other first letter adds to M0-w.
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

bool CauseOfDeathPage::codToStore() const
{
    // Values to write, or stored rows that emptied cells are to delete.
    const CodSheet sheet = codSheet();
    // One cell that is not blank is enough, whether edited or not, so a sheet just loaded can be
    // confirmed as well.
    for (const QStringList &row : sheet.cells)
        for (const QString &t : row)
            if (!t.trimmed().isEmpty())
                return true;
    return isDirty(m_cod) && m_codStored;
}

void CauseOfDeathPage::updateConfirmButtons()
{
    cmdConfmCOD->setEnabled(codToStore());
}

CodSheet CauseOfDeathPage::codSheet() const
{
    CodSheet sheet;
    sheet.labels = setup().codLabels;
    sheet.causes = setup().causeCodes;
    const grid::FlexGridModel &g = msflgCOD->model();
    // Takes the cell texts as they stand, without the totals row and the sums. Row r + 1 belongs
    // to cause r only as long as the grid was laid out from the same setup.
    for (int r = 0; r < sheet.causes.size(); ++r) {
        QStringList row;
        for (int k = 0; k < sheet.labels.size(); ++k)
            row << g.textMatrix(r + 1, m_groupCol + k);
        sheet.cells.push_back(row);
    }
    return sheet;
}

void CauseOfDeathPage::cmdConfmCOD_Click()
{
    // The same test that enables the button, so a call by another way stores nothing either.
    if (!codToStore())
        return;
    const StudyContext &ctx = wb.ctx;
    const CodSheet sheet = codSheet();
    updateCodTotals();
    const QString totals = QStringLiteral("The sum total for a particular age-sex group should be equal to 1. There "
                                          "are some columns for which the total is not equal to 1. Do you want to "
                                          "confirm the changes anyway?");
    const QString overwrite = QStringLiteral("The data for this ") + ctx.sBPUDscrptr
                              + QStringLiteral(" is already existing. Do you wish to modify it?");
    // Both questions are passed as callbacks, so they appear only if confirmCauseOfDeath calls
    // them. The first is about column totals other than 1, the second about replacing existing
    // data.
    const ConfirmResult r = confirmCauseOfDeath(
        wb.db, wb.bpuId, ctx.iBDSYear, sheet, [&] { return yes(totals); },
        [&] {
            // Confirm was pressed to store: Enter says so again.
            return ui::prompter().msgBox(overwrite, ui::vbYesNo + ui::vbQuestion) == ui::vbYes;
        });
    // A refusal must carry its fault, which is dereferenced here without a test.
    if (r.outcome == ConfirmOutcome::Refused) {
        showFault(*r.fault, m_groupCol);
        return;
    }
    if (r.outcome == ConfirmOutcome::Declined)
        declined();
    // After anything but a completed store, the sheet keeps its unsaved state and can be confirmed
    // again.
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    stored(m_cod);
    // Confirming an emptied sheet writes no rows, so nothing counts as stored any more and the
    // next line disables Confirm.
    m_codStored = r.written > 0;
    updateConfirmButtons();
    ui::prompter().msgBox(
        QStringLiteral("The data in the grid is successfully stored in the DatCSM Table of the database ")
            + wb.db.path(),
        ui::vbInformation);
}

void CauseOfDeathPage::cmdAddTot_Click()
{
    updateCodTotals();
}

void CauseOfDeathPage::cmdChckTot_Click()
{
    updateCodTotals();
    // The check adds up the value cells again through codSheet(); it does not read the totals row,
    // whose figures are rounded for display.
    if (totalsAreOne(codSheet()))
        ui::prompter().msgBox(QStringLiteral("All the subtotals for the various age-sex groups are equal to 1."),
                              ui::vbInformation);
    else
        ui::prompter().msgBox(
            QStringLiteral("Please check the entries for each Age-Sex Group. The subtotals for some columns "
                           "are not equal to 1."),
            ui::vbExclamation);
}

void CauseOfDeathPage::cmdCODImprt_Click()
{
    const std::optional<ImportRequest> request = askImport(
        QStringLiteral("Cause of Death data"),
        QStringLiteral("Are you sure that the %KIND% selected is in the format '") + wb.ctx.sBPUDscrptr
            + QStringLiteral(",Year,COB Code,and CSMs with respect to the various ASGs as shown in the "
                             "grid?"),
        QStringLiteral("Import Cause of Death Data from table"));
    if (!request)
        return;
    const CodImport in = importCauseOfDeath(*request, codSheet());
    // Tested before any cell is written, so a failed import leaves the sheet as it was.
    if (in.fault) {
        ui::showNotices({*in.fault});
        return;
    }
    grid::FlexGridModel &g = msflgCOD->model();
    for (int r = 0; r < int(in.cells.size()); ++r)
        for (int k = 0; k < in.cells[size_t(r)].size(); ++k)
            g.setTextMatrix(r + 1, m_groupCol + k, in.cells[size_t(r)][k]);
    updateCodTotals();
    fitSheets();
    // The imported proportions are only on the sheet until Confirm. Marked as edited, they are not
    // overwritten by a load when the sheet is entered again.
    setDirty(m_cod, true);
    if (in.note)
        ui::showNotices({*in.note});
    ui::prompter().msgBox(
        QStringLiteral(
            "Import successfully completed.\rThe proportions of %1 of the %2 causes were read; confirm them to store them.")
            .arg(in.causes)
            .arg(setup().causeCodes.size()),
        ui::vbInformation);
}

} // namespace vorn
