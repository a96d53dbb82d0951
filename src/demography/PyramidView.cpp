/*
 * Draws a finished pyramid scene with QPainter, on the widget or into an image. Both paintEvent
 * and pyramidPicture go through paintPyramid, which maps the scene's twips onto the target it is
 * given, so window and picture show the same drawing. The widget keeps its own copy of the scene,
 * and m_drawn decides whether it paints that copy or a plain white area.
 */
#include "demography/PyramidView.h"
#include <QPainter>

namespace vorn::demog {

namespace {

QColor rgbColour(uint32_t rgb)
{
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

} // namespace

void paintPyramid(QPainter &p, const PyramidScene &s, const QRectF &target)
{
    p.save();
    p.fillRect(target, Qt::white);
    // A margin round the panel keeps the outermost tick labels, centred on the halves' edges, whole.
    const double margin = 300;
    // The smaller ratio fits the drawing both ways. For the 785 x 441 picture, 785 / 12375 is
    // about 0.063 and 441 / 6615 about 0.067, so the width decides and a white strip stays at the
    // bottom.
    const double k = std::min(target.width() / (s.panel.width() + 2 * margin), target.height() / s.panel.height());
    // The target's corner is in the caller's units, so it is applied before the scale; the margin
    // is in twips and comes after it.
    p.translate(target.topLeft());
    p.scale(k, k);
    p.translate(margin, 0);
    QFont font = p.font();
    // 8 points at 1440 twips an inch, in the scaled coordinates.
    font.setPixelSize(std::max(1, int(8.0 / 72 * 1440)));
    p.setFont(font);
    auto text = [&](const PyramidText &t, int flags = Qt::AlignCenter) {
        QRectF r = t.rect;
        // Tick and age labels are narrow boxes: the text is centred on them, whatever its width.
        r.adjust(-400, -60, 400, 60);
        p.drawText(r, flags | Qt::TextDontClip, t.text);
    };
    p.setPen(QPen(Qt::black, 15));
    p.setBrush(Qt::NoBrush);
    p.drawRect(s.male);
    p.drawRect(s.female);
    p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 10));
    for (const QLineF &l : s.maleGrid)
        p.drawLine(l);
    for (const QLineF &l : s.femaleGrid)
        p.drawLine(l);
    p.setPen(QPen(Qt::black, 10));
    for (const QLineF &l : s.ageLines)
        p.drawLine(l);
    // layoutPyramid adds a male and a female bar together for each group, so one index serves both
    // lists. The bars come after the grid lines and cover them.
    for (size_t i = 0; i < s.maleBars.size(); ++i) {
        p.setPen(QPen(Qt::black, 8));
        p.setBrush(rgbColour(s.maleBars[i].rgb));
        p.drawRect(s.maleBars[i].rect);
        p.setBrush(rgbColour(s.femaleBars[i].rgb));
        p.drawRect(s.femaleBars[i].rect);
    }
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    for (const PyramidText &t : s.maleTicks)
        text(t);
    for (const PyramidText &t : s.femaleTicks)
        text(t);
    for (const PyramidText &t : s.ageLabels)
        text(t);
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(s.maleHeadingRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, s.maleHeading);
    p.drawText(s.femaleHeadingRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, s.femaleHeading);
    p.setFont(font);
    if (!s.unitCaption.isEmpty())
        p.drawText(s.unitRect, Qt::AlignCenter | Qt::TextDontClip, s.unitCaption);
    if (!s.note.isEmpty()) {
        p.setPen(Qt::red);
        QString note = s.note;
        // The layout joins its two notes with a carriage return, while the painter breaks lines at
        // a line feed.
        note.replace(QChar(13), QChar(10));
        p.drawText(s.noteRect.adjusted(120, 0, -120, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note);
    }
    p.restore();
}

QImage pyramidPicture(const PyramidScene &scene)
{
    QImage img(QSize(int(scene.panel.width() / 15), int(scene.panel.height() / 15)), QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPyramid(p, scene, QRectF(QPointF(0, 0), QSizeF(img.size())));
    return img;
}

PyramidView::PyramidView(QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(false);
    setMinimumSize(600, 340);
}

// The scene's error is not looked at here: a scene with one has no bars, and only the frames and
// headings would show.
void PyramidView::setScene(const PyramidScene &scene)
{
    m_scene = scene;
    m_drawn = true;
    update();
}

void PyramidView::clearScene()
{
    m_scene = PyramidScene();
    m_drawn = false;
    update();
}

QSize PyramidView::sizeHint() const
{
    return QSize(int(m_scene.panel.width() / 15), int(m_scene.panel.height() / 15));
}

void PyramidView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_drawn) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    paintPyramid(p, m_scene, QRectF(rect()));
}

} // namespace vorn::demog
