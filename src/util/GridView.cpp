// GridView: column widths fitted to a view and the floating F2 editor, the grid helpers that need its window.
#include "util/GridView.h"
#include "platform/grid/FlexGrid.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Twips.h"
#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>
#include <cmath>

namespace vorn {

void FnAutoColWidth(grid::FlexGridModel &grid, bool fit, QWidget *view)
{
    grid.setAllowUserResizing(grid::flex::ResizeBoth);
    grid.setFontSize(10);
    const double fs = grid.fontSize();
    int total = 0;
    for (int c = 0; c < grid.cols(); ++c) {
        qsizetype h = grid.rows() > 0 ? grid.textMatrix(0, c).size() : 0;
        if (h == 0)
            h = 3;
        qsizetype d = 0;
        for (int r = 1; r < grid.rows(); ++r)
            d = std::max(d, grid.textMatrix(r, c).size());
        // A header wider than its values sets the width; the doubled factor for long values under a wide header
        // is what the program's layouts were made with.
        double w;
        if (h > d && d > 1)
            w = fs * std::floor(fs + fs) * double(h + 1) + 75;
        else if (h > d)
            w = fs * std::floor(fs) * double(h + 2) + 75;
        else
            w = fs * std::floor(fs) * double(d) + 100;
        const int twips = int(std::lround(w));
        grid.setColWidth(c, twips);
        total += twips;
    }
    if (fit && view) {
        const int wanted = ui::twipsToPixelsX(total + 300);
        const QWidget *container = view->parentWidget();
        if (!container || wanted <= container->width())
            view->resize(wanted, view->height());
    }
}

void FnPlaceEditBox(grid::FlexGrid &grid, QLineEdit &box, int32_t topOffset, int32_t leftOffset)
{
    grid::FlexGridModel &m = grid.model();
    QFont f = box.font();
    f.setFamily(m.fontName());
    f.setPointSizeF(m.fontSize());
    box.setFont(f);
    m.cellLeft(); // scrolls the cell into view
    m.cellTop();
    const QRect cell = grid.cellRect(m.row(), m.col());
    const QPoint inGrid = grid.viewport()->mapTo(&grid, cell.topLeft());
    const QPoint at = grid.pos() + inGrid + ui::twipsToPixelsPoint(leftOffset, topOffset);
    box.setGeometry(QRect(at, cell.size()));
    box.setText(m.text());
    box.show();
    box.raise();
    box.setCursorPosition(int(box.text().size()));
    box.setFocus();
}

bool FnEditBoxKey(grid::FlexGrid &grid, QLineEdit &box, int keyAscii)
{
    grid::FlexGridModel &m = grid.model();
    if (keyAscii == grid::flex::key::Return) {
        box.hide();
        if (m.rows() > 0 && m.cols() > 0)
            m.setTextMatrix(m.row(), m.col(), QString());
        QCoreApplication::processEvents();
        grid.setFocus();
        QCoreApplication::processEvents();
        const QString typed = box.text();
        for (const QChar ch : typed)
            m.userKeyPress(ch.unicode());
        QCoreApplication::processEvents();
        box.clear();
        return true;
    }
    if (keyAscii == grid::flex::key::Escape) {
        box.clear();
        box.hide();
        grid.setFocus();
        return true;
    }
    return false;
}

} // namespace vorn
