// PrintArr: the paged grid listing on the shared printer.
#include "util/PrintArr.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Printer.h"
#include "platform/ui/UiServices.h"
#include "util/UtilErrors.h"
#include <vector>

namespace vorn {

namespace {

// Coordinates are moved so that the printable area's corner is (1000, 1000).
constexpr double kOrigin = 1000;

struct Listing {
    const grid::FlexGridModel &grid;
    ui::Printer &p;
    QString title;
    double h = 0;
    std::vector<double> x; // left edge of each column

    void titleLine()
    {
        p.setFontName(QStringLiteral("Arial"));
        p.setFontSize(12);
        p.setFontBold(true);
        p.setFontUnderline(true);
        p.setForeColor(Qt::black);
        p.setCurrentX(kOrigin + 1000);
        p.setCurrentY(kOrigin + 500 + 2 * h);
        p.print(title);
    }

    void row(int r, int line)
    {
        if (r == 0) {
            p.setFontSize(10);
            p.setFontBold(true); // the title's underline stays on
        } else {
            p.setFontSize(8);
            p.setFontBold(false);
            p.setFontUnderline(false);
            p.setForeColor(Qt::black);
        }
        for (int c = 1; c < grid.cols(); ++c) {
            p.setCurrentX(kOrigin + x[size_t(c)]);
            p.setCurrentY(kOrigin + 1000 + line * h);
            p.print(grid.textMatrix(r, c));
        }
    }

    void pageNumber(int page)
    {
        p.setCurrentX(kOrigin + p.scaleWidth() / 2 - 500);
        p.setCurrentY(kOrigin + p.paperHeight() - 1500);
        p.print(QStringLiteral("Page No: ") + QString::number(page));
    }
};

} // namespace

void PrintArr(const grid::FlexGridModel &grid, const QString &title)
{
    ui::Printer &p = ui::printer();
    const double oldLeft = p.scaleLeft(), oldTop = p.scaleTop();
    try {
        p.setScaleLeft(kOrigin);
        p.setScaleTop(kOrigin);
        Listing l{grid, p, title, 0, {}};
        l.h = grid.cellHeight();
        double sum = 0;
        for (int c = 0; c < grid.cols(); ++c) {
            l.x.push_back(sum);
            sum += grid.colWidth(c);
        }
        int page = 1;
        l.titleLine();
        int line = 2;
        for (int r = 0; r < grid.rows(); ++r) {
            l.row(r, line);
            ++line;
            // A page full after the last row needs no page of its own.
            if (p.currentY() > p.scaleHeight() - kOrigin && r + 1 < grid.rows()) {
                l.pageNumber(page);
                p.newPage();
                l.titleLine();
                l.row(0, 2);
                line = 3;
                ++page;
            }
        }
        l.pageNumber(page);
        p.endDoc();
    } catch (const std::exception &e) {
        if (p.documentOpen())
            p.killDoc();
        ui::PrompterNotices shown;
        util::notifyError(vb::asVbError(e), &shown);
    }
    p.setScaleLeft(oldLeft);
    p.setScaleTop(oldTop);
}

} // namespace vorn
