// ChartView: the chart model drawn with Qt Charts. Bars, lines, areas, steps, combinations and pies are Qt Charts
// series; the depth of the 3D codes and the tick styles Qt has no setting for are drawn over them once the plot area
// is known, and the titles sit around the chart where their location and orientation put them.
#include "platform/chart/ChartView.h"
#include "platform/chart/Picture.h"
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLineItem>
#include <QGraphicsPolygonItem>
#include <QLegend>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace vorn::chart {

namespace {

// Turns a chart model into Qt Charts objects inside a widget and draws on top of them what they do
// not offer. render() copies the model, replaces the whole QChart, has build() add axes and
// series, places the texts and ends with drawOverlay(). The overlay is made of loose lines and
// polygons in scene coordinates, so it is removed and drawn again, from the stored model, when the
// plot area changes or the widget is resized. Its items carry one of two tags under data key 0,
// which tells them from the chart's own. picture() paints the widget as it stands, so render() has
// to come first.
const char kDepthItem[] = "vornDepth";
const char kTickItem[] = "vornTick";
constexpr double kTick = 5; // pixels of a tick mark

namespace orient {
inline constexpr int Horizontal = 0, Vertical = 1, Up = 2, Down = 3;
}
namespace tick {
inline constexpr int None = 0, Centre = 1, Inside = 2, Outside = 3;
}
constexpr double kDepth = 9; // pixels of the drawn depth

// Positions count from 1 and start over after twelve colours: 13 gives (13 - 1) % 12 = 0, the
// first again. A position of 0 would index before the table.
QColor paletteColour(int i)
{
    static const QColor palette[] = {QColor(0, 92, 230),  QColor(230, 0, 0),     QColor(255, 190, 0),
                                     QColor(0, 160, 60),  QColor(140, 70, 200),  QColor(0, 190, 200),
                                     QColor(240, 120, 0), QColor(120, 120, 120), QColor(160, 40, 100),
                                     QColor(110, 170, 0), QColor(60, 60, 160),   QColor(200, 150, 110)};
    return palette[(i - 1) % int(std::size(palette))];
}

QColor seriesColour(const ChartModel &m, int s)
{
    const SeriesStyle &st = m.series(s);
    // QColor takes parts from 0 to 255 only, so others are pulled to the nearest end: 300 becomes
    // 255 and -5 becomes 0.
    if (st.fill)
        return QColor(std::clamp(st.fill->red, 0, 255), std::clamp(st.fill->green, 0, 255),
                      std::clamp(st.fill->blue, 0, 255));
    return paletteColour(s);
}

QBrush seriesBrush(const ChartModel &m, int s)
{
    static const Qt::BrushStyle patterns[] = {
        Qt::Dense1Pattern, Qt::Dense2Pattern,    Qt::Dense3Pattern, Qt::Dense4Pattern, Qt::Dense5Pattern,
        Qt::HorPattern,    Qt::VerPattern,       Qt::FDiagPattern,  Qt::BDiagPattern,  Qt::CrossPattern,
        Qt::Dense6Pattern, Qt::HorPattern,       Qt::VerPattern,    Qt::FDiagPattern,  Qt::BDiagPattern,
        Qt::CrossPattern,  Qt::DiagCrossPattern, Qt::Dense7Pattern};
    // st remains valid through the next call because seriesColour asks for the same series, whose
    // style already exists; asking for a higher one could move the styles.
    const SeriesStyle &st = m.series(s);
    const QColor c = seriesColour(m, s);
    switch (st.brushStyle) {
    case 0: return QBrush(Qt::NoBrush);
    // The table has 18 entries, so an index of 25 uses the last and -1 the first.
    case 2: return QBrush(c, patterns[std::clamp(st.patternIndex, 0, int(std::size(patterns)) - 1)]);
    case 3: return QBrush(c, Qt::DiagCrossPattern);
    default: return QBrush(c);
    }
}

QFont qtFont(const ChartFont &f)
{
    QFont q(f.name.isEmpty() ? QStringLiteral("Arial") : f.name);
    // Qt accepts only sizes above 0; such a size, or one of 200 and more, becomes 10 points.
    q.setPointSizeF(f.size > 0 && f.size < 200 ? f.size : 10);
    q.setBold(f.style == 1 || f.style == 3);
    q.setItalic(f.style == 2 || f.style == 3);
    return q;
}

} // namespace

