// Twips: the old layout unit, 1440 per logical inch, to and from pixels at the screen's logical DPI (96: 15 twips).
#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vorn::ui {

constexpr int kTwipsPerInch = 1440;

// The primary screen's logical DPI; 96 without a gui application or screen.
double logicalDpiX();
double logicalDpiY();
double twipsPerPixelX();
double twipsPerPixelY();

// Rounded to the nearest pixel.
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
double pixelsToTwipsX(int pixels);

QSize twipsToPixels(double widthTwips, double heightTwips);
QPoint twipsToPixelsPoint(double xTwips, double yTwips);
QRect twipsToPixelsRect(double leftTwips, double topTwips, double widthTwips, double heightTwips);

} // namespace vorn::ui
