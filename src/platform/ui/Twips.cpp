/*
 * Converts twips to pixels and back through a twips-per-pixel ratio worked out afresh from the
 * primary screen on each call, so nothing is cached across a DPI change.
 */
#include "platform/ui/Twips.h"
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace vorn::ui {

namespace {
QScreen *screen()
{
    // The cast gives null both for a plain QCoreApplication and before an application object
    // exists.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}
} // namespace

double logicalDpiX()
{
    QScreen *s = screen();
    // The positive check keeps twipsPerPixelX from dividing by zero.
    return s && s->logicalDotsPerInchX() > 0 ? s->logicalDotsPerInchX() : 96.0;
}

double logicalDpiY()
{
    QScreen *s = screen();
    return s && s->logicalDotsPerInchY() > 0 ? s->logicalDotsPerInchY() : 96.0;
}

double twipsPerPixelX()
{
    return kTwipsPerInch / logicalDpiX();
}
double twipsPerPixelY()
{
    return kTwipsPerInch / logicalDpiY();
}

int twipsToPixelsX(double twips)
{
    // Halves round away from zero: at 96 DPI, 22.5 twips give 2 pixels and -22.5 give -2.
    return int(std::lround(twips / twipsPerPixelX()));
}
int twipsToPixelsY(double twips)
{
    return int(std::lround(twips / twipsPerPixelY()));
}
double pixelsToTwipsX(int pixels)
{
    return pixels * twipsPerPixelX();
}

QSize twipsToPixels(double widthTwips, double heightTwips)
{
    return {twipsToPixelsX(widthTwips), twipsToPixelsY(heightTwips)};
}

QPoint twipsToPixelsPoint(double xTwips, double yTwips)
{
    return {twipsToPixelsX(xTwips), twipsToPixelsY(yTwips)};
}

QRect twipsToPixelsRect(double leftTwips, double topTwips, double widthTwips, double heightTwips)
{
    // Position and size round separately, so adjoining rectangles can miss by a pixel: at 96 DPI,
    // left 20 and width 20 end at 1 + 1 = 2, while a left of 40 gives 3.
    return {twipsToPixelsPoint(leftTwips, topTwips), twipsToPixels(widthTwips, heightTwips)};
}

} // namespace vorn::ui
