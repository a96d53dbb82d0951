// The typing walk's search: every window the menus and their windows' buttons open, each typed by the shared rules.
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "SharedRuleWalk.h"
#include "TypingWalk.h"
#include "app/MenuTree.h"
#include "app/ShellForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Prompter.h"
#include "util/frmComments.h"
#include "util/mnupopup.h"
#include <QMenu>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <functional>
#include <map>

using namespace vorn;
using namespace sharedrulewalk;

namespace {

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

// Every window the menus and their windows' buttons open that holds a grid or a text box, found by triggering
// every menu leaf on the demo study with its DALYs computed, then pressing each push button of every window found
// (in a window opened afresh, except those a cautious user would not press to look: delete, store, close...),
// and those that open only after data entry (a window's empty cells filled with a value each takes, then its
// buttons that opened nothing pressed in turn), then typed by the rules all windows share (SharedRuleWalk.h). A
// window with findings fails the test.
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
