// The content-in-memory view: a read-only grid of the lists the results in memory were made for.
#include "results/FrmShwCntMem.h"
#include "platform/grid/GridFit.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Twips.h"
#include "platform/ui/YearHeading.h"
#include "results/ContentInMemory.h"
#include "util/GridArray.h"
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

FrmShwCntMem::FrmShwCntMem(const ComputeSession &session, QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Content In Memory"));
    ui::headWithYear(this);
    setAttribute(Qt::WA_DeleteOnClose);
    move(ui::twipsToPixelsPoint(0, 10));
    m_grid = new grid::FlexGrid(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);

    const vb::VArray table = contentInMemoryTable(session.study->VctrYrLst, session.study->VctrBPULst,
                                                  session.study->MtxDAP);
    grid::FlexGridModel &g = m_grid->model();
    FnArrToGrid(vb::Variant(table), g, 1, 1);
    const int widths[] = {1000, 1000, 1500, 1650};
    for (int c = 0; c < 4; ++c)
        g.setColWidth(c, widths[c]);
    // The widths above hold where the text fits; a DAP set in words and the headings in
    // a wide font need more, and the window grows with its columns rather than hiding them behind a scroll bar.
    grid::widenColsToText(*m_grid);
    const QSize gridSize = ui::twipsToPixels(5300, 1400);
    const bool rowsScroll = grid::heightToShowRows(*m_grid, g.rows()) > gridSize.height();
    m_grid->setMinimumSize(std::max(gridSize.width(), grid::widthToShowAllCols(*m_grid, rowsScroll)),
                           gridSize.height());
    resize(ui::twipsToPixels(5500, 1800).expandedTo(minimumSizeHint()));
    const auto doPop = session.doPop;
    connect(&g, &grid::FlexGridModel::mouseDown, this, [this, doPop](int button, int, float, float) {
        if (button == grid::flex::RightButton && doPop)
            doPop(*m_grid, button);
    });
    connect(&g, &grid::FlexGridModel::keyDown, this, [this](int &key, int) {
        if (key == grid::flex::key::Escape)
            close();
    });
    // Esc closes the window when the window itself gets it.
    ui::KeyPreview::closeOnEscape(this, ui::KeyPreview::Scope::Window);
}

} // namespace vorn
