// The chart view: titles and footnote where their location and orientation put them, the value-axis title in each
// orientation, and the tick styles Qt has no setting for.
#include "QtPrint.h"
#include "platform/chart/ChartView.h"
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QTemporaryDir>
#include "platform/chart/Picture.h"
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QValueAxis>
#include <gtest/gtest.h>

using namespace vorn::chart;

namespace {

// Four rows and two columns, with values 10 to 40 in the first column and 5 to 20 in the second.
// Tests below lean on these details: four rows give the five category boundaries counted in the
// tick test, and the value axis title "Deaths" is compared as text. Callers get their own copy and
// change only what they test.
ChartModel sampleModel()
{
    ChartModel m;
    m.chartType = type::Bar2D;
    m.setSize(1, 1, 4, 2);
    for (int r = 1; r <= 4; ++r) {
        m.setRowLabel(r, 1, QStringLiteral("U%1").arg(r));
        m.setData(r, 1, 10.0 * r);
        m.setData(r, 2, 5.0 * r);
    }
    m.title.text = QStringLiteral("Deaths by unit");
    m.title.font.size = 14;
    m.footnote.text = QStringLiteral("Source: test study");
    m.axis[1].title.text = QStringLiteral("Deaths");
    m.axis[1].title.orientation = 2;
    return m;
}

// Shows a view of a model and gives access to its parts. The view has to be shown because a child
// widget reports isVisible() only while its parents are shown as well. The second render runs
// after show() and its events, so the positions read by the tests come from drawing into a visible
// widget of settled size.
struct Shown {
    ChartView view;
    explicit Shown(const ChartModel &m)
    {
        view.resize(700, 480);
        view.render(m);
        view.show();
        QApplication::processEvents();
        view.render(m);
        QApplication::processEvents();
    }
    // Finds a widget by its object name, at any depth. The result is null when there is none, so a
    // renamed block makes callers that use it directly crash rather than fail.
    QWidget *child(const char *name) { return view.findChild<QWidget *>(QString::fromLatin1(name)); }
    // The rectangle is in the coordinates of the chart view's parent, so it compares with a
    // block's geometry() only while both have the same parent.
    QRect chartRect() { return view.findChild<QChartView *>()->geometry(); }
    // The tick marks and axis lines drawn over the chart, as scene lines.
    QList<QLineF> drawnTicks()
    {
        QList<QLineF> lines;
        // Items are picked by the tag in data slot 0. The cast below is unchecked, so that tag may
        // only be put on line items. line() is in item coordinates, which match the scene only for
        // items that are not moved or transformed.
        for (QGraphicsItem *item : view.chart()->scene()->items())
            if (item->data(0).toString() == QLatin1String("vornTick"))
                lines << static_cast<QGraphicsLineItem *>(item)->line();
        return lines;
    }
};

} // namespace

TEST(ChartView, TitleAndFootnoteGoWhereTheirLocationSays)
{
    enum Side { Top, Bottom, Left, Right };
    const struct {
        int location;
        Side side;
    } cases[] = {{0, Top}, {1, Top}, {2, Top}, {3, Left}, {4, Right}, {5, Bottom}, {6, Bottom}, {7, Bottom}};
    for (const auto &c : cases) {
        for (const bool footnote : {false, true}) {
            ChartModel m = sampleModel();
            ChartText &t = footnote ? m.footnote : m.title;
            t.location = c.location;
            // Texts at the left and right are turned, those at the top and bottom stay level.
            t.orientation = c.side == Left || c.side == Right ? 2 : 0;
            Shown s(m);
            QWidget *block = s.child(footnote ? "chartFootnote" : "chartTitle");
            ASSERT_TRUE(block);
            SCOPED_TRACE(testing::Message() << "location " << c.location << (footnote ? " footnote" : " title"));
            EXPECT_TRUE(block->isVisible());
            // QRect::bottom() is top + height - 1: a block at y 0 with height 30 ends at 29, so a
            // chart starting at 30 passes the check for Top.
            const QRect b = block->geometry(), chart = s.chartRect();
            switch (c.side) {
            case Top: EXPECT_LE(b.bottom(), chart.top()); break;
            case Bottom: EXPECT_GE(b.top(), chart.bottom()); break;
            case Left: EXPECT_LE(b.right(), chart.left()); break;
            case Right: EXPECT_GE(b.left(), chart.right()); break;
            }
            // Nothing of the text is cut: the block gets the room it asks for.
            EXPECT_GE(b.height(), block->sizeHint().height());
            if (c.side == Left || c.side == Right) {
                EXPECT_GE(b.width(), block->sizeHint().width());
            }
        }
    }
    // An empty title takes no room.
    ChartModel m = sampleModel();
    m.title.text.clear();
    Shown s(m);
    EXPECT_FALSE(s.child("chartTitle")->isVisible());
}

