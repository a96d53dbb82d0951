// PyramidLayout: a population pyramid laid out as plain geometry (twips, relative to the white panel): the
// rescaling of the figures to the scale setting, the unit caption and the note, the tick labels and grid lines of
// each half, the age boundaries and labels of the central strip and one bar per age group and sex.
#pragma once
#include "platform/value/Variant.h"
#include <QLineF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace vorn::demog {

// One age group, youngest first.
struct PyramidRow {
    QString bai; // beginning age as shown in the strip (empty when the group was not read)
    double male = 0;
    double female = 0;
};

struct PyramidSettings {
    QString scale;      // SCALE: the population a unit of the X axis is meant to stand for (a number above 0)
    int32_t xMax = 100; // XMAX: the value of the last tick (100 when 0)
    int32_t xMajorTicks = 20;
};

struct PyramidText {
    QString text;
    QRectF rect; // the label's box; the text is centred in it
};

struct PyramidBar {
    QRectF rect;
    uint32_t rgb = 0; // 0xRRGGBB
};

struct PyramidScene {
    QString error; // non-empty: nothing was laid out (the message to show)

    // The panel and the two halves as designed.
    QRectF panel{0, 0, 11775, 6615};
    QRectF male{120, 555, 5535, 5055};
    QRectF female{6000, 555, 5535, 5055};
    QString maleHeading = QStringLiteral("Males");
    QString femaleHeading = QStringLiteral("Females");
    QRectF maleHeadingRect{2040, 120, 1200, 255};
    QRectF femaleHeadingRect{8400, 120, 1200, 255};

    // Rescaling: the figures drawn are the population divided by totalFactor.
    double scale = 0;
    double totalFactor = 1;
    std::vector<PyramidRow> drawn;
    QString unitCaption; // "Population in ..." of totalFactor (empty: not shown)
    QRectF unitRect;
    QString note; // red note under the caption: divided by totalFactor where that is not the scale, then the
                  // range warning (empty: not shown)
    QRectF noteRect;
    bool rangeExceeded = false;

    // Axes: element 0 of each list is the designed "0" tick or the bottom boundary.
    std::vector<PyramidText> maleTicks, femaleTicks;
    std::vector<QLineF> maleGrid, femaleGrid; // vertical grid lines (the last tick's is not drawn)
    std::vector<QLineF> ageLines;             // boundaries across the central strip
    std::vector<PyramidText> ageLabels;       // beginning ages
    double groupHeight = 0;                   // H, twips
    double tickSpacing = 0;                   // D, twips

    std::vector<PyramidBar> maleBars, femaleBars;
};

// The text of a power of ten ("Thousands", "+Tens" for 0.1, ...); empty for any other value.
QString unitsInWords(double value);

// colour gives each age group its colour (both halves share it); null: a fixed grey.
PyramidScene layoutPyramid(const std::vector<PyramidRow> &rows, const PyramidSettings &settings,
                           const std::function<uint32_t()> &colour = {});

// A colour for a bar: rgb as drawn, made darker when it would hardly show on the white panel.
uint32_t visibleBarColour(uint32_t rgb);

// The population of one BPU (b) and year (y) of the four-dimensional array the population builder returns
// (column 0 the BAI, 2 females, 3 males), youngest first; groups not read are left out.
std::vector<PyramidRow> pyramidRows(const vb::Variant &ArrPop, int y, int b);

} // namespace vorn::demog
