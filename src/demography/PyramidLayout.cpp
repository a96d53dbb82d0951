#include "demography/PyramidLayout.h"
#include "platform/value/Runtime.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn::demog {

using vb::Variant;
using vb::VArray;

namespace {

// The designed label boxes (twips).
constexpr double kLabelWidth = 90;
constexpr double kLabelHeight = 195;
constexpr double kGridTop = 600;
constexpr double kGridBottom = 5650;
constexpr double kStripLeft = 5640;
constexpr double kStripRight = 6000;
constexpr double kBottomBoundary = 5595;
constexpr double kUnitTop = 5880;
constexpr double kPanelWidth = 11775;

double rounded(double v)
{
    return vb::roundHalfEven(v);
}

double largest(const std::vector<PyramidRow> &rows)
{
    double m = 0;
    for (const PyramidRow &r : rows) {
        m = std::max(m, rounded(r.male));
        m = std::max(m, rounded(r.female));
    }
    return m;
}

// "Thousands" -> "Thousand"; a factor without a word is written as a number.
QString factorWord(double factor)
{
    const QString w = unitsInWords(factor);
    if (w.isEmpty())
        return vb::formatDouble(factor);
    return w.left(w.size() - 1);
}

QString rangeWarning()
{
    return QStringLiteral("The data exceeds the maximum range set in File->Preferences->Misc->Population Pyramid. "
                          "Please increase the X-Axis Maximum value and try again");
}

} // namespace

QString unitsInWords(double value)
{
    struct Entry {
        double value;
        const char *text;
    };
    static const Entry entries[] = {
        {10, "Tens"},
        {100, "Hundreds"},
        {1000, "Thousands"},
        {10000, "Ten Thousands"},
        {100000, "Hundred Thousands"},
        {1000000, "Millions"},
        {10000000, "Ten Millions"},
        {100000000, "Hundred Millions"},
        {0.1, "+Tens"},
        {0.01, "+Hundreds"},
        {0.001, "+Thousands"},
        {0.0001, "+Ten Thousands"},
        {0.00001, "+Hundred Thousands"},
        {0.000001, "+Millions"},
        {0.0000001, "+Ten Millions"},
        {0.00000001, "+Hundred Millions"},
    };
    for (const Entry &e : entries)
        if (std::fabs(value - e.value) <= e.value * 1e-9)
            return QString::fromLatin1(e.text);
    return {};
}

uint32_t visibleBarColour(uint32_t rgb)
{
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    // Perceived lightness; pale colours are halved so the bar stands out on white.
    if (0.299 * r + 0.587 * g + 0.114 * b <= 200)
        return rgb & 0xFFFFFF;
    return uint32_t(((r / 2) << 16) | ((g / 2) << 8) | (b / 2));
}

