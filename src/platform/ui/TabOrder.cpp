// TabOrder: the order a person fills the window in, set on the window's focus chain before Qt moves the focus.
#include "platform/ui/TabOrder.h"
#include "platform/ui/WindowFilter.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <tuple>
#include <vector>

namespace vorn::ui {

namespace {

// A window inside the main window's document area shares the main window's focus chain: its controls are those
// below it, not in a window of their own.
bool isStop(const QWidget *w, const QWidget *window)
{
    return w->window() == window->window() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()
           && w->isVisibleTo(window) && w->isEnabled();
}

// The group a checkable button is one of, or null: its button group when exclusive, else its parent when it is
// auto-exclusive (Qt's own rule for options).
const QObject *exclusiveGroupOf(const QAbstractButton *b)
{
    if (!b->isCheckable())
        return nullptr;
    if (const QButtonGroup *g = b->group())
        return g->exclusive() ? g : nullptr;
    return b->autoExclusive() ? b->parentWidget() : nullptr;
}

QRect placeIn(const QWidget *window, const QWidget *w)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

bool isGrid(const QWidget *w)
{
    return qobject_cast<const QTableView *>(w) || w->property(kGridStopProperty).toBool();
}

struct Stop {
    QWidget *w;
    QRect r;
};

// The stops in on-screen order: row by row from the top, each row from the left.
std::vector<Stop> inScreenOrder(std::vector<Stop> stops)
{
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop &a, const Stop &b) { return a.r.center().y() < b.r.center().y(); });
    // Rows: each control joins the row of the control above it when their middles are close.
    std::vector<std::vector<Stop>> rows;
    for (const Stop &s : stops) {
        if (!rows.empty()) {
            const Stop &first = rows.back().front();
            const int tolerance = std::max(1, std::min(first.r.height(), s.r.height()) / 2);
            if (s.r.center().y() - first.r.center().y() <= tolerance) {
                rows.back().push_back(s);
                continue;
            }
        }
        rows.push_back({s});
    }
    std::vector<Stop> out;
    for (std::vector<Stop> &row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const Stop &a, const Stop &b) { return a.r.x() < b.r.x(); });
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Tab reaches one option of each group, the chosen one (the first on the screen when none is), and the arrows
// move between them; Qt itself keeps Tab on whichever option last had the focus, not on the chosen one.
void tabToChosenOptions(QWidget *window)
{
    std::vector<std::pair<const QObject *, std::vector<QAbstractButton *>>> groups;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        const QObject *g = exclusiveGroupOf(b);
        if (!g || b->window() != window->window() || !(b->focusPolicy() & Qt::ClickFocus) || !b->isVisibleTo(window)
            || !b->isEnabled())
            continue;
        auto it = std::find_if(groups.begin(), groups.end(), [g](const auto &e) { return e.first == g; });
        if (it == groups.end())
            groups.push_back({g, {b}});
        else
            it->second.push_back(b);
    }
    for (auto &[g, buttons] : groups) {
        const QAbstractButton *chosen = *std::min_element(buttons.begin(), buttons.end(), [&](auto *a, auto *b) {
            const QRect ra = placeIn(window, a), rb = placeIn(window, b);
            return std::make_tuple(!a->isChecked(), ra.center().y(), ra.x())
                   < std::make_tuple(!b->isChecked(), rb.center().y(), rb.x());
        });
        for (QAbstractButton *b : buttons)
            b->setFocusPolicy(b == chosen ? Qt::FocusPolicy(b->focusPolicy() | Qt::TabFocus)
                                          : Qt::FocusPolicy(b->focusPolicy() & ~Qt::TabFocus));
    }
}

class ScreenOrder : public QObject
{
public:
    explicit ScreenOrder(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !m_window || !watched->isWidgetType())
            return false;
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab)
            return false;
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        auto *target = static_cast<QWidget *>(watched);
        if (target != m_window && !m_window->isAncestorOf(target))
            return false;
        tabToChosenOptions(m_window);
        const QList<QWidget *> stops = tabStops(m_window);
        // A list or table passes Tab on, as every other control does, instead of stepping through its cells.
        for (QWidget *w : stops)
            if (auto *view = qobject_cast<QAbstractItemView *>(w))
                view->setTabKeyNavigation(false);
        for (qsizetype i = 0; i + 1 < stops.size(); ++i)
            QWidget::setTabOrder(stops[i], stops[i + 1]);
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace

QList<QWidget *> tabStops(QWidget *window)
{
    std::vector<Stop> fields, grids, below;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (isStop(w, window))
            (isGrid(w) ? grids : fields).push_back({w, placeIn(window, w)});
    int gridsEnd = std::numeric_limits<int>::min();
    for (const Stop &g : grids)
        gridsEnd = std::max(gridsEnd, g.r.bottom());
    if (!grids.empty()) {
        const auto under = std::stable_partition(fields.begin(), fields.end(),
                                                 [gridsEnd](const Stop &s) { return s.r.top() <= gridsEnd; });
        below.assign(under, fields.end());
        fields.erase(under, fields.end());
    }
    QList<QWidget *> out;
    for (const std::vector<Stop> *band : {&fields, &grids, &below})
        for (const Stop &s : inScreenOrder(*band))
            out << s.w;
    return out;
}

void tabInScreenOrder(QWidget *window)
{
    filterOncePerWindow(window, "vornTabInScreenOrder", [window] { return new ScreenOrder(window); });
}

} // namespace vorn::ui