// A title or footnote in any of the control's orientations: across, letters stacked, reading up or down.
class ChartTextBlock : public QWidget
{
public:
    // Hidden until set() brings a text, because a hidden widget takes no room in the layout.
    explicit ChartTextBlock(QWidget *parent) : QWidget(parent) { hide(); }

    void set(const ChartText &t, Qt::Alignment align)
    {
        m_text = t.text;
        m_orientation = t.orientation;
        m_align = align;
        setFont(qtFont(t.font));
        setVisible(!m_text.isEmpty());
        // Text, font and orientation all change the size hint, so the layout has to be told to ask
        // for it again; update() alone would only repaint.
        updateGeometry();
        update();
    }
    int orientation() const { return m_orientation; }
    QString text() const { return m_text; }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        switch (m_orientation) {
        case orient::Vertical: return fm.size(0, stacked()) + QSize(2 * kPad, 2 * kPad);
        case orient::Up:
        // For turned text the sides change places: the text's length becomes the height and the
        // line height the width.
        case orient::Down: return QSize(fm.height() + 2 * kPad, fm.horizontalAdvance(m_text) + 2 * kPad);
        default: return QSize(fm.horizontalAdvance(m_text) + 2 * kPad, fm.height() + 2 * kPad);
        }
    }
    QSize minimumSizeHint() const override
    {
        // Across, a long text wraps instead of widening the chart.
        return m_orientation == orient::Horizontal ? QSize(40, sizeHint().height()) : sizeHint();
    }
    // Only text running across wraps, so only there does the height depend on the width.
    bool hasHeightForWidth() const override { return m_orientation == orient::Horizontal; }
    int heightForWidth(int w) const override
    {
        const QFontMetrics fm(font());
        // The height of 100000 stands for no limit, so the rectangle returned is as tall as the
        // wrapped text. At least 1 pixel of width is kept for a block narrower than its own
        // padding.
        return fm.boundingRect(QRect(0, 0, std::max(1, w - 2 * kPad), 100000), Qt::TextWordWrap, m_text).height()
               + 2 * kPad;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(Qt::black);
        const QRect r = rect().adjusted(kPad, kPad, -kPad, -kPad);
        switch (m_orientation) {
        case orient::Vertical: p.drawText(r, Qt::AlignCenter, stacked()); break;
        case orient::Up:
            // With the origin at the lower left corner and a quarter turn anticlockwise, x runs up
            // the widget and y to the right. That is why the rectangle below takes height() as its
            // width.
            p.translate(0, height());
            p.rotate(-90);
            p.drawText(QRect(kPad, kPad, height() - 2 * kPad, width() - 2 * kPad), Qt::AlignCenter, m_text);
            break;
        case orient::Down:
            // The mirror case: from the upper right corner, turned clockwise, x runs down and y to
            // the left.
            p.translate(width(), 0);
            p.rotate(90);
            p.drawText(QRect(kPad, kPad, height() - 2 * kPad, width() - 2 * kPad), Qt::AlignCenter, m_text);
            break;
        default: p.drawText(r, int(m_align | Qt::AlignVCenter) | Qt::TextWordWrap, m_text);
        }
    }

private:
    static constexpr int kPad = 3;
    QString stacked() const
    {
        // Each character gets its own line, so "Rate" stands four lines high. sizeHint() measures
        // this same string, which keeps the size in step with the drawing.
        QStringList letters;
        for (const QChar c : m_text)
            letters << QString(c);
        return letters.join(QLatin1Char('\n'));
    }
    QString m_text;
    int m_orientation = orient::Horizontal;
    Qt::Alignment m_align = Qt::AlignHCenter;
};

