// DEFINESTUDY1: the causes tab: the current study's causes with their ticks and the whole-column commands.
#include "study/DEFINESTUDY1.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Twips.h"
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

namespace vorn {

namespace {

// A click on a cause's tick cell toggles it, as Space on the tick that has the focus does; the double-click whose
// first click toggled it applies only (the layout's double-click and its keys).
class TickClicks : public QObject
{
public:
    TickClicks(QTableView *view, std::function<void(int row)> toggle)
        : QObject(view), m_view(view), m_toggle(std::move(toggle))
    {
        view->viewport()->installEventFilter(this);
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QModelIndex i = m_view->currentIndex();
            if (key->key() != Qt::Key_Space || key->modifiers() != Qt::NoModifier || !i.isValid()
                || i.column() != kTickColumn)
                return false;
            m_toggle(i.row());
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_inDoubleClick = true;
            return false;
        }
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (m_inDoubleClick) {
            m_inDoubleClick = false; // the double-click's own release: its first click toggled already
            return false;
        }
        const QModelIndex i = m_view->indexAt(mouse->position().toPoint());
        if (i.isValid() && i.column() == kTickColumn)
            m_toggle(i.row());
        return false;
    }

private:
    static constexpr int kTickColumn = 2;
    QTableView *m_view;
    std::function<void(int)> m_toggle;
    bool m_inDoubleClick = false;
};

} // namespace

void DEFINESTUDY1::wireCauseTicks()
{
    new TickClicks(DbGridCauseGrps, [this](int row) { ui::guardHandler([&] { Data3->toggle(row); }, handlerError()); });
}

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