TEST(ChartView, TextsArePlacedAtOnceForAPictureTakenStraightAfterDrawing)
{
    // Save All draws and grabs chart after chart without letting events run.
    ChartModel top = sampleModel();
    Shown s(top);
    ChartModel bottom = sampleModel();
    bottom.title.location = 6;
    // No events are processed between this render and the check, so a layout that waited for the
    // event loop would still show the title at its old place on top.
    s.view.render(bottom);
    EXPECT_GE(s.child("chartTitle")->geometry().top(), s.chartRect().bottom());
}

TEST(ChartView, OrientationTurnsTheText)
{
    const struct {
        int orientation;
        bool tall;
    } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}};
    for (const auto &c : cases) {
        ChartModel m = sampleModel();
        m.title.orientation = c.orientation;
        // The location stays the same in all cases, so only the orientation can change the shape.
        m.title.location = 3;
        Shown s(m);
        // The size hint is the text's own wish, whereas the geometry could be stretched by the
        // layout.
        const QSize size = s.child("chartTitle")->sizeHint();
        EXPECT_EQ(size.height() > size.width(), c.tall) << "orientation " << c.orientation;
    }
}

TEST(ChartView, ValueAxisTitleReadsUpOnTheAxisOtherwiseBesideIt)
{
    for (const int orientation : {0, 1, 2, 3}) {
        ChartModel m = sampleModel();
        m.axis[1].title.orientation = orientation;
        Shown s(m);
        auto *y = qobject_cast<QValueAxis *>(s.view.chart()->axes(Qt::Vertical).value(0));
        ASSERT_TRUE(y);
        QWidget *own = s.child("valueAxisTitle");
        SCOPED_TRACE(testing::Message() << "orientation " << orientation);
        // The axis holds the text in every orientation; only its visibility changes, so exactly
        // one of the two titles is seen.
        EXPECT_EQ(y->titleText(), QStringLiteral("Deaths"));
        EXPECT_EQ(y->isTitleVisible(), orientation == 2);
        EXPECT_EQ(own->isVisible(), orientation != 2);
        if (orientation != 2) {
            EXPECT_LE(own->geometry().right(), s.chartRect().left());
        }
    }
}