namespace {

Qt::Alignment legendAlignment(int location)
{
    // Qt's legend knows only the four sides, so the corners fall to the top or the bottom. Right,
    // custom (8) and unknown codes all go to the right.
    switch (location) {
    case 0:
    case 1:
    case 2: return Qt::AlignTop;
    case 3: return Qt::AlignLeft;
    case 5:
    case 6:
    case 7: return Qt::AlignBottom;
    default: return Qt::AlignRight;
    }
}

bool isBar(int t)
{
    return t == type::Bar2D || t == type::Bar3D;
}
bool isLine(int t)
{
    return t == type::Line2D || t == type::Line3D;
}
bool isArea(int t)
{
    return t == type::Area2D || t == type::Area3D;
}
bool isStep(int t)
{
    return t == type::Step2D || t == type::Step3D;
}
bool isCombination(int t)
{
    return t == type::Combination2D || t == type::Combination3D;
}

Qt::PenStyle penStyle(int gridStyle)
{
    switch (gridStyle) {
    case 1: return Qt::SolidLine;
    case 2: return Qt::DashLine;
    case 3: return Qt::DotLine;
    default: return Qt::NoPen;
    }
}

// The value range the figures need (stacked bars and areas add up).
std::pair<double, double> valueRange(const ChartModel &m, bool stacked)
{
    // Starting from 0 keeps the zero line in view: figures from 40 to 60 give 0 to 60. For stacks,
    // positive and negative figures add up apart, so 5, -2 and 3 at one point give -2 to 8.
    double lo = 0, hi = 0;
    for (int p = 1; p <= m.pointCount(); ++p) {
        double pos = 0, neg = 0;
        for (int s = 1; s <= m.seriesCount(); ++s) {
            const double v = m.value(s, p);
            if (stacked)
                (v >= 0 ? pos : neg) += v;
            else {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        if (stacked) {
            lo = std::min(lo, neg);
            hi = std::max(hi, pos);
        }
    }
    // Reached when there is nothing but zeros; the range becomes 0 to 1, because an axis needs
    // some height.
    if (hi <= lo)
        hi = lo + 1;
    return {lo, hi};
}

void build(QChart *chart, const ChartModel &m)
{
    chart->legend()->setVisible(m.showLegend);
    chart->legend()->setAlignment(legendAlignment(m.legendLocation));
    QFont lf = chart->legend()->font();
    lf.setPointSizeF(m.legendFontSize > 0 ? m.legendFontSize : 8);
    chart->legend()->setFont(lf);
    chart->setBackgroundRoundness(0);
    chart->setPlotAreaBackgroundVisible(m.plotFrameStyle != 0);
    chart->setPlotAreaBackgroundPen(QPen(Qt::black, m.plotFrameStyle >= 3 ? 2 : 1));
    chart->setPlotAreaBackgroundBrush(Qt::white);
    const bool threeD = type::isThreeD(m.chartType);
    // Leave room for the drawn depth above and to the right of the plot.
    chart->setMargins(threeD ? QMargins(6, int(kDepth) + 6, int(kDepth) + 6, 6) : QMargins(6, 6, 6, 6));

    const int seriesCount = m.seriesCount();
    const int points = m.pointCount();
    // Without figures the chart keeps its legend and frame settings but gets no series, the case
    // in which drawTicks() and drawDepth() return early.
    if (seriesCount == 0 || points == 0)
        return;

    if (m.chartType == type::Pie2D) {
        // One series: its points are the slices; several: each series is a slice of the first point.
        auto *pie = new QPieSeries;
        const int slices = seriesCount == 1 ? points : seriesCount;
        for (int i = 1; i <= slices; ++i) {
            const bool one = seriesCount == 1;
            // A slice cannot be negative, so a figure below 0 counts as 0.
            QPieSlice *slice = pie->append(one ? m.pointName(i) : m.seriesName(i),
                                           std::max(0.0, one ? m.value(1, i) : m.value(i, 1)));
            // With a single series its own style would paint all slices alike, so each point takes
            // a palette colour instead; the fill set for that series is not used.
            const QColor colour = one ? paletteColour(i) : seriesColour(m, i);
            slice->setBrush(one ? QBrush(colour) : seriesBrush(m, i));
            slice->setLabelVisible(m.series(one ? 1 : i).labelLocation != 0);
        }
        chart->addSeries(pie);
        chart->legend()->setVisible(m.showLegend);
        return;
    }

    QStringList categories;
    for (int p = 1; p <= points; ++p)
        categories << m.pointName(p);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setTruncateLabels(false);
    x->setTitleText(m.axis[0].title.text);
    x->setTitleFont(qtFont(m.axis[0].title.font));
    x->setLabelsFont(qtFont(m.axis[0].labelFont));
    x->setVisible(!m.axis[0].hide);
    x->setGridLineVisible(m.axis[0].gridStyle != 0);
    // The same test as in drawTicks(), which draws its own line for the other styles. If the two
    // differed, the axis would have two lines or none.
    x->setLineVisible(m.axis[0].tickStyle == tick::Outside);
    // Many or long names stand on a slant instead of being cut.
    int longest = 0;
    for (const QString &c : categories)
        longest = std::max(longest, int(c.size()));
    // The product estimates the width of all names in characters, each name counting at least 4.
    // Twelve names of 6 letters make 72 and are slanted; twelve years make 48 and stay level.
    x->setLabelsAngle(points * std::max(4, longest) > 60 ? -45 : 0);
    auto *y = new QValueAxis;
    y->setTitleText(m.axis[1].title.text);
    y->setTitleFont(qtFont(m.axis[1].title.font));
    // The counterpart of ownValueTitle in render(), which takes the other orientations, so the
    // title is not drawn twice.
    y->setTitleVisible(m.axis[1].title.orientation == orient::Up);
    y->setLabelsFont(qtFont(m.axis[1].labelFont));
    y->setVisible(!m.axis[1].hide);
    y->setGridLineVisible(m.axis[1].gridStyle != 0);
    y->setLineVisible(m.axis[1].tickStyle == tick::Outside);
    y->setGridLinePen(QPen(QColor(90, 90, 90), 1, penStyle(m.axis[1].gridStyle)));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    // Stacking counts for bars and areas; lines, steps and combinations ignore the flag.
    const bool stackBars = m.stacking && (isBar(m.chartType) || isArea(m.chartType));
    // attachAxis works only when the series and the axis both belong to the chart already, so
    // addSeries comes first and the axes were added above.
    auto addValues = [&](QAbstractSeries *series) {
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    };
    // A combination draws its first series as bars and the others as lines: four series give one
    // set of bars and three lines. On a plain bar chart the line loop further down has nothing
    // left to do.
    const int barSeries = isBar(m.chartType) ? seriesCount : isCombination(m.chartType) ? 1 : 0;
    if (barSeries > 0) {
        QAbstractBarSeries *bars = stackBars ? static_cast<QAbstractBarSeries *>(new QStackedBarSeries)
                                             : static_cast<QAbstractBarSeries *>(new QBarSeries);
        bool labels = false;
        for (int s = 1; s <= barSeries; ++s) {
            auto *set = new QBarSet(m.seriesName(s));
            for (int p = 1; p <= points; ++p)
                *set << m.value(s, p);
            set->setBrush(seriesBrush(m, s));
            set->setPen(QPen(seriesColour(m, s).darker(130)));
            bars->append(set);
            // Qt has a single label switch for the whole group of bars, so one series that asks
            // for labels turns them on for all of them.
            labels = labels || m.series(s).labelLocation != 0;
        }
        bars->setLabelsVisible(labels);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        addValues(bars);
    }
    for (int s = barSeries + 1; s <= seriesCount; ++s) {
        auto *line = new QLineSeries;
        line->setName(m.seriesName(s));
        for (int p = 1; p <= points; ++p) {
            double v = m.value(s, p);
            // A stacked area's edge is the sum up to its own series: with 5 and 3 below it, a
            // figure of 2 is drawn at 10.
            if (stackBars && isArea(m.chartType))
                for (int t = 1; t < s; ++t)
                    v += m.value(t, p);
            if (isStep(m.chartType)) {
                // Category p is centred on p - 1 and a step covers it from border to border: the
                // first from -0.5 to 0.5, the second from 0.5 to 1.5. The shared border joins them
                // with an upright line.
                line->append(p - 1.5, v);
                line->append(p - 0.5, v);
            } else
                line->append(p - 1, v);
        }
        QPen pen(seriesColour(m, s), 2.5);
        line->setPen(pen);
        line->setPointLabelsVisible(m.series(s).labelLocation != 0);
        line->setPointLabelsFormat(QStringLiteral("@yPoint"));
        if (isArea(m.chartType)) {
            QLineSeries *lower = nullptr;
            // The lower line repeats the sum of the series underneath, which is the edge of the
            // area drawn before, so the bands touch without overlapping. The first area has none
            // beneath it.
            if (stackBars && s > 1) {
                lower = new QLineSeries;
                for (int p = 1; p <= points; ++p) {
                    double v = 0;
                    for (int t = 1; t < s; ++t)
                        v += m.value(t, p);
                    lower->append(p - 1, v);
                }
            }
            auto *area = new QAreaSeries(line, lower);
            // The area does not own its boundary lines.
            line->setParent(area);
            if (lower)
                lower->setParent(area);
            area->setName(m.seriesName(s));
            area->setBrush(seriesBrush(m, s));
            area->setPen(QPen(seriesColour(m, s).darker(130)));
            addValues(area);
        } else
            addValues(line);
    }

    const auto [lo, hi] = valueRange(m, stackBars);
    if (m.axis[1].autoScale) {
        // applyNiceNumbers() rounds the range already set to even steps, so it has to follow
        // setRange.
        y->setRange(lo, hi);
        y->applyNiceNumbers();
    } else {
        // A maximum not above the minimum is replaced: 50 and 20 give an axis from 50 to 51.
        y->setRange(m.axis[1].minimum,
                    m.axis[1].maximum > m.axis[1].minimum ? m.axis[1].maximum : m.axis[1].minimum + 1);
        // Ticks stand at both ends, so 5 divisions need 6. A count outside 1 to 49 is ignored and
        // Qt's own number of ticks stays.
        if (m.axis[1].majorDivision > 0 && m.axis[1].majorDivision < 50)
            y->setTickCount(m.axis[1].majorDivision + 1);
    }
    // Steps are a category wide each and keep the axis' margins; lines and areas run from the first to the last.
    if (isArea(m.chartType) || isLine(m.chartType))
        x->setRange(categories.first(), categories.last());
}

} // namespace

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    // The chart in the middle; the title and footnote go to the side their location names, the value-axis title
    // between the left side and the chart when it does not read upwards (Qt draws only that one itself).
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    // placeText() depends on this order: 0 top, 1 bottom, 2 left, 3 right. The first two stack
    // their texts downwards, the others place them side by side.
    for (int i = 0; i < 4; ++i) {
        m_sides[i] = i < 2 ? static_cast<QBoxLayout *>(new QVBoxLayout) : new QHBoxLayout;
        m_sides[i]->setSpacing(0);
    }
    layout->addLayout(m_sides[0], 0, 0, 1, 4); // top
    layout->addLayout(m_sides[1], 2, 0, 1, 4); // bottom
    layout->addLayout(m_sides[2], 1, 0);       // left
    layout->addLayout(m_sides[3], 1, 3);       // right
    m_valueTitle = new ChartTextBlock(this);
    m_valueTitle->setObjectName(QStringLiteral("valueAxisTitle"));
    layout->addWidget(m_valueTitle, 1, 1);
    layout->addWidget(m_view, 1, 2);
    // Only the chart's cell stretches, so the texts keep the size they ask for and the chart takes
    // what is left.
    layout->setRowStretch(1, 1);
    layout->setColumnStretch(2, 1);
    m_title = new ChartTextBlock(this);
    m_title->setObjectName(QStringLiteral("chartTitle"));
    m_footnote = new ChartTextBlock(this);
    m_footnote->setObjectName(QStringLiteral("chartFootnote"));
    m_sides[0]->addWidget(m_title);
    m_sides[1]->addWidget(m_footnote);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
}

void ChartView::placeText(ChartTextBlock *block, const ChartText &t)
{
    // The block's former side is not remembered, so it is taken out of all four; a layout that
    // does not hold it ignores the call. Otherwise a moved title would be listed in two layouts.
    for (QBoxLayout *side : m_sides)
        side->removeWidget(block);
    // Locations: 0 top left, 1 top, 2 top right, 3 left, 4 right, 5 bottom left, 6 bottom, 7 bottom right.
    const int loc = t.location >= 0 && t.location <= 7 ? t.location : 1;
    // Location 5 gives side 1 (bottom) and across 0, aligned left; location 4 gives side 3 (right)
    // and across 1, centred. A code outside 0 to 7 counts as 1, the top.
    const int side = loc <= 2 ? 0 : loc >= 5 ? 1 : loc == 3 ? 2 : 3;
    const int across = loc <= 2 ? loc : loc >= 5 ? loc - 5 : 1;
    block->set(t, across == 0 ? Qt::AlignLeft : across == 2 ? Qt::AlignRight : Qt::AlignHCenter);
    m_sides[side]->addWidget(block);
}

QChart *ChartView::chart() const
{
    return m_view->chart();
}

void ChartView::render(const ChartModel &model)
{
    // Copied first, because the new chart's signal can call drawOverlay() at any step below, and
    // that reads m_model. Later changes to the caller's model show only after another render().
    m_model = model;
    // A fresh chart each time: axes removed from a chart leave their drawing until the event loop runs, which a
    // handler drawing and saving several charts in a row never lets happen.
    QChart *old = m_view->chart();
    auto *fresh = new QChart;
    fresh->setAnimationOptions(QChart::NoAnimation);
    // Connected before the chart enters the view, so that its first layout is already noticed.
    connect(fresh, &QChart::plotAreaChanged, this, [this] { drawOverlay(); });
    m_view->setChart(fresh);
    // setChart hands the former chart back to the caller without deleting it, so it is deleted
    // here, after the view has let go of it.
    delete old;
    build(fresh, m_model);
    placeText(m_title, m_model.title);
    placeText(m_footnote, m_model.footnote);
    const ChartText &yTitle = m_model.axis[1].title;
    const bool ownValueTitle = m_model.chartType != type::Pie2D && !m_model.axis[1].hide
                               && yTitle.orientation != orient::Up && m_model.seriesCount() > 0
                               && m_model.pointCount() > 0;
    // Without a title of its own the block receives an empty text, which hides it and also clears
    // the one left from the chart before.
    m_valueTitle->set(ownValueTitle ? yTitle : ChartText{}, Qt::AlignHCenter);
    // Place the texts now: Save All grabs each chart straight after drawing it, with no event loop in between.
    layout()->activate();
    const int frame = m_model.chartFrameStyle;
    m_view->setFrameShape(frame == 0 ? QFrame::NoFrame : QFrame::Box);
    // Both thick styles, 3 and 4, are drawn with the same 3 pixel line.
    m_view->setLineWidth(frame >= 3 ? 3 : frame == 2 ? 2 : 1);
    // Called outright as well, since an unchanged plot area sends no signal and the texts and
    // styles may still differ.
    drawOverlay();
}

void ChartView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    drawOverlay();
}

