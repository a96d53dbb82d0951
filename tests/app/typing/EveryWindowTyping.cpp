// Every window the menus and their windows' buttons open that holds a grid or a text box, found by triggering
// every menu leaf on the demo study with its DALYs computed, then pressing each push button of every window found
// (in a window opened afresh, except those a cautious user would not press to look: delete, store, close...),
// and those that open only after data entry (a window's empty cells filled with a value each takes, then its
// buttons that opened nothing pressed in turn), then typed by the rules all windows share: it opens over the main
// window, Tab walks the controls in their on-screen order on every tab page (reaching the chosen option of each
// group), a navigation key held with Ctrl, Alt or Meta picks nothing in any combo box, a paste (and a cut, and
// Delete) leaves a result grid as it was, a typed cell is taken back by Esc with the window still open, every grid
// on every page keeps the editing contract (GridWalk.h), and Esc with no edit open closes the window (a question
// about unstored edits answered Yes). A window with findings fails the test.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "BoxWalk.h"
#include "GridWalk.h"
#include "TypingWalk.h"
#include "app/MenuTree.h"
#include "app/ShellForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Prompter.h"
#include "util/frmComments.h"
#include "util/mnupopup.h"
#include <QMenu>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <tuple>

using namespace vorn;

namespace {

// What the walk finds wrong in the window being typed: kept for the summary, which names each window with its
// findings; the windows counted as typed are those with none.
std::vector<std::string> g_findings;

struct Finding {
    bool ok;
    std::ostringstream text;
    explicit Finding(bool ok) : ok(ok) {}
    ~Finding()
    {
        if (!ok)
            g_findings.push_back(text.str());
    }
    template <class T> Finding &operator<<(const T &v)
    {
        text << v;
        return *this;
    }
};
#define WALK_CHECK(cond) Finding(bool(cond))

// The window being typed; it may close (and go) on a key.
QPointer<QWidget> g_window;
bool alive()
{
    return g_window && g_window->isVisible();
}

// Answers as a cautious user does (OK, else No or Cancel; dialogs cancelled), except that closing a window with
// unstored edits is allowed: the walk has typed only to see the rules work.
class WalkPrompter : public ui::Prompter
{
public:
    QStringList texts;
    QStringList yesTo; // questions answered Yes on the road being followed (by a word of theirs)
    int msgBox(const QString &prompt, int style, const QString &) override
    {
        texts << prompt;
        const bool yes = prompt.contains(QLatin1String("lose them"))
                         || std::any_of(yesTo.begin(), yesTo.end(),
                                        [&](const QString &w) { return prompt.contains(w); });
        switch (style & 7) {
        case ui::vbOKOnly: return ui::vbOK;
        case ui::vbYesNo: return yes ? ui::vbYes : ui::vbNo;
        case ui::vbAbortRetryIgnore: return ui::vbAbort;
        default: return ui::vbCancel;
        }
    }
    QString inputBox(const QString &prompt, const QString &, const QString &, bool *cancelled) override
    {
        texts << prompt;
        if (cancelled)
            *cancelled = true;
        return {};
    }
    ui::FileDialogResult getOpenFileName(const ui::FileDialogRequest &) override { return {}; }
    ui::FileDialogResult getSaveFileName(const ui::FileDialogRequest &) override { return {}; }
};

WalkPrompter *g_prompter = nullptr;

// Where a person types: a grid, a table, a text box that takes text, a number box.
bool holdsTyping(const QWidget *w)
{
    if (!w->findChildren<grid::FlexGrid *>().isEmpty() || !w->findChildren<QAbstractItemView *>().isEmpty())
        return true;
    for (const QLineEdit *e : w->findChildren<QLineEdit *>())
        if (!e->isReadOnly() && !qobject_cast<const QComboBox *>(e->parentWidget()))
            return true;
    for (const QTextEdit *e : w->findChildren<QTextEdit *>())
        if (!e->isReadOnly())
            return true;
    return !w->findChildren<QPlainTextEdit *>().isEmpty() || !w->findChildren<QAbstractSpinBox *>().isEmpty();
}

QSet<QString> shownForms(const ui::FormRegistry &forms)
{
    QSet<QString> out;
    for (const QString &n : forms.loadedForms())
        if (forms.isVisible(n))
            out.insert(n);
    // A window shown by its own code, not through the registry, counts by its name as well.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible() && !t->objectName().isEmpty() && t != ui::mainWindow()
            && !forms.isRegistered(t->objectName()))
            out.insert(t->objectName());
    return out;
}

