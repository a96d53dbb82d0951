// The age-fraction dialog.
#include "workbench/FrmAGFrctn.h"
#include "setup/EntryRule.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Twips.h"
#include "util/mnupopup.h"
#include "workbench/AgeFraction.h"
#include "workbench/SheetValues.h"
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// The caller's age-sex groups, then the fraction typed for each, from 0 to 1.
grid::GridColumns fractionColumns()
{
    // The position in this table is the column index: 0 is the label and 1 the fraction. MakeAgp
    // and cmdOK_Click use those two numbers directly, so a change of order here has to be made
    // there too.
    return {{QStringLiteral("Age-sex group"), 1400, grid::readOnlyCells()},
            {QStringLiteral("Fraction"), 1200, entryRule(Entry::Share)}};
}

} // namespace

FrmAGFrctn::FrmAGFrctn(QWidget *parent) : QWidget(parent, Qt::Dialog)
{
    // Closing destroys the dialog, so the handlers below touch no member once close() has been
    // called.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Fraction Of AgeInterval."));
    auto *layout = new QVBoxLayout(this);
    grdFrction = new grid::FlexGrid(this);
    grdFrction->setObjectName(QStringLiteral("grdFrction"));
    grdFrction->model().setFontSize(10);
    layout->addWidget(grdFrction, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Close"), this);
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    row->addWidget(cmdOK);
    row->addWidget(cmdCancel);
    layout->addLayout(row);
    resize(ui::twipsToPixels(3600, 4200));
    connect(cmdOK, &QPushButton::clicked, this, [this] { ui::guardHandler([&] { cmdOK_Click(); }, ui::plainError()); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The age-sex groups are the caller's; each fraction lies from 0 to 1.
    grid::GridContract fractions = grid::GridContract::editable(entryRule(Entry::Share));
    grdFrction->declare(grid::declareColumns(fractions, fractionColumns()));
    popUpOnRightButton(this, grdFrction);
    // A fraction finished by Enter or left shows as its number ("1." as 1), as the sheet it goes to shows it.
    connect(grdFrction, &grid::FlexGrid::cellEntered, this, [this](int row, int col) { showAsNumber(row, col); });
    // The signal's cell is taken from the model's current row and column, so this relies on them
    // still naming the cell being left.
    connect(&grdFrction->model(), &grid::FlexGridModel::leaveCell, this,
            [this] { showAsNumber(grdFrction->model().row(), grdFrction->model().col()); });
    ui::KeyPreview::closeOnEscape(this);
    // Fractions typed and not applied with OK are asked about before the window closes.
    ui::watchTypedWork(this);
}

// Text that sheetNumber cannot read stays as typed, so cmdOK_Click can quote it in its refusal.
void FrmAGFrctn::showAsNumber(int row, int col)
{
    grid::FlexGridModel &g = grdFrction->model();
    // Only a column that takes typing holds a fraction.
    if (row < g.fixedRows() || row >= g.rows() || col < 0 || col >= int(fractionColumns().size())
        || fractionColumns()[size_t(col)].rule.readOnly)
        return;
    if (const auto f = sheetNumber(g.textMatrix(row, col)))
        g.setTextMatrix(row, col, sheetText(*f));
}

// Must run before the dialog is shown: it remembers the target grid and column for cmdOK_Click and
// starts with empty fractions.
void FrmAGFrctn::MakeAgp(grid::FlexGrid &caller, int ageColumn)
{
    m_caller = &caller;
    m_ageColumn = ageColumn;
    grid::FlexGridModel &g = grdFrction->model();
    const grid::FlexGridModel &c = caller.model();
    g.setCols(int(fractionColumns().size()));
    // At least one row stays below the heading, so setRow(1) further down has a row to go to. A
    // caller with a heading alone (1 row) gives 2 rows here, the second one blank.
    g.setRows(std::max(2, c.rows()));
    grid::layOutColumns(g, fractionColumns());
    // Row i here stands for row i of the caller. cmdOK_Click relies on this match when it writes
    // the ages back.
    for (int i = 1; i < c.rows(); ++i) {
        g.setTextMatrix(i, 0, c.textMatrix(i, 0));
        g.setTextMatrix(i, 1, QString());
    }
    grid::widenColsToText(*grdFrction);
    g.setRow(1);
    g.setCol(1);
}

// Works in two passes: the first turns the fractions into ages and stops at the first bad one, the
// second writes. A refusal therefore leaves the caller's grid as it was.
void FrmAGFrctn::cmdOK_Click()
{
    // m_caller is a QPointer and turns null when the calling grid is destroyed; there is then
    // nothing to write to.
    if (!m_caller) {
        close();
        return;
    }
    grid::FlexGridModel &g = grdFrction->model();
    grid::FlexGridModel &c = m_caller->model();
    // Every fraction is checked before anything is written: a typed 1.5 never reached Enter's check.
    std::vector<std::pair<int, double>> ages;
    // Both row counts are tested because this grid can be longer than the caller's, as with a
    // caller that has a heading alone.
    for (int i = 1; i < g.rows() && i < c.rows(); ++i) {
        const QString text = g.textMatrix(i, 1);
        // A blank fraction is no error: that row's age in the calling grid is left alone.
        if (text.trimmed().isEmpty())
            continue;
        const auto f = sheetNumber(text);
        // Text that is no number and a fraction that ageFromFraction refuses both end as an empty
        // age, so one message serves both.
        const auto age = f ? ageFromFraction(c.textMatrix(i, 0), *f) : std::nullopt;
        if (!age) {
            ui::prompter().msgBox(
                QStringLiteral("The fraction \"%1\" of %2 must be a number from 0 to 1.").arg(text, c.textMatrix(i, 0)),
                ui::vbExclamation);
            g.setRow(i);
            g.setCol(1);
            grdFrction->setFocus();
            return;
        }
        ages.push_back({i, *age});
    }
    if (m_ageColumn < c.cols())
        for (const auto &[row, age] : ages)
            c.setTextMatrix(row, m_ageColumn, sheetText(age));
    // The fractions are now applied, so the typed-work watch is released first; otherwise close()
    // would ask about them.
    ui::holdTypedWork(this, false);
    close();
}

// Leaves the typed-work watch on, so closing this way can still ask about fractions not applied.
void FrmAGFrctn::cmdCancel_Click()
{
    close();
}

void showAgeFractionDialog(grid::FlexGrid &caller, int ageColumn)
{
    ui::FormRegistry &f = ui::forms();
    const QString name = QStringLiteral("FrmAGFrctn");
    // The grid is filled before the modal show, and nothing opens when the registry gives no form.
    if (auto *dlg = f.form<FrmAGFrctn>(name)) {
        dlg->MakeAgp(caller, ageColumn);
        f.showModal(name);
    }
}

} // namespace vorn