void ChartView::drawOverlay()
{
    QChart *c = m_view->chart();
    QGraphicsScene *scene = c->scene();
    // A chart not yet placed in a view has no scene, and there is nothing to draw on.
    if (!scene)
        return;
    // items() returns a list of its own, so items can be taken from the scene during the loop.
    // removeItem gives up ownership, which leaves the deleting to this code.
    for (QGraphicsItem *item : scene->items()) {
        const QString tag = item->data(0).toString();
        if (tag == QLatin1String(kDepthItem) || tag == QLatin1String(kTickItem)) {
            scene->removeItem(item);
            delete item;
        }
    }
    drawTicks();
    drawDepth();
}

void ChartView::drawTicks()
{
    // Qt draws an axis line with ticks outside; the other tick styles replace that line with one drawn here.
    QChart *c = m_view->chart();
    const ChartModel &m = m_model;
    if (m.chartType == type::Pie2D || c->series().isEmpty())
        return;
    const QRectF plot = c->plotArea();
    // Takes points in the chart's coordinates and converts them to the scene's, where the item
    // lives. The level of 9 above the chart puts ticks over the plot but under the depth faces,
    // which have 10.
    auto segment = [&](QPointF a, QPointF b, const QPen &pen) {
        auto *item = new QGraphicsLineItem(QLineF(c->mapToScene(a), c->mapToScene(b)));
        item->setPen(pen);
        item->setData(0, QString::fromLatin1(kTickItem));
        item->setZValue(c->zValue() + 9);
        c->scene()->addItem(item);
    };
    // How far a tick reaches into the plot and out of it.
    auto reach = [](int style) -> std::pair<double, double> {
        // With kTick at 5, a centred tick reaches 3.5 pixels each way and an inside one 5 pixels
        // inwards. No ticks gives 0 and 0, so only the axis line is drawn.
        switch (style) {
        case tick::Centre: return {kTick / 2 + 1, kTick / 2 + 1};
        case tick::Inside: return {kTick, 0};
        default: return {0, 0};
        }
    };
    // Positions are mapped by way of a series, which knows its axes. All series here share the
    // same two, so the first will do.
    QAbstractSeries *first = c->series().first();
    const QList<QAbstractAxis *> horizontal = c->axes(Qt::Horizontal), vertical = c->axes(Qt::Vertical);
    if (!horizontal.isEmpty() && !m.axis[0].hide && m.axis[0].tickStyle != tick::Outside) {
        const QPen pen = horizontal.first()->linePen();
        segment(plot.bottomLeft(), plot.bottomRight(), pen);
        const auto [in, out] = reach(m.axis[0].tickStyle);
        if (in + out > 0)
            for (int k = 0; k <= m.pointCount(); ++k) {
                // Ticks mark the borders between categories, not their centres: three points give
                // -0.5, 0.5, 1.5 and 2.5. Borders outside the plot are dropped, with half a pixel
                // of tolerance so that rounding does not lose those on its edge.
                const double px = c->mapToPosition(QPointF(k - 0.5, 0), first).x();
                if (px >= plot.left() - 0.5 && px <= plot.right() + 0.5)
                    segment(QPointF(px, plot.bottom() - in), QPointF(px, plot.bottom() + out), pen);
            }
    }
    auto *y = vertical.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(vertical.first());
    if (y && !m.axis[1].hide && m.axis[1].tickStyle != tick::Outside) {
        const QPen pen = y->linePen();
        segment(plot.topLeft(), plot.bottomLeft(), pen);
        const auto [in, out] = reach(m.axis[1].tickStyle);
        const int ticks = y->tickCount();
        if (in + out > 0 && ticks >= 2)
            for (int k = 0; k < ticks; ++k) {
                // Even steps up from the bottom: 6 ticks on a plot 200 pixels high stand 40 apart.
                // The test for at least 2 ticks prevents a division by zero.
                const double py = plot.bottom() - k * plot.height() / (ticks - 1);
                segment(QPointF(plot.left() - out, py), QPointF(plot.left() + in, py), pen);
            }
    }
}

