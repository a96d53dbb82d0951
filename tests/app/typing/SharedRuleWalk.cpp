// The shared rules typed on one window: Tab order, combo keys, paste, Esc, and every grid and box of the window.
#include "SharedRuleWalk.h"
#include "BoxWalk.h"
#include "GridWalk.h"
#include "TypingWalk.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FormRegistry.h"
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <limits>
#include <tuple>

using namespace vorn;

namespace sharedrulewalk {

std::vector<std::string> g_findings;
WalkPrompter *g_prompter = nullptr;

namespace {

// The window being typed; it may close (and go) on a key.
QPointer<QWidget> g_window;
bool alive()
{
    return g_window && g_window->isVisible();
}

QRect placeIn(const QWidget *window, const QWidget *w)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The group of options an option button is one of (its exclusive button group, else its parent for an
// auto-exclusive one), or null.
const QObject *optionGroupOf(const QAbstractButton *b)
{
    if (!b->isCheckable())
        return nullptr;
    if (const QButtonGroup *g = b->group())
        return g->exclusive() ? g : nullptr;
    return b->autoExclusive() ? b->parentWidget() : nullptr;
}

bool shownAndEnabled(const QWidget *window, const QWidget *w)
{
    return w->window() == window->window() && !w->focusProxy() && w->isVisibleTo(window) && w->isEnabled();
}

// The option of its group Tab should reach: the chosen one, or the first on the screen when none is chosen. Qt
// keeps Tab on whichever option last had the focus, so the options' own focus policies are not asked.
bool isChosenOption(QWidget *window, QAbstractButton *b)
{
    const QObject *group = optionGroupOf(b);
    QAbstractButton *chosen = nullptr;
    for (QAbstractButton *o : window->findChildren<QAbstractButton *>()) {
        if (optionGroupOf(o) != group || !shownAndEnabled(window, o) || !(o->focusPolicy() & Qt::ClickFocus))
            continue;
        const QRect ro = placeIn(window, o);
        if (!chosen
            || std::make_tuple(!o->isChecked(), ro.center().y(), ro.x()) < std::make_tuple(
                   !chosen->isChecked(), placeIn(window, chosen).center().y(), placeIn(window, chosen).x()))
            chosen = o;
    }
    return chosen == b;
}

// The controls Tab should reach in the window as it is shown now.
QList<QWidget *> tabStopsOf(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!shownAndEnabled(window, w))
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && optionGroupOf(b)) {
            if ((w->focusPolicy() & Qt::ClickFocus) && isChosenOption(window, b))
                out << w;
        } else if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            out << w;
        }
    }
    return out;
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Where a control comes in the order a person fills the window: the fields (0), the grids (1), then the controls
// lying wholly below every grid (2).
int bandOf(QWidget *window, const QList<QWidget *> &stops, QWidget *w)
{
    const auto isGrid = [](QWidget *s) { return qobject_cast<grid::FlexGrid *>(s) || qobject_cast<QTableView *>(s); };
    if (isGrid(w))
        return 1;
    int gridsEnd = std::numeric_limits<int>::min();
    for (QWidget *s : stops)
        if (isGrid(s))
            gridsEnd = std::max(gridsEnd, placeIn(window, s).bottom());
    return gridsEnd != std::numeric_limits<int>::min() && placeIn(window, w).top() > gridsEnd ? 2 : 0;
}

// Tab from the first field on: each control reached lies below the one before, or on its row to its right, among
// the fields, then among the grids, then among the controls below them, until every control was reached or Tab
// comes back to the first.
void walkTab(QWidget *window, const QString &where)
{
    const QList<QWidget *> stops = tabStopsOf(window);
    if (stops.size() < 2)
        return;
    // The first control: the leftmost of the top row of the first band, a row being the controls whose middles lie
    // within half a control's height of the highest middle.
    const auto before = [&](QWidget *a, QWidget *b) {
        return std::make_pair(bandOf(window, stops, a), placeIn(window, a).center().y())
               < std::make_pair(bandOf(window, stops, b), placeIn(window, b).center().y());
    };
    QWidget *top = *std::min_element(stops.begin(), stops.end(), before);
    QWidget *first = nullptr;
    for (QWidget *s : stops) {
        const QRect rt = placeIn(window, top), rs = placeIn(window, s);
        if (bandOf(window, stops, s) == bandOf(window, stops, top)
            && rs.center().y() - rt.center().y() <= std::max(2, std::min(rt.height(), rs.height()) / 2)
            && (!first || rs.left() < placeIn(window, first).left()))
            first = s;
    }
    first->setFocus(Qt::TabFocusReason);
    typing::settle();
    QList<QWidget *> reached{first};
    QWidget *prev = first;
    for (int i = 0; i < 4 * int(stops.size()) + 40; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : first, Qt::Key_Tab);
        typing::settle();
        if (!alive())
            break;
        QWidget *now = QApplication::focusWidget();
        if (!now || now == prev)
            continue; // a grid moving from cell to cell
        if (now == first || !window->isAncestorOf(now) || reached.contains(now))
            break;
        const QRect a = placeIn(window, prev), b = placeIn(window, now);
        const int bandA = bandOf(window, stops, prev), bandB = bandOf(window, stops, now);
        const int tolerance = std::max(2, std::min(a.height(), b.height()) / 2);
        const bool sameRow = std::abs(b.center().y() - a.center().y()) <= tolerance;
        const bool onward = bandB != bandA ? bandB > bandA
                            : sameRow      ? b.left() > a.left()
                                           : b.center().y() > a.center().y();
        if (!onward && reached.size() + 1 >= stops.size())
            break; // back at the top: the walk went round
        WALK_CHECK(onward) << where.toStdString() << ": Tab went from " << nameOf(prev).toStdString() << " (" << a.x()
                           << "," << a.y() << ") to " << nameOf(now).toStdString() << " (" << b.x() << "," << b.y()
                           << ")";
        reached << now;
        prev = now;
    }
    if (!alive())
        return; // the window closed on the way
    for (QWidget *s : stops) {
        if (s->isVisibleTo(window) && s->isEnabled()) {
            WALK_CHECK(reached.contains(s)) << where.toStdString() << ": Tab never reached " << nameOf(s).toStdString();
        }
    }
}