// A window shown now by its name: the registry's, else a top-level window of that name.
QWidget *shownWindow(const ui::FormRegistry &forms, const QString &name)
{
    if (forms.isVisible(name))
        return forms.loaded(name);
    for (QWidget *t : QApplication::topLevelWidgets())
        if (t->isVisible() && t->objectName() == name)
            return t;
    return nullptr;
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

// How a window is reached: a menu leaf, then buttons pressed in the windows on the way.
struct Press {
    int tab;    // the page of the window's tab strip it lies on (-1: no tab strip)
    int button; // its place among the window's push buttons
    QString caption;
    int grid = -1;   // a right click on a grid in place of a button: the grid's place among the window's grids,
    int column = -1; // the column of its first row clicked,
    QString item;    // and the pop-up menu's item chosen (none: the click itself opens the window)
    // Data entry first: the empty cells filled before each of these buttons is pressed in turn (button the last).
    std::vector<int> afterFilling = {};
};
struct Road {
    QString leaf;
    QStringList forms; // the window the leaf opens, then the one each press opens
    std::vector<Press> presses;
    QString text() const
    {
        QString t = leaf;
        for (size_t i = 0; i < presses.size(); ++i)
            t += QStringLiteral(" > %1 %2\"%3\"")
                     .arg(forms[qsizetype(i)],
                          presses[i].grid >= 0              ? QStringLiteral("pop-up ")
                          : presses[i].afterFilling.empty() ? QString()
                                                            : QStringLiteral("filled, then "),
                          presses[i].caption);
        return t;
    }
};

// Every window shown modally comes here (the form registry's hooks), and is hidden again when it returns.
std::function<void(const QString &, QWidget *)> g_onModal;

void hookEveryModalWindow(ui::FormRegistry &forms)
{
    QStringList names = forms.registeredForms();
    // The comments editor is registered by the grid menus as they come up.
    if (!names.contains(QString::fromLatin1(kFrmDocumentForm)))
        names << QString::fromLatin1(kFrmDocumentForm);
    for (const QString &name : names)
        forms.setModalHook(name, [name](QWidget *win) {
            const QPointer<QWidget> shown(win);
            if (g_onModal)
                g_onModal(name, win);
            if (shown && shown->isVisible())
                shown->hide();
        });
}

QTabWidget *tabStripOf(QWidget *window)
{
    for (QTabWidget *t : window->findChildren<QTabWidget *>())
        if (t->isVisibleTo(window))
            return t;
    return nullptr;
}

bool showTab(QWidget *window, int index)
{
    if (index < 0)
        return true;
    QTabWidget *tab = tabStripOf(window);
    if (!tab || index >= tab->count() || !tab->isTabEnabled(index))
        return false;
    QTabBar *bar = tab->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    typing::settle();
    return tab->currentIndex() == index;
}

QList<QPushButton *> pushButtonsOf(QWidget *window)
{
    QList<QPushButton *> out;
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->window() == window->window())
            out << b;
    return out;
}

// What a cautious user would not press to see where a button leads: what deletes, stores, writes a file,
// closes or runs a stored computation.
bool cautiousSkips(const QString &caption)
{
    static const QRegularExpression risky(
        QStringLiteral("delete|remove|purge|clear|store|save|apply|^ok$|close|cancel|exit|quit|update|confirm|"
                       "import|export|print|reset|write|replace|paste|cut|compute"),
        QRegularExpression::CaseInsensitiveOption);
    const QString plain = QString(caption).remove(QLatin1Char('&')).trimmed();
    return plain.isEmpty() || risky.match(plain).hasMatch();
}

// The grids a right click can reach: shown, with a first data row.
QList<grid::FlexGrid *> clickableGrids(QWidget *window)
{
    QList<grid::FlexGrid *> out;
    for (grid::FlexGrid *g : window->findChildren<grid::FlexGrid *>()) {
        const grid::FlexGridModel &m = g->model();
        if (g->isVisibleTo(window) && g->isEnabled() && m.rows() > m.fixedRows() && m.cols() > m.fixedCols())
            out << g;
    }
    return out;
}