void ChartView::drawDepth()
{
    QChart *c = m_view->chart();
    QGraphicsScene *scene = c->scene();
    const ChartModel &m = m_model;
    if (!type::isThreeD(m.chartType) || c->series().isEmpty())
        return;
    // Up and to the right: y grows downwards on the screen, hence the minus sign.
    const QPointF d(kDepth, -kDepth);
    auto face = [&](const QPolygonF &poly, const QColor &colour) {
        auto *item = new QGraphicsPolygonItem(c->mapToScene(poly));
        item->setBrush(colour);
        item->setPen(QPen(colour.darker(140), 0.8));
        item->setData(0, QString::fromLatin1(kDepthItem));
        item->setZValue(c->zValue() + 10);
        scene->addItem(item);
    };
    for (QAbstractSeries *series : c->series()) {
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(series)) {
            const bool stacked = qobject_cast<QStackedBarSeries *>(bars) != nullptr;
            const int sets = int(bars->count());
            const double width = bars->barWidth();
            // The running top of the stack at each point. With figures 4 and 3, the second bar
            // reaches from 4 to 7.
            std::vector<double> base(size_t(m.pointCount()), 0.0);
            for (int j = 0; j < sets; ++j) {
                QBarSet *set = bars->barSets().at(j);
                const QColor colour = set->brush().color();
                for (int p = 0; p < int(set->count()); ++p) {
                    const double v = set->at(p);
                    double left = p - width / 2, right = p + width / 2, bottom = 0, top = v;
                    if (stacked) {
                        bottom = base[size_t(p)];
                        top = bottom + v;
                        base[size_t(p)] = top;
                    } else {
                        // The sets share the width of one group. With a width of 0.5 and two sets,
                        // the bars at the first point run from -0.25 to 0 and from 0 to 0.25.
                        left = p - width / 2 + j * width / sets;
                        right = left + width / sets;
                    }
                    const QPointF tl = c->mapToPosition(QPointF(left, top), bars);
                    const QPointF tr = c->mapToPosition(QPointF(right, top), bars);
                    const QPointF br = c->mapToPosition(QPointF(right, bottom), bars);
                    // Qt's own bar serves as the front; only the lighter top and the darker right
                    // side are added, each shifted by d from an edge of the bar.
                    face(QPolygonF({tl, tr, tr + d, tl + d}), colour.lighter(125));
                    face(QPolygonF({tr, br, br + d, tr + d}), colour.darker(150));
                }
            }
        } else if (auto *area = qobject_cast<QAreaSeries *>(series)) {
            // Only the upper edge gets a ribbon, one four-sided face for each pair of neighbouring
            // points, so a single point gets no depth.
            const QList<QPointF> pts = area->upperSeries()->points();
            for (qsizetype i = 1; i < pts.size(); ++i) {
                const QPointF a = c->mapToPosition(pts[i - 1], area), b = c->mapToPosition(pts[i], area);
                face(QPolygonF({a, b, b + d, a + d}), area->brush().color().lighter(120));
            }
        } else if (auto *line = qobject_cast<QLineSeries *>(series)) {
            // Steps arrive here too, since they are line series with two points for each category;
            // their upright parts get a face as well.
            const QList<QPointF> pts = line->points();
            for (qsizetype i = 1; i < pts.size(); ++i) {
                const QPointF a = c->mapToPosition(pts[i - 1], line), b = c->mapToPosition(pts[i], line);
                face(QPolygonF({a, b, b + d, a + d}), line->pen().color().lighter(135));
            }
        }
    }
}

QImage ChartView::picture()
{
    QImage img(size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled before anything is painted on it.
    img.fill(Qt::white);
    {
        QPainter p(&img);
        // The base class is named because this class's own render(), which takes a model, hides
        // the one that paints a widget.
        QWidget::render(&p);
    }
    // A chart's picture keeps its own colours, at most a GIF's 256 of them, so every kind of file holds the same
    // pixels.
    return inPaletteColours(img);
}

} // namespace vorn::chart