void walkTabPages(QWidget *window, const QString &form)
{
    const QList<QTabWidget *> tabs = window->findChildren<QTabWidget *>();
    QTabWidget *tab = nullptr;
    for (QTabWidget *t : tabs)
        if (t->isVisibleTo(window))
            tab = tab ? tab : t;
    if (!tab) {
        walkTab(window, form);
        return;
    }
    for (int i = 0; alive() && i < tab->count(); ++i) {
        if (!tab->isTabEnabled(i))
            continue;
        QTabBar *bar = tab->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        typing::settle();
        if (tab->currentIndex() == i)
            walkTab(window, form + QStringLiteral(" tab ") + QString::number(i));
    }
}

// Ctrl, Ctrl+Shift and Alt with the navigation keys on every combo box shown: none changes its choice.
void holdCombos(QWidget *window, const QString &form)
{
    const Qt::Key keys[] = {Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Down, Qt::Key_Up};
    const Qt::KeyboardModifiers held[] = {Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier,
                                          Qt::AltModifier};
    for (QComboBox *c : window->findChildren<QComboBox *>()) {
        if (!c->isVisibleTo(window) || !c->isEnabled() || c->count() < 2)
            continue;
        const int index = c->currentIndex();
        for (Qt::Key k : keys)
            for (Qt::KeyboardModifiers m : held) {
                if (m == Qt::AltModifier && (k == Qt::Key_Down || k == Qt::Key_Up))
                    continue; // opens the list
                if (!alive())
                    return;
                c->setFocus(Qt::TabFocusReason);
                QTest::keyClick(c, k, m);
                typing::settle();
                c->hidePopup();
                WALK_CHECK(c->currentIndex() == index) << form.toStdString() << ": " << nameOf(c).toStdString()
                                                       << " picked on a key held with a modifier (" << int(k) << ")";
            }
    }
}

grid::FlexGrid *shownGrid(QWidget *window, bool readOnly)
{
    for (grid::FlexGrid *g : window->findChildren<grid::FlexGrid *>()) {
        const grid::FlexGridModel &m = g->model();
        if (g->isVisibleTo(window) && g->isEnabled() && g->isReadOnly() == readOnly && m.rows() > m.fixedRows()
            && m.cols() > m.fixedCols() && !g->cellRect(m.fixedRows(), m.fixedCols()).isEmpty())
            return g;
    }
    return nullptr;
}

// A result grid is read-only to Ctrl+V, Ctrl+X and Delete; a typed grid takes a paste without an error.
void pasteInto(QWidget *window, const QString &form)
{
    ui::clipboard().setText(QStringLiteral("9\t8\r\n7\t6\r\n"));
    if (grid::FlexGrid *g = shownGrid(window, true)) {
        const grid::FlexGridModel &m = g->model();
        typing::clickCell(*g, m.fixedRows(), m.fixedCols());
        const QStringList before = gridwalk::textsOf(m);
        for (auto [k, mod] : {std::pair{Qt::Key_V, Qt::ControlModifier}, std::pair{Qt::Key_X, Qt::ControlModifier},
                              std::pair{Qt::Key_Delete, Qt::NoModifier}}) {
            QTest::keyClick(g, k, mod);
            typing::settle();
        }
        WALK_CHECK(gridwalk::textsOf(m) == before)
            << form.toStdString() << ": a result grid changed on a paste, cut or Delete";
    }
    if (grid::FlexGrid *g = shownGrid(window, false)) {
        const grid::FlexGridModel &m = g->model();
        typing::clickCell(*g, m.fixedRows(), m.fixedCols());
        QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
        typing::settle();
        WALK_CHECK(alive()) << form.toStdString() << ": a paste closed the window";
    }
}

