// DEFINESTUDY1: the sequela tab: a viewer of the sequela dictionary and the causes each sequela is mapped to.
#include "study/DEFINESTUDY1.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/GridColumns.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace vorn {

// Steps through the sequela dictionary and shows the causes of the entry selected. The combo's
// index drives everything: a change of it runs LstSqlacd_Click, which rebuilds the grid and sets
// the step buttons at the ends. The move methods set the index first and the buttons afterwards,
// so their own settings win.
grid::GridColumns DEFINESTUDY1::sequelaCauseColumns()
{
    return {{QStringLiteral("Cobcd"), 2000}, {QStringLiteral("Cobcdname"), 7000}};
}

void DEFINESTUDY1::ListFill()
{
    // The list is filled afresh at each entry, so no sequela is listed twice.
    const QSignalBlocker block(LstSqlacd);
    LstSqlacd->clear();
    for (const SequelaEntry &e : sequelaList(m_env.db.dbMain))
        LstSqlacd->addItem(e.text(), e.code);
    // The blocker is still active, so this selection does not run LstSqlacd_Click; the caller has
    // to fill the grid.
    if (LstSqlacd->count() > 0)
        LstSqlacd->setCurrentIndex(0);
}

void DEFINESTUDY1::LstSqlacd_Click()
{
    ui::guardHandler(
        [this] {
            grid::FlexGridModel &m = MsflxdtCobcd->model();
            m.clear();
            m.setRows(1);
            grid::layOutColumns(m, sequelaCauseColumns());
            const int i = LstSqlacd->currentIndex(), n = LstSqlacd->count();
            // No selection (-1) is treated like the first entry: there is nothing before it.
            if (i <= 0) {
                CmdPrerec->setEnabled(false);
                Cmdrec->setEnabled(true);
            } else if (i == n - 1) {
                CmdPrerec->setEnabled(true);
                Cmdrec->setEnabled(false);
            }
            if (i < 0)
                return;
            // The code is kept with the entry, so codes of any length are found again.
            const QString code = LstSqlacd->itemData(i).toString();
            txtsqla->setText(sequelaName(m_env.db.dbMain, code));
            const SequelaCauses found = sequelaCauses(m_env.db.dbMain, code);
            ui::showNotices(found.notices);
            // Without causes the grid keeps one blank row under its headings.
            if (found.causes.empty())
                m.setRows(2);
            for (const auto &c : found.causes)
                m.addItem(c.first + QStringLiteral("\t") + c.second);
            setupState.bSqlaRsOpen = true;
        },
        handlerError());
}

void DEFINESTUDY1::CmdMvfst_Click()
{
    if (LstSqlacd->count() == 0)
        return;
    LstSqlacd->setCurrentIndex(0);
    Cmdrec->setEnabled(true);
    CmdPrerec->setEnabled(false);
}

void DEFINESTUDY1::CmdPrerec_Click()
{
    const int i = LstSqlacd->currentIndex();
    if (i <= 0) {
        Cmdrec->setEnabled(true);
        CmdPrerec->setEnabled(false);
        return;
    }
    // Moving from 1 to 0 makes LstSqlacd_Click disable this button, and the lines below enable it
    // again. The next click then finds index 0, moves nothing and disables it.
    LstSqlacd->setCurrentIndex(i - 1);
    Cmdrec->setEnabled(true);
    CmdPrerec->setEnabled(true);
}

void DEFINESTUDY1::Cmdrec_Click()
{
    const int i = LstSqlacd->currentIndex(), n = LstSqlacd->count();
    if (n > 0 && i == n - 1) {
        CmdPrerec->setEnabled(true);
        Cmdrec->setEnabled(false);
        return;
    }
    // From -1 this selects entry 0; an empty list (n = 0) is left alone.
    if (i + 1 < n)
        LstSqlacd->setCurrentIndex(i + 1);
    Cmdrec->setEnabled(true);
    CmdPrerec->setEnabled(true);
}

void DEFINESTUDY1::CmdLastrec_Click()
{
    if (LstSqlacd->count() > 0)
        LstSqlacd->setCurrentIndex(LstSqlacd->count() - 1);
    Cmdrec->setEnabled(false);
    CmdPrerec->setEnabled(true);
}

} // namespace vorn