PyramidScene layoutPyramid(const std::vector<PyramidRow> &rows, const PyramidSettings &settings,
                           const std::function<uint32_t()> &colour)
{
    PyramidScene s;
    double scale = 0;
    if (!vb::parseNumber(settings.scale.trimmed(), scale) || !std::isfinite(scale)) {
        s.error = QStringLiteral("The population pyramid's scale \"%1\" (File > Preferences) is not a number.")
                      .arg(settings.scale);
        return s;
    }
    scale = rounded(scale);
    if (scale <= 0) {
        s.error = QStringLiteral("The population pyramid's scale (File > Preferences) should be above 0; it is %1.")
                      .arg(vb::formatDouble(scale));
        return s;
    }
    const int32_t xMax = settings.xMax == 0 ? 100 : settings.xMax;
    const int32_t ticks = settings.xMajorTicks;
    if (xMax <= 0 || xMax > std::numeric_limits<int16_t>::max() || ticks <= 0
        || ticks > std::numeric_limits<int16_t>::max()) {
        s.error = QStringLiteral("The X-Axis Maximum and the number of major ticks of the population pyramid (File > "
                                 "Preferences) should be whole numbers from 1 to 32767.");
        return s;
    }
    if (rows.empty()) {
        s.error = QStringLiteral("There is no population to draw.");
        return s;
    }
    s.scale = scale;

    // Two passes bring the largest figure below the scale and then to at most 100; the figures drawn are the
    // population divided by the product of the two factors, and the caption and note are told from that product.
    double m = largest(rows);
    double first = 1;
    // A scale below 100 (the shipped 1 among them) would shrink the largest bar to a hundredth of the axis or
    // less: the first pass goes on at least until the largest figure is below 100.
    const double threshold = std::max(scale, 100.0);
    while (m >= threshold) {
        first *= 10;
        m = rounded(m / 10);
    }
    double second = 1;
    while (m > 100) {
        second *= 10;
        m = rounded(m / 10);
    }
    const double total = first * second;
    s.totalFactor = total;
    s.drawn = rows;
    for (PyramidRow &r : s.drawn) {
        r.male /= total;
        r.female /= total;
    }

    const QString unit = unitsInWords(total);
    s.unitCaption = unit.isEmpty() || unit.startsWith(QLatin1Char('+')) ? QString()
                                                                        : QStringLiteral("Population in ") + unit;
    const double unitWidth = 3200;
    s.unitRect = QRectF((kPanelWidth - unitWidth) / 2, kUnitTop, unitWidth, kLabelHeight);
    // The caption and the note tell the one factor the figures were divided by: a note that spoke of the scale
    // instead ("multiplied by Ten" beside "in Hundred Thousands") would read as a second rescaling. The note is
    // there when that factor is not the scale that was asked for.
    const bool allZero = largest(rows) == 0;
    if (!allZero && total > 1 && total != scale)
        s.note = QStringLiteral("The population has been divided by ") + factorWord(total)
                 + QStringLiteral(" to fit the scale");
    if (largest(s.drawn) > xMax) {
        s.rangeExceeded = true;
        s.note = s.note.isEmpty() ? rangeWarning() : s.note + QChar(13) + rangeWarning();
    }
    s.noteRect = QRectF(0, kUnitTop + kLabelHeight + 100, kPanelWidth, 2 * kLabelHeight + 60);

    // X axis: K ticks on each half, the designed "0" at the centre.
    const double d = rounded(float(s.male.width()) / float(ticks));
    s.tickSpacing = d;
    s.maleTicks.push_back({QStringLiteral("0"), QRectF(kStripLeft, kBottomBoundary, kLabelWidth, kLabelHeight)});
    s.femaleTicks.push_back({QStringLiteral("0"), QRectF(5895, kBottomBoundary, kLabelWidth, kLabelHeight)});
    s.maleGrid.push_back(QLineF(kStripLeft, kGridTop, kStripLeft, kGridBottom));
    s.femaleGrid.push_back(QLineF(kStripRight, kGridTop, kStripRight, kGridBottom));
    for (int i = 1; i <= ticks; ++i) {
        const QString caption = vb::formatDouble(rounded(double(xMax) / ticks * i));
        const double ml = s.male.left() + s.male.width() - d * i - kLabelHeight / 2;
        const double fl = s.female.left() + d * i - kLabelHeight / 2;
        s.maleTicks.push_back({caption, QRectF(ml, kBottomBoundary, kLabelWidth, kLabelHeight)});
        s.femaleTicks.push_back({caption, QRectF(fl, kBottomBoundary, kLabelWidth, kLabelHeight)});
        if (i < ticks) {
            s.maleGrid.push_back(QLineF(ml + kLabelWidth / 2, kGridTop, ml + kLabelWidth / 2, kGridBottom));
            s.femaleGrid.push_back(QLineF(fl + kLabelWidth / 2, kGridTop, fl + kLabelWidth / 2, kGridBottom));
        }
    }

    // Y axis: one band of height H per group, youngest at the bottom.
    const int n = int(s.drawn.size());
    const double h = rounded(s.male.height() / n);
    s.groupHeight = h;
    const double stripCentre = (s.male.left() + s.male.width() + s.female.left()) / 2;
    s.ageLines.push_back(QLineF(kStripLeft, kBottomBoundary, kStripRight, kBottomBoundary));
    s.ageLabels.push_back({s.drawn[0].bai, QRectF(5760, 5520, kLabelWidth, kLabelHeight)});
    for (int i = 1; i < n; ++i) {
        const double y = s.male.top() + s.male.height() - h * i;
        s.ageLines.push_back(QLineF(kStripLeft, y, kStripRight, y));
        s.ageLabels.push_back({s.drawn[size_t(i)].bai,
                               QRectF(stripCentre - kLabelWidth / 2, y - kLabelHeight / 2, kLabelWidth, kLabelHeight)});
    }

    // Bars: each stands on its boundary, males growing left from the male zero line, females right.
    const double perUnitM = float(s.male.width()) / float(xMax);
    const double perUnitF = float(s.female.width()) / float(xMax);
    for (int i = 0; i < n; ++i) {
        const double top = s.ageLines[size_t(i)].y1() - h;
        const uint32_t rgb = visibleBarColour(colour ? colour() : 0x808080);
        const double mw = perUnitM * s.drawn[size_t(i)].male;
        const double fw = perUnitF * s.drawn[size_t(i)].female;
        s.maleBars.push_back({QRectF(s.male.left() + s.male.width() - mw, top, mw, h), rgb});
        s.femaleBars.push_back({QRectF(s.female.left(), top, fw, h), rgb});
    }
    return s;
}

std::vector<PyramidRow> pyramidRows(const Variant &ArrPop, int y, int b)
{
    std::vector<PyramidRow> rows;
    if (!ArrPop.isArray() || ArrPop.array().rank() != 4)
        return rows;
    const VArray &a = ArrPop.array();
    if (y < a.lbound(1) || y > a.ubound(1) || b < a.lbound(2) || b > a.ubound(2))
        return rows;
    std::vector<std::pair<double, PyramidRow>> read;
    for (int k = a.lbound(3); k <= a.ubound(3); ++k) {
        const Variant &bai = a(y, b, k, 0);
        if (bai.isEmpty() || bai.isNull())
            continue;
        PyramidRow r;
        r.bai = vb::CStr(bai);
        r.male = a(y, b, k, 3).toDouble();
        r.female = a(y, b, k, 2).toDouble();
        read.push_back({vb::Val(r.bai), r});
    }
    // The rows come without an order of their own; the pyramid stands youngest first.
    std::stable_sort(read.begin(), read.end(), [](const auto &x, const auto &z) { return x.first < z.first; });
    for (auto &p : read)
        rows.push_back(p.second);
    return rows;
}

} // namespace vorn::demog
