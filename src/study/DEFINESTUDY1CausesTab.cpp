// DEFINESTUDY1: the causes tab: the current study's causes with their ticks and the whole-column commands.
#include "study/DEFINESTUDY1.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Twips.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace vorn {

void DEFINESTUDY1::bindCauseGrid()
{
    Data3->bind(m_env.ctx.sBDSId);
    setupState.bCauseDbOpen = true;
    sizeCauseColumns();
    const bool any = Data3->rowCount() > 0;
    for (QPushButton *b : {CmdSlctCauseGrps, CmdUnSlctCauseGrps, CmdSwpCauses})
        b->setEnabled(any);
    txtcstudy->setText(m_env.ctx.sBDSId);
}

void DEFINESTUDY1::sizeCauseColumns()
{
    // The settings' widths (code, name, every further column), widened where the header or a cell would be cut.
    const VornSettings &s = m_env.settings;
    for (int c = 0; c < Data3->columnCount(); ++c) {
        const int twips = c == 0 ? s.sscc1 : c == 1 ? s.sscc2 : s.sscc3;
        DbGridCauseGrps->resizeColumnToContents(c);
        DbGridCauseGrps->setColumnWidth(c, std::max(ui::twipsToPixelsX(twips), DbGridCauseGrps->columnWidth(c)));
    }
}

void DEFINESTUDY1::CmdSlctCauseGrps_Click()
{
    ui::guardHandler(
        [this] {
            Data3->selectAll();
            CmdApply_Click();
        },
        handlerError());
}

void DEFINESTUDY1::CmdUnSlctCauseGrps_Click()
{
    ui::guardHandler(
        [this] {
            Data3->unselectAll();
            CmdApply_Click();
        },
        handlerError());
}

void DEFINESTUDY1::CmdSwpCauses_Click()
{
    ui::guardHandler(
        [this] {
            Data3->swapAll();
            CmdApply_Click();
        },
        handlerError());
}

void DEFINESTUDY1::DbGridCauseGrps_DblClick(const QModelIndex &index)
{
    ui::guardHandler(
        [&] {
            if (index.isValid() && index.column() == 2)
                Data3->toggle(index.row());
            CmdApply_Click();
        },
        handlerError());
}

} // namespace vorn