void leavesOf(QMenu *menu, QList<QAction *> &out)
{
    for (QAction *a : menu->actions()) {
        if (a->menu())
            leavesOf(a->menu(), out);
        else if (!a->isSeparator() && a->isEnabled() && !a->objectName().isEmpty())
            out << a;
    }
}

// A right click on the grid's first cell of the column; choose picks the pop-up menu's item (the shared grid
// menu's or the window's own), or none.
void rightClickGrid(grid::FlexGrid *g, int column, const std::function<QAction *(QMenu &)> &choose)
{
    const grid::FlexGridModel &m = g->model();
    const QRect cell = g->cellRect(m.fixedRows(), column);
    if (cell.isEmpty() || !g->viewport()->rect().contains(cell.center()))
        return;
    if (mnupopup *menus = popupMenus())
        menus->setMenuChooser(choose);
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, cell.center());
    typing::settle();
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        QAction *a = choose(*menu);
        menu->close();
        typing::settle();
        if (a) {
            a->trigger();
            typing::settle();
        }
    }
    if (mnupopup *menus = popupMenus())
        menus->setMenuChooser([](QMenu &) -> QAction * { return nullptr; });
}

std::function<QAction *(QMenu &)> itemNamed(const QString &name)
{
    return [name](QMenu &menu) -> QAction * {
        QList<QAction *> leaves;
        leavesOf(&menu, leaves);
        for (QAction *a : leaves)
            if (a->objectName() == name)
                return a;
        return nullptr;
    };
}

void pressButton(QWidget *win, int index)
{
    const QList<QPushButton *> buttons = pushButtonsOf(win);
    if (index >= buttons.size())
        return;
    QPushButton *b = buttons[index];
    if (b->isVisible() && b->isEnabled()) {
        QTest::mouseClick(b, Qt::LeftButton);
        typing::settle();
    }
}

// What a person types before pressing a button that works on it: every empty cell of the window's shown grids
// that takes typing gets the first of a few values it takes (typed, then Enter, with nothing said; a refused try
// is emptied again). How many cells were filled.
int fillEmptyCells(QWidget *window)
{
    if (!g_prompter)
        return 0;
    const QPointer<QWidget> win(window);
    // A fraction first (a death rate a life table can be made of, a share), then a whole number, then a word.
    const QStringList values = {QStringLiteral("0.1"), QStringLiteral("1"), QStringLiteral("A")};
    QList<QPointer<grid::FlexGrid>> grids;
    for (grid::FlexGrid *g : window->findChildren<grid::FlexGrid *>())
        grids << g;
    int filled = 0;
    for (const QPointer<grid::FlexGrid> &g : grids) {
        if (!win || !win->isVisible() || !g || !g->isVisibleTo(win) || !g->isEnabled())
            continue;
        grid::FlexGridModel &m = g->model();
        std::vector<std::pair<int, int>> empty;
        for (int r = m.fixedRows(); r < m.rows(); ++r)
            for (int c = m.fixedCols(); c < m.cols(); ++c)
                if (m.textMatrix(r, c).trimmed().isEmpty() && empty.size() < 80)
                    empty.emplace_back(r, c);
        std::map<int, QString> taken; // a column's value, once a cell of it took one
        QSet<int> refusing;
        for (const auto &[r, c] : empty) {
            if (!win || !win->isVisible() || !g)
                return filled;
            if (refusing.contains(c) || r >= m.rows() || c >= m.cols() || !m.textMatrix(r, c).trimmed().isEmpty())
                continue;
            const QStringList tries = taken.count(c) ? QStringList{taken[c]} : values;
            bool took = false;
            for (const QString &t : tries) {
                typing::clickCell(*g, r, c);
                if (!win || !win->isVisible() || !g)
                    return filled;
                const qsizetype saidBefore = g_prompter->texts.size();
                QTest::keyClicks(g, t);
                QTest::keyClick(g, Qt::Key_Return);
                typing::settle();
                if (!win || !win->isVisible() || !g)
                    return filled;
                if (r < m.rows() && m.textMatrix(r, c) == t && g_prompter->texts.size() == saidBefore) {
                    taken[c] = t;
                    took = true;
                    ++filled;
                    break;
                }
                if (r < m.rows())
                    m.setTextMatrix(r, c, QString());
            }
            if (!took)
                refusing.insert(c);
        }
    }
    return filled;
}

