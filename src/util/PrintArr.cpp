// PrintArr: the shared page layout of grid printouts.
#include "util/PrintArr.h"
#include "platform/grid/FlexGridModel.h"
#include "platform/ui/Printer.h"
#include "platform/ui/UiServices.h"
#include "util/SaveTable.h"
#include "util/UtilErrors.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {

namespace {

constexpr double kMargin = 360; // twips inside the printable area, on every side
constexpr double kGap = 180;    // between columns
constexpr double kBodySize = 8, kTitleSize = 12;

// Sets every font property each time, because the printer keeps the last ones set, and the
// textWidth and textHeight calls below measure in that font. Call it before measuring or printing.
void setFont(ui::Printer &p, double size, bool bold)
{
    p.setFontName(QStringLiteral("Arial"));
    p.setFontSize(size);
    p.setFontBold(bold);
    p.setFontUnderline(false);
    p.setForeColor(Qt::black);
}

QString oneLine(QString text)
{
    // The pair goes first: replaced singly, CR and LF would leave two blanks for one line break.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// The state of one print run. measure() must come before bands() and row(), which read the widths
// and heights it fills in. The grid and printer are held by reference and must outlive the run.
struct Layout {
    const grid::FlexGridModel &grid;
    ui::Printer &p;
    GridPrintLayout options;
    std::vector<double> width; // by grid column
    double lineHeight = 0, titleHeight = 0;

    bool heading(int r) const { return r < options.headingRows; }

    QString text(int r, int c) const { return oneLine(grid.textMatrix(r, c)); }

    void measure()
    {
        width.assign(size_t(std::max(grid.cols(), 0)), 0);
        for (int r = 0; r < grid.rows(); ++r) {
            // Heading rows are measured in bold because row() prints them in bold; measured in the
            // plain font, a heading that sets its column's width could come out cut.
            setFont(p, kBodySize, heading(r));
            for (int c = options.firstColumn; c < grid.cols(); ++c)
                width[size_t(c)] = std::max(width[size_t(c)], p.textWidth(text(r, c)));
        }
        // The gap is part of the stored width, and row() takes it off again to get the room for
        // text: a widest text of 1000.2 gives 1181, of which 1001 can hold text.
        for (double &w : width)
            w = std::ceil(w + kGap);
        setFont(p, kBodySize, true);
        lineHeight = std::ceil(p.textHeight() * 1.15);
        setFont(p, kTitleSize, true);
        // A height of 0 is also how run() knows that there is no title to print.
        titleHeight = options.title.trimmed().isEmpty() ? 0 : std::ceil(p.textHeight() * 1.5);
    }

    double room() const { return p.scaleWidth() - 2 * kMargin; }

    // The columns of each page across.
    std::vector<std::vector<int>> bands() const
    {
        std::vector<int> labels;
        double labelWidth = 0;
        const int first = std::max(options.firstColumn, 0);
        for (int c = first; c < std::min(grid.cols(), first + options.labelColumns); ++c) {
            labels.push_back(c);
            labelWidth += width[size_t(c)];
        }
        double widest = 0;
        // Starts after the label columns, so this is the width that must still fit beside them on
        // a page.
        for (int c = first + int(labels.size()); c < grid.cols(); ++c)
            widest = std::max(widest, width[size_t(c)]);
        // Labels that leave no room for the widest other column are printed once, as any other column.
        if (labelWidth + widest > room())
            labels.clear();
        std::vector<std::vector<int>> out;
        int c = first + (labels.empty() ? 0 : int(labels.size()));
        // The test for an empty list makes one band even when no column is left after the labels,
        // so such a grid still gets its page.
        while (c < grid.cols() || out.empty()) {
            std::vector<int> band = labels;
            double used = labels.empty() ? 0 : labelWidth;
            const size_t fixed = band.size();
            // The first column after the labels is taken whatever its width; without that, one
            // wider than the page would never be placed and the loop would not end. With room
            // 5000, labels 1000 and two columns of 2500, the first makes 3500 and the second would
            // make 6000, so it starts the next band.
            while (c < grid.cols() && (band.size() == fixed || used + width[size_t(c)] <= room())) {
                band.push_back(c);
                used += width[size_t(c)];
                ++c;
            }
            out.push_back(std::move(band));
            if (c >= grid.cols())
                break;
        }
        return out;
    }

    // The text cut to fit a width, with "..." where it was cut.
    QString fitted(const QString &t, double w) const
    {
        if (p.textWidth(t) <= w)
            return t;
        QString s = t;
        // Measures in the font set last, so the caller sets it first. A width too small even for
        // the dots still gives "...".
        while (!s.isEmpty() && p.textWidth(s + QStringLiteral("...")) > w)
            s.chop(1);
        return s + QStringLiteral("...");
    }

    void row(int r, double y, const std::vector<int> &band)
    {
        setFont(p, kBodySize, heading(r));
        double x = kMargin;
        for (int c : band) {
            const double w = width[size_t(c)];
            // A column wider than the page is held to the printable width, and the gap stays free
            // at its right.
            const double avail = std::min(w, room()) - kGap;
            const QString t = fitted(text(r, c), avail);
            if (!t.isEmpty()) {
                // Judged on the fitted text: a figure that had to be cut ends in dots, no longer
                // reads as a figure and is set to the left.
                const bool figure = !heading(r) && util::figureOf(t).has_value();
                // With x 360, avail 1000 and a text 300 wide, a figure starts at 1060 and ends at
                // 1360, the column's right edge before the gap.
                p.setCurrentX(figure ? x + avail - p.textWidth(t) : x);
                p.setCurrentY(y);
                p.print(t);
            }
            x += std::min(w, room());
        }
    }

    void pageFoot(int page)
    {
        setFont(p, kBodySize, false);
        const QString t = QStringLiteral("Page No: ") + QString::number(page);
        p.setCurrentX(std::max(kMargin, (p.scaleWidth() - p.textWidth(t)) / 2));
        p.setCurrentY(p.scaleHeight() - kMargin - p.textHeight());
        p.print(t);
    }

    void run()
    {
        measure();
        const std::vector<std::vector<int>> across = bands();
        // A grid with fewer rows than headingRows prints just those it has.
        const int headings = std::min(options.headingRows, grid.rows());
        const double bottom = p.scaleHeight() - kMargin - 2 * lineHeight; // the page number's line kept free
        const double top = kMargin + titleHeight + headings * lineHeight;
        // The body rows of each page down.
        std::vector<std::pair<int, int>> downs;
        // Each pair is a first row and the row after the last. A grid of headings alone still gets
        // one pair, with no rows in it, and so one page.
        for (int r = headings; r < grid.rows() || downs.empty();) {
            int end = r;
            double y = top;
            // The first row of a page is taken even where it does not fit, so that r moves on.
            // With top 800, lines of 200 and bottom 1500, rows end at 1000, 1200 and 1400; a
            // fourth would end at 1600 and goes to the next page.
            while (end < grid.rows() && (end == r || y + lineHeight <= bottom)) {
                y += lineHeight;
                ++end;
            }
            downs.emplace_back(r, end);
            r = end;
            if (r >= grid.rows())
                break;
        }
        int page = 0;
        for (const std::vector<int> &band : across)
            for (const auto &[from, to] : downs) {
                // A new page is asked for between pages only, so the document has no blank page at
                // its start or end.
                if (page > 0)
                    p.newPage();
                ++page;
                double y = kMargin;
                if (titleHeight > 0) {
                    setFont(p, kTitleSize, true);
                    p.setCurrentX(kMargin);
                    p.setCurrentY(y);
                    p.print(fitted(oneLine(options.title), room()));
                    y += titleHeight;
                }
                for (int r = 0; r < headings; ++r, y += lineHeight)
                    row(r, y, band);
                for (int r = from; r < to; ++r, y += lineHeight)
                    row(r, y, band);
                pageFoot(page);
            }
        p.endDoc();
    }
};

} // namespace

void printGridPages(const grid::FlexGridModel &grid, ui::Printer &printer, const GridPrintLayout &layout)
{
    // The positions in Layout count from a corner at 0, 0. The caller's own origin is put back on
    // both ways out, after an error too.
    const double oldLeft = printer.scaleLeft(), oldTop = printer.scaleTop();
    try {
        printer.setScaleLeft(0);
        printer.setScaleTop(0);
        Layout l{grid, printer, layout, {}, 0, 0};
        l.run();
    } catch (...) {
        // An error while abandoning the document is swallowed, so that the throw below passes on
        // the first one, which tells the cause.
        try {
            if (printer.documentOpen())
                printer.killDoc();
        } catch (const std::exception &) {
        }
        printer.setScaleLeft(oldLeft);
        printer.setScaleTop(oldTop);
        throw;
    }
    printer.setScaleLeft(oldLeft);
    printer.setScaleTop(oldTop);
}

QString printoutHeading(const QString &windowTitle, const QStringList &shown)
{
    QStringList parts{windowTitle.trimmed()};
    for (const QString &s : shown)
        if (!s.trimmed().isEmpty())
            parts << s.trimmed();
    // A blank window title leaves an empty first part; removed here, it does not put a separator
    // at the start.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("  -  "));
}

void PrintArr(const grid::FlexGridModel &grid, const QString &title, GridPrintLayout layout)
{
    // The title argument replaces whatever title the layout came with.
    layout.title = title;
    try {
        printGridPages(grid, ui::printer(), layout);
    } catch (const std::exception &e) {
        ui::PrompterNotices shown;
        util::notifyError(vb::asVbError(e), &shown);
    }
}

} // namespace vorn
