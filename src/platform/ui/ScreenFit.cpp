// ScreenFit: the window's layout moved into a scroll area, its trailing button rows left outside it.
#include "platform/ui/ScreenFit.h"
#include <QAbstractButton>
#include <QGuiApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace vorn::ui {

namespace {

constexpr char kScrollsProperty[] = "vornContentScrolls";

// A row at a window's foot that holds buttons (and perhaps a note beside them): it stays in view.
bool isButtonRow(QLayoutItem *item)
{
    if (QWidget *w = item->widget())
        return qobject_cast<QDialogButtonBox *>(w) != nullptr;
    auto *row = qobject_cast<QBoxLayout *>(item->layout());
    if (!row || (row->direction() != QBoxLayout::LeftToRight && row->direction() != QBoxLayout::RightToLeft))
        return false;
    bool button = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *part = row->itemAt(i);
        if (part->spacerItem())
            continue;
        QWidget *w = part->widget();
        if (!w || !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w)))
            return false;
        button = button || qobject_cast<QAbstractButton *>(w);
    }
    return button;
}

QScrollArea *scrollArea(QWidget *window, QWidget *content)
{
    auto *area = new QScrollArea(window);
    area->setObjectName(window->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    content->setObjectName(window->objectName() + QStringLiteral("Content"));
    area->setWidget(content);
    return area;
}

} // namespace

bool scrollWhereLarger(QWidget *window, const QSize &room)
{
    if (window->property(kScrollsProperty).toBool())
        return true;
    if (room.isEmpty())
        return false;
    // Controls placed by coordinates are left as placed: such a window keeps its size (a document window is
    // reached by the document area's scroll bars).
    QLayout *layout = window->layout();
    if (!layout)
        return false;
    layout->activate();
    const QSize needs = window->minimumSizeHint().expandedTo(window->minimumSize());
    if (needs.width() <= room.width() && needs.height() <= room.height())
        return false;

    // The button rows at the foot of a window laid out from top to bottom stay outside the scrolling part.
    std::vector<QLayoutItem *> foot;
    if (auto *column = qobject_cast<QBoxLayout *>(layout); column && column->direction() == QBoxLayout::TopToBottom)
        while (column->count() > 1 && isButtonRow(column->itemAt(column->count() - 1)))
            foot.insert(foot.begin(), column->takeAt(column->count() - 1));
    const QMargins margins = layout->contentsMargins();
    auto *content = new QWidget;
    content->setLayout(layout); // takes the layout from the window, with the controls it places
    layout->setContentsMargins(margins.left(), margins.top(), margins.right(), foot.empty() ? margins.bottom() : 0);
    QScrollArea *area = scrollArea(window, content);
    area->setWidgetResizable(true);
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area, 1);
    for (QLayoutItem *item : foot) {
        if (QLayout *row = item->layout()) {
            row->setContentsMargins(margins.left(), margins.top() / 2, margins.right(), margins.bottom());
            outer->addLayout(row);
        } else {
            outer->addWidget(item->widget());
            delete item;
        }
    }
    // Controls floating over the layout (a help label over a grid) stay over the scrolling part.
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != area && !child->isWindow() && outer->indexOf(child) < 0)
            child->raise();
    // Limits made for the whole content no longer hold: the scroll area keeps the controls at their size.
    window->setMinimumSize(0, 0);
    window->setProperty(kScrollsProperty, true);
    area->show(); // made after the window was shown (a document window), it would stay hidden
    outer->activate();
    return true;
}

void fitOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen();
    if (!screen || !window->isWindow())
        return;
    const QRect room = screen->availableGeometry();
    const QRect outer = window->frameGeometry();
    const QSize frame = outer.size() - window->size();
    if (scrollWhereLarger(window, room.size() - frame) || outer.width() > room.width()
        || outer.height() > room.height())
        window->resize(window->size().boundedTo(room.size() - frame));
    QRect place = window->frameGeometry();
    place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() + 1 - place.width())));
    place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() + 1 - place.height())));
    if (place.topLeft() != window->frameGeometry().topLeft())
        window->move(place.topLeft());
}

QRect freeScreenArea(const QWidget &window)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

namespace {

// The frame around the window's inside; before the window system has framed it, nothing but a title bar's
// height kept free above it.
QMargins frameOf(const QWidget &window, int &keepFree)
{
    const QRect in = window.geometry(), out = window.frameGeometry();
    const QMargins frame(in.left() - out.left(), in.top() - out.top(), out.right() - in.right(),
                         out.bottom() - in.bottom());
    keepFree = frame.isNull() ? window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window) : 0;
    return frame;
}

QRect keptInside(QRect outer, const QRect &room)
{
    outer.moveLeft(std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width())));
    outer.moveTop(std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height())));
    return outer;
}

} // namespace

void placeOnScreen(QWidget &window, QPoint wanted)
{
    int keepFree = 0;
    const QMargins frame = frameOf(window, keepFree);
    const QRect outer = keptInside(QRect(wanted, window.size().grownBy(frame) + QSize(0, keepFree)),
                                   freeScreenArea(window));
    window.move(outer.topLeft() + QPoint(0, keepFree));
}

void centreOnScreen(QWidget &window, const QWidget *over)
{
    const QRect room = freeScreenArea(window);
    int keepFree = 0;
    const QMargins frame = frameOf(window, keepFree);
    const QSize inside = room.size().shrunkBy(frame) - QSize(0, keepFree);
    if (window.width() > inside.width() || window.height() > inside.height())
        window.resize(window.size().boundedTo(inside).expandedTo(window.minimumSizeHint()));
    QRect outer(QPoint(0, 0), window.size().grownBy(frame) + QSize(0, keepFree));
    outer.moveCenter(over && over->isVisible() ? over->frameGeometry().center() : room.center());
    window.move(keptInside(outer, room).topLeft() + QPoint(0, keepFree));
}

void centreOverMainWindow(QWidget &window)
{
    centreOnScreen(window, window.parentWidget() ? window.parentWidget()->window() : nullptr);
}

} // namespace vorn::ui