void pressOn(QWidget *win, const Press &p)
{
    if (p.grid >= 0) {
        const QList<grid::FlexGrid *> grids = clickableGrids(win);
        if (p.grid < grids.size())
            rightClickGrid(grids[p.grid], p.column, itemNamed(p.item));
        return;
    }
    const QPointer<QWidget> shown(win);
    for (int b : p.afterFilling) {
        if (!shown || !shown->isVisible())
            return;
        fillEmptyCells(shown);
        pressButton(shown, b);
    }
    if (p.afterFilling.empty())
        pressButton(win, p.button);
}

// Scripted, as no rule of the walk finds them: the questions a leaf asks before its window opens, answered Yes on
// its road (the cautious No leaves it unopened). Load Stored Results asks to overwrite the results in memory;
// its window closed without loading puts them back.
QStringList yesOnTheWay(const QString &leaf)
{
    if (leaf == QLatin1String("mns_lsr"))
        return {QStringLiteral("overwrite")};
    return {};
}

// Scripted likewise: buttons the cautious rule skips (every OK, as most store) that only show figures for what
// was typed, pressed after filling. Population by age and sex shows its result window on OK.
bool showsWhatWasTyped(const QString &form, const QString &caption)
{
    return form == QLatin1String("frmPopDthAS") && QString(caption).remove(QLatin1Char('&')) == QLatin1String("OK");
}

// Opens the road's last window and runs atEnd on it while it is shown, inside the modal loops of the windows on
// the way; false when the road did not lead there.
bool follow(FRMMAINMENU &main, ui::FormRegistry &forms, const Road &road, const std::function<void(QWidget *)> &atEnd)
{
    bool reached = false;
    qsizetype next = 0; // the window on the road expected next
    std::function<void(qsizetype, QWidget *)> at;
    auto onModal = [&](const QString &name, QWidget *win) {
        if (next < road.forms.size() && name == road.forms[next])
            at(next, win);
    };
    at = [&](qsizetype i, QWidget *win) {
        next = i + 1;
        if (g_prompter)
            g_prompter->yesTo.clear();
        if (i + 1 == road.forms.size()) {
            reached = true;
            win->activateWindow();
            typing::settle();
            atEnd(win);
            return;
        }
        const Press &p = road.presses[size_t(i)];
        if (!showTab(win, p.tab))
            return;
        const QString want = road.forms[i + 1];
        const bool wasShown = shownWindow(forms, want);
        pressOn(win, p);
        if (!reached && !wasShown && shownWindow(forms, want))
            at(i + 1, shownWindow(forms, want));
    };
    g_onModal = onModal;
    QAction *action = main.item(road.leaf);
    if (action && action->isEnabled()) {
        if (g_prompter)
            g_prompter->yesTo = yesOnTheWay(road.leaf);
        action->trigger();
        typing::settle();
        if (!reached && next == 0 && shownWindow(forms, road.forms[0]))
            at(0, shownWindow(forms, road.forms[0]));
    }
    g_onModal = nullptr;
    if (g_prompter)
        g_prompter->yesTo.clear();
    return reached;
}

void unloadAllBut(ui::FormRegistry &forms)
{
    for (const QString &n : forms.loadedForms())
        if (n != QLatin1String(formname::frmVORNSetup) && n != QLatin1String("mnupopup"))
            forms.unload(n);
}

} // namespace

