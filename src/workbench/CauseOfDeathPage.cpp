// The inputs window's cause-of-death sheet: its layout, entering it with its stored-input check, its totals, its
// import and its Confirm.
#include "workbench/CauseOfDeathPage.h"
#include "setup/EntryRule.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Notice.h"
#include "workbench/NewFrmInputsHelpers.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace vorn {

using namespace inputswin;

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
    grid::ColumnRule proportion = entryRule(Entry::Share);
    proportion.saysRange = QStringLiteral("Value should be less than or equal to 1 or greater than or equal to 0");
    m_cod = addSheet(msflgCOD,
                     {.firstCol = 2, .colsAfter = 2, .rowsAfter = 1, .values = proportion, .table = "Cause of Death"});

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
    g.setRows(m + 2);
    g.setCols(labels + 4);
    g.setFixedCols(2);
    g.setTextMatrix(0, 0, QStringLiteral("COBCd"));
    g.setTextMatrix(0, 1, QStringLiteral("COBName"));
    for (int i = 0; i < m; ++i) {
        g.setTextMatrix(i + 1, 0, setup.causeCodes[i]);
        g.setTextMatrix(i + 1, 1, setup.causeNames[i]);
    }
    g.setTextMatrix(m + 1, 0, QStringLiteral("Total"));
    g.setTextMatrix(m + 1, 1, QStringLiteral("All"));
    for (int k = 0; k < labels; ++k)
        g.setTextMatrix(0, k + 2, setup.codLabels[k]);
    g.setTextMatrix(0, labels + 2, QStringLiteral("F0-w"));
    g.setTextMatrix(0, labels + 3, QStringLiteral("M0-w"));
    const VornSettings &s = wb.settings;
    g.setColWidth(0, s.sicc1 > 0 ? s.sicc1 : 900);
    g.setColWidth(1, s.sicc2 > 0 ? s.sicc2 : 4000);
    for (int c = 2; c < g.cols(); ++c) {
        g.setColWidth(c, s.sicc3 > 0 ? s.sicc3 : 800);
        g.setColAlignment(c, grid::flex::AlignRightCenter);
    }
    if (m > 0 && labels > 0) {
        g.setRow(1);
        g.setCol(2);
    }
}

void CauseOfDeathPage::bpuChanged()
{
    grid::FlexGridModel &g = msflgCOD->model();
    for (int r = 1; r < g.rows(); ++r)
        for (int c = 2; c < g.cols(); ++c)
            g.setTextMatrix(r, c, QString());
    if (g.rows() > 2 && g.cols() > 2) {
        g.setRow(1);
        g.setCol(2);
    }
    m_codStored = false;
    scrollSheetsHome();
    updateConfirmButtons();
    m_codReload = true;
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
    if (!m_codReload || isDirty(m_cod))
        return;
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
        if (ui::prompter().msgBox(question, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes) {
            ui::prompter().msgBox(QStringLiteral("You have to change the Population and death Age group values "
                                                 "according to the ASG values which you are going to import, Please "
                                                 "change YLL values"),
                                  ui::vbInformation);
            wb.sendToStudySetup();
            return;
        }
        deleteCauseRows(wb.db, wb.bpuId, ctx.iBDSYear, s.mismatchedCauses);
        s = loadCauseOfDeath(wb.db, wb.bpuId, ctx.iBDSYear, setup().causeCodes, setup().codLabels);
    }
    grid::FlexGridModel &g = msflgCOD->model();
    for (int r = 0; r < int(s.cells.size()); ++r)
        for (int k = 0; k < s.cells[size_t(r)].size(); ++k)
            g.setTextMatrix(r + 1, k + 2, s.cells[size_t(r)][k]);
    m_codStored = s.anyStored;
    updateCodTotals();
    fitSheets();
    m_codReload = false;
    msflgCOD->setFocus();
}

void CauseOfDeathPage::updateCodTotals()
{
    grid::FlexGridModel &g = msflgCOD->model();
    const int last = g.rows() - 1, fCol = g.cols() - 2, mCol = g.cols() - 1;
    if (last < 1 || fCol < 2)
        return;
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
    for (int r = 1; r < last; ++r) {
        double f = 0, m = 0;
        bool anyF = false, anyM = false;
        for (int c = 2; c < fCol; ++c) {
            const auto v = sheetNumber(g.textMatrix(r, c));
            if (!v)
                continue;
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
    for (int r = 0; r < sheet.causes.size(); ++r) {
        QStringList row;
        for (int k = 0; k < sheet.labels.size(); ++k)
            row << g.textMatrix(r + 1, k + 2);
        sheet.cells.push_back(row);
    }
    return sheet;
}

void CauseOfDeathPage::cmdConfmCOD_Click()
{
    if (!codToStore())
        return;
    const StudyContext &ctx = wb.ctx;
    const CodSheet sheet = codSheet();
    updateCodTotals();
    const QString totals = QStringLiteral("The sum total for a particular age-sex group should be equal to 1.There "
                                          "are some columns for which the total is not equal to 1.Do you want to "
                                          "confirm the changes anyway?");
    const QString overwrite = QStringLiteral("The data for this ") + ctx.sBPUDscrptr
                              + QStringLiteral(" is already existing.Do you wish to modify it?");
    const ConfirmResult r = confirmCauseOfDeath(
        wb.db, wb.bpuId, ctx.iBDSYear, sheet, [&] { return yes(totals); },
        [&] {
            // Confirm was pressed to store: Enter says so again.
            return ui::prompter().msgBox(overwrite, ui::vbYesNo + ui::vbQuestion) == ui::vbYes;
        });
    if (r.outcome == ConfirmOutcome::Refused) {
        showFault(m_cod, r.fault->row, r.fault->col + 2, r.fault->message);
        return;
    }
    if (r.outcome != ConfirmOutcome::Stored)
        return;
    stored(m_cod);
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
    if (in.fault) {
        ui::showNotices({*in.fault});
        return;
    }
    grid::FlexGridModel &g = msflgCOD->model();
    for (int r = 0; r < int(in.cells.size()); ++r)
        for (int k = 0; k < in.cells[size_t(r)].size(); ++k)
            g.setTextMatrix(r + 1, k + 2, in.cells[size_t(r)][k]);
    updateCodTotals();
    fitSheets();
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