TEST(ChartView, TickStylesNoneCentreInsideOutside)
{
    // 0 none: the axis line alone; 1 centre: ticks across the line; 2 inside: into the plot; 3 outside: Qt's own.
    for (const int style : {0, 1, 2, 3}) {
        ChartModel m = sampleModel();
        m.axis[0].tickStyle = style;
        // Style 3 adds no drawn lines, so all lines found in this loop belong to the category
        // axis.
        m.axis[1].tickStyle = 3;
        Shown s(m);
        SCOPED_TRACE(testing::Message() << "style " << style);
        QChart *chart = s.view.chart();
        // The plot area is in chart coordinates and is mapped to the scene to be comparable with
        // the drawn lines.
        const QRectF plot = chart->mapToScene(chart->plotArea()).boundingRect();
        EXPECT_EQ(chart->axes(Qt::Horizontal).value(0)->isLineVisible(), style == 3);
        EXPECT_TRUE(chart->axes(Qt::Vertical).value(0)->isLineVisible());
        const QList<QLineF> lines = s.drawnTicks();
        if (style == 3) {
            EXPECT_TRUE(lines.isEmpty());
            continue;
        }
        // The axis line along the bottom of the plot, and one tick at each of the five category boundaries.
        int ticks = 0;
        for (const QLineF &l : lines) {
            // On the category axis a horizontal line is the axis itself and anything else is a
            // tick.
            if (l.dy() == 0) {
                EXPECT_NEAR(l.y1(), plot.bottom(), 1.0);
                continue;
            }
            ++ticks;
            // Scene y grows downwards, so the smaller y is the end that reaches into the plot.
            const double top = std::min(l.y1(), l.y2()), bottom = std::max(l.y1(), l.y2());
            if (style == 2) {
                EXPECT_LT(top, plot.bottom() - 2);
                EXPECT_NEAR(bottom, plot.bottom(), 1.0);
            } else {
                EXPECT_LT(top, plot.bottom() - 2);
                EXPECT_GT(bottom, plot.bottom() + 2);
            }
        }
        EXPECT_EQ(ticks, style == 0 ? 0 : 5);
    }
    // The value axis: inside ticks reach right into the plot, one per division.
    ChartModel m = sampleModel();
    m.axis[1].tickStyle = 2;
    m.axis[1].autoScale = false;
    m.axis[1].minimum = 0;
    m.axis[1].maximum = 50;
    // 0 to 50 in five divisions puts ticks at 0, 10, 20, 30, 40 and 50, hence six.
    m.axis[1].majorDivision = 5;
    Shown s(m);
    QChart *chart = s.view.chart();
    const QRectF plot = chart->mapToScene(chart->plotArea()).boundingRect();
    int ticks = 0;
    // The roles are swapped here: horizontal lines are the ticks and the vertical axis line is
    // passed over. A drawn category axis line would be counted too, so the six also relies on the
    // default style of axis[0] adding none.
    for (const QLineF &l : s.drawnTicks())
        if (l.dy() == 0) {
            ++ticks;
            EXPECT_NEAR(std::min(l.x1(), l.x2()), plot.left(), 1.0);
            EXPECT_GT(std::max(l.x1(), l.x2()), plot.left() + 2);
        }
    EXPECT_EQ(ticks, 6);
}

TEST(ChartView, PictureOfTurnedTitlesForALook)
{
    // Leaves a picture to look at when VORN_SCREENSHOT_DIR names a folder.
    const QString shots = qEnvironmentVariable("VORN_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP();
    ChartModel m = sampleModel();
    m.title.location = 3;
    m.title.orientation = 2;
    m.footnote.location = 7;
    m.axis[1].title.orientation = 0;
    m.axis[0].tickStyle = 2;
    m.axis[1].tickStyle = 1;
    m.showLegend = true;
    Shown s(m);
    // Saving does not create the folder, so a missing one fails the test.
    EXPECT_TRUE(s.view.picture().save(QDir(shots).filePath(QStringLiteral("chart-turned-titles.png"))));
}

// A chart saved as GIF holds exactly the chart's colours: read back it equals the PNG of the same chart, pixel for
// pixel (white stays white).
TEST(ChartPicture, AChartsGifEqualsItsPngPixelForPixel)
{
    const QImage img = renderChart(sampleModel(), QSize(700, 480));
    ASSERT_FALSE(img.isNull());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    // An empty path returned means the save failed, with the reason in error.
    const QString png = savePicture(img, dir.filePath("chart.png"), PictureKind::Png, &error);
    const QString gif = savePicture(img, dir.filePath("chart.gif"), PictureKind::Gif, &error);
    ASSERT_FALSE(png.isEmpty()) << error.toStdString();
    ASSERT_FALSE(gif.isEmpty()) << error.toStdString();
    // Both are brought to one format because a GIF is read back with a palette; the mask in the
    // loop then leaves out the unused top byte.
    const QImage a = QImage(png).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(gif).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(a.size(), b.size());
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(differ, 0);
    // Equality only shows that the two files agree; this pins the background near the corner to
    // pure white.
    EXPECT_EQ(b.pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
}