TEST(EveryWindowTyping, TypesEachWindowTheMenusAndTheirButtonsOpenByTheSharedRules)
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    WalkPrompter prompter;
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    ui::Prompter *scripted = ui::setPrompter(&prompter);
    g_prompter = &prompter;
    ui::FormRegistry &forms = run.ui.forms;
    // On the screen, away from its corner, so a window placed there instead of over the main window shows it.
    w->setGeometry(QRect(QPoint(24, 20), QSize(760, 760)).intersected(w->screen()->availableGeometry()));
    typing::settle();
    hookEveryModalWindow(forms);

    // The windows: what each leaf opens, the first road to each kept.
    std::vector<Road> found;
    auto known = [&](const QString &form) {
        return std::any_of(found.begin(), found.end(), [&](const Road &r) { return r.forms.back() == form; });
    };
    // What an action opened that holds typing: the windows shown modally on the way, and those shown after it.
    QStringList modalSeen;
    auto opened = [&](const QSet<QString> &before, const std::function<void()> &act) {
        modalSeen.clear();
        g_onModal = [&](const QString &name, QWidget *win) {
            if (holdsTyping(win))
                modalSeen << name;
        };
        act();
        g_onModal = nullptr;
        QStringList out = modalSeen;
        for (const QString &n : shownForms(forms))
            if (!before.contains(n) && n != QLatin1String(formname::frmgridtest))
                if (QWidget *win = shownWindow(forms, n); win && holdsTyping(win))
                    out << n;
        return out;
    };

    QStringList leaves = menuLeafNames();
    leaves.removeAll(QStringLiteral("Cls"));
    leaves.removeAll(QStringLiteral("mnu_exit"));
    for (const QString &leaf : leaves) {
        QAction *action = w->item(leaf);
        if (!action || !action->isEnabled())
            continue;
        const QSet<QString> before = shownForms(forms);
        const QStringList loadedBefore = forms.loadedForms();
        prompter.yesTo = yesOnTheWay(leaf);
        const QStringList shownByLeaf = opened(before, [&] {
            action->trigger();
            typing::settle();
        });
        prompter.yesTo.clear();
        for (const QString &n : shownByLeaf)
            if (!known(n))
                found.push_back({leaf, {n}, {}});
        for (const QString &n : forms.loadedForms())
            if (!loadedBefore.contains(n) || (!before.contains(n) && forms.isVisible(n)))
                forms.unload(n);
    }
    ASSERT_FALSE(found.empty());

    // The windows their buttons open: each button pressed in a window opened afresh, its state restored after.
    for (size_t k = 0; k < found.size(); ++k) {
        const Road road = found[k];
        std::vector<Press> presses;
        std::vector<int> showing; // buttons that show what was typed (scripted)
        follow(*w, forms, road, [&](QWidget *shownWin) {
            const QPointer<QWidget> win(shownWin);
            QTabWidget *tab = tabStripOf(win);
            if (!tab) {
                const QList<QPushButton *> buttons = pushButtonsOf(win);
                for (int i = 0; i < buttons.size(); ++i)
                    if (showsWhatWasTyped(road.forms.back(), buttons[i]->text()))
                        showing.push_back(i);
            }
            for (int t = tab ? 0 : -1; win && t < (tab ? tab->count() : 0); ++t) {
                if (!showTab(win, t))
                    continue;
                const QList<QPushButton *> buttons = pushButtonsOf(win);
                for (int i = 0; i < buttons.size(); ++i) {
                    QPushButton *b = buttons[i];
                    const bool known = std::any_of(presses.begin(), presses.end(),
                                                   [&](const Press &p) { return p.grid < 0 && p.button == i; });
                    if (!known && b->isVisible() && b->isEnabled() && !cautiousSkips(b->text()))
                        presses.push_back({t, i, b->text(), -1, -1, QString(), {}});
                }
                // The grids' pop-up menus: their items, and the windows a right click opens by itself (a helper).
                const QList<grid::FlexGrid *> grids = clickableGrids(win);
                for (int gi = 0; win && win->isVisible() && gi < grids.size(); ++gi) {
                    if (std::any_of(presses.begin(), presses.end(), [&](const Press &p) { return p.grid == gi; }))
                        continue; // a grid shown on every page is clicked once
                    const grid::FlexGridModel &m = grids[gi]->model();
                    bool menuSeen = false;
                    for (int c = m.fixedCols(); win && win->isVisible() && c < m.cols() && c < m.fixedCols() + 8; ++c) {
                        QList<QAction *> leaves;
                        const QStringList direct = opened(shownForms(forms), [&] {
                            rightClickGrid(grids[gi], c, [&](QMenu &menu) -> QAction * {
                                leavesOf(&menu, leaves);
                                return nullptr;
                            });
                        });
                        if (!direct.isEmpty())
                            presses.push_back({t, -1, QStringLiteral("right click"), gi, c, QString(), {}});
                        for (QAction *a : leaves)
                            if (!menuSeen && !cautiousSkips(a->text()))
                                presses.push_back(
                                    {t, -1, QString(a->text()).remove(QLatin1Char('&')), gi, c, a->objectName(), {}});
                        menuSeen = menuSeen || !leaves.isEmpty();
                    }
                }
            }
            if (win)
                win->hide();
        });
        unloadAllBut(forms);
        std::vector<const Press *> quiet; // buttons of a window with no tab strip that opened nothing
        for (const Press &p : presses) {
            QStringList newOnes;
            follow(*w, forms, road, [&](QWidget *win) {
                if (!showTab(win, p.tab))
                    return;
                const QSet<QString> before = shownForms(forms);
                const QPointer<QWidget> shown(win);
                newOnes = opened(before, [&] { pressOn(win, p); });
                if (shown && shown->isVisible())
                    shown->hide();
            });
            unloadAllBut(forms);
            for (const QString &n : newOnes)
                if (!known(n)) {
                    Road further = road;
                    further.forms << n;
                    further.presses.push_back(p);
                    found.push_back(further);
                }
            if (newOnes.isEmpty() && p.grid < 0 && p.tab < 0)
                quiet.push_back(&p);
        }
        // The windows that open only after data entry: the empty cells filled, then those buttons pressed in
        // turn (the cells filled again before each), as a person fills a grid before pressing what works on it.
        std::vector<int> sequence;
        std::map<int, QString> captions;
        for (const Press *p : quiet) {
            sequence.push_back(p->button);
            captions[p->button] = p->caption;
        }
        sequence.insert(sequence.end(), showing.begin(), showing.end());
        std::vector<std::pair<QString, std::vector<int>>> afterFilling;
        if (!sequence.empty())
            follow(*w, forms, road, [&](QWidget *shownWin) {
                const QPointer<QWidget> win(shownWin);
                std::vector<int> pressed;
                for (int b : sequence) {
                    if (!win || !win->isVisible() || (fillEmptyCells(win) == 0 && pressed.empty()))
                        break; // nothing to type: each button was pressed as it is already
                    pressed.push_back(b);
                    if (!captions.count(b))
                        captions[b] = pushButtonsOf(win).value(b) ? pushButtonsOf(win).value(b)->text() : QString();
                    for (const QString &n : opened(shownForms(forms), [&] { pressButton(win, b); }))
                        if (!known(n) && std::none_of(afterFilling.begin(), afterFilling.end(), [&](const auto &f) {
                                return f.first == n;
                            }))
                            afterFilling.push_back({n, pressed});
                }
                if (win && win->isVisible())
                    win->hide();
            });
        unloadAllBut(forms);
        for (const auto &[n, pressed] : afterFilling) {
            if (known(n))
                continue;
            Road further = road;
            further.forms << n;
            further.presses.push_back({-1, pressed.back(), captions[pressed.back()], -1, -1, QString(), pressed});
            found.push_back(further);
        }
    }

    for (const Road &road : found) {
        const QString form = road.forms.back();
        typingwalk::derivedWindows().push_back(form.toStdString());
        SCOPED_TRACE(form.toStdString() + " from " + road.text().toStdString());
        g_findings.clear();
        const bool ran = follow(*w, forms, road, [&](QWidget *win) {
            const QPointer<QWidget> shown(win);
            typeByTheSharedRules(win, form);
            if (shown && shown->isVisible() && forms.modalDepth() > 0)
                shown->hide();
        });
        WALK_CHECK(ran) << form.toStdString() << " did not open again from " << road.text().toStdString();
        unloadAllBut(forms);
        typingwalk::sharedRulesTyped()[form.toStdString()] = g_findings.empty();
        typingwalk::sharedRuleFindings()[form.toStdString()] = g_findings;
        std::string said;
        for (const std::string &f : g_findings)
            said += "\n  " + f;
        EXPECT_TRUE(g_findings.empty()) << form.toStdString() << " failed the shared key rules:" << said;
    }
    forms.clearModalHooks();
    g_prompter = nullptr;
    ui::setPrompter(scripted);
}
