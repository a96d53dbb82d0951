#include "results/ResultWindowParts.h"
#include "platform/ui/KeyPreview.h"
#include <QMdiArea>
#include <QMdiSubWindow>

namespace vorn {

void wireResultGrid(QWidget *window, grid::FlexGrid *grid, ComputeSession &session)
{
    grid::FlexGridModel &g = grid->model();
    QObject::connect(&g, &grid::FlexGridModel::mouseDown, window, [grid, &session](int button, int, float, float) {
        if (button == grid::flex::RightButton && session.doPop)
            session.doPop(*grid, button);
    });
    QObject::connect(&g, &grid::FlexGridModel::keyPress, window, [window](int &key) {
        if (key == grid::flex::key::Escape)
            window->close();
    });
    ui::KeyPreview::closeOnEscape(window, ui::KeyPreview::Scope::Window);
}

void fillDocumentArea(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        if (QMdiArea *area = sub->mdiArea())
            sub->setGeometry(area->viewport()->rect());
}

} // namespace vorn