// A digit typed into the first cell of a typed grid, taken back by Esc with the window left open.
void undoTypedCell(QWidget *window, const QString &form)
{
    grid::FlexGrid *g = shownGrid(window, false);
    if (!g)
        return;
    grid::FlexGridModel &m = g->model();
    typing::clickCell(*g, m.fixedRows(), m.fixedCols());
    const int row = m.row(), col = m.col();
    const QString before = m.textMatrix(row, col);
    QTest::keyClick(g, Qt::Key_7);
    typing::settle();
    if (!alive() || m.row() != row || m.col() != col || m.textMatrix(row, col) == before)
        return; // the cell takes no typing
    QTest::keyClick(g, Qt::Key_Escape);
    typing::settle();
    WALK_CHECK(alive()) << form.toStdString() << ": Esc in a typed cell closed the window";
    WALK_CHECK(m.textMatrix(row, col) == before) << form.toStdString() << ": Esc did not take the typed cell back";
}

// Esc with no edit open closes the window.
void escapeCloses(QWidget *window, const QString &form)
{
    QPointer<QWidget> w(window);
    QWidget *target = QApplication::focusWidget();
    if (!target || !w->isAncestorOf(target))
        target = w;
    QTest::keyClick(target, Qt::Key_Escape);
    typing::settle();
    WALK_CHECK(!w || !w->isVisible()) << form.toStdString() << ": Esc did not close it";
}

// A window of its own opens over the main window: within it where it fits, else over its middle.
void placedOverTheMainWindow(QWidget *window, const QString &form)
{
    const QWidget *main = ui::mainWindow();
    if (!window->isWindow() || !main)
        return;
    const QRect room = main->frameGeometry(), placed = window->frameGeometry();
    const bool fits = placed.width() <= room.width() && placed.height() <= room.height();
    WALK_CHECK(fits ? room.contains(placed) : room.contains(placed.center()))
        << form.toStdString() << ": opened at (" << placed.x() << "," << placed.y() << " " << placed.width() << "x"
        << placed.height() << "), outside the main window (" << room.x() << "," << room.y() << " " << room.width()
        << "x" << room.height() << ")";
}

// What a part of the walk found on each grid or box of the window, each counted on its own.
template <class Found>
void countEach(const std::vector<Found> &found, std::string Found::*name, const QString &form,
               std::vector<std::pair<std::string, std::vector<std::string>>> &typed)
{
    for (const Found &g : found) {
        typed.push_back({form.toStdString() + " / " + g.*name, g.findings});
        for (const std::string &f : g.findings)
            g_findings.push_back(g.*name + ": " + f);
    }
}

// Every grid of the window by the editing contract, and every box by the boxes' rule.
void typeEveryGrid(QWidget *window, const QString &form)
{
    if (g_prompter)
        countEach(gridwalk::typeEveryGrid(window, g_prompter->texts, [] { return alive(); }),
                  &gridwalk::GridFindings::grid, form, typingwalk::gridsTyped());
}

void typeEveryBox(QWidget *window, const QString &form)
{
    if (g_prompter)
        countEach(boxwalk::typeEveryBox(window, g_prompter->texts, [] { return alive(); }), &boxwalk::BoxFindings::box,
                  form, typingwalk::boxesTyped());
}

// Written text (a box of several lines) is not dropped by Esc without the one question.
void escapeAsksForWriting(QWidget *window, const QString &form)
{
    QWidget *box = nullptr;
    for (QTextEdit *e : window->findChildren<QTextEdit *>())
        if (!box && !e->isReadOnly() && e->isVisibleTo(window) && e->isEnabled())
            box = e;
    for (QPlainTextEdit *e : window->findChildren<QPlainTextEdit *>())
        if (!box && !e->isReadOnly() && e->isVisibleTo(window) && e->isEnabled())
            box = e;
    if (!box || !g_prompter)
        return;
    QPointer<QWidget> w(window);
    const std::string boxName = nameOf(box).toStdString();
    typing::click(box);
    QTest::keyClicks(box, QStringLiteral("a note"));
    typing::settle();
    const qsizetype before = g_prompter->texts.size();
    QTest::keyClick(box, Qt::Key_Escape);
    typing::settle();
    const bool asked = g_prompter->texts.mid(before).join(QLatin1Char('\n')).contains(QLatin1String("lose"));
    WALK_CHECK(asked || (w && w->isVisible()))
        << form.toStdString() << ": Esc dropped the text typed into " << boxName << " without asking";
}

} // namespace

void typeByTheSharedRules(QWidget *window, const QString &form)
{
    placedOverTheMainWindow(window, form);
    // A window may close (and go) on a key: each step looks whether it is still there.
    g_window = window;
    auto shown = [] { return alive(); };
    window->activateWindow();
    typing::settle();
    walkTabPages(window, form);
    if (shown())
        holdCombos(window, form);
    if (shown())
        pasteInto(window, form);
    if (shown())
        undoTypedCell(window, form);
    if (shown())
        typeEveryGrid(window, form);
    if (shown())
        typeEveryBox(window, form);
    if (shown())
        escapeAsksForWriting(window, form);
    if (shown())
        escapeCloses(window, form);
}

} // namespace sharedrulewalk
