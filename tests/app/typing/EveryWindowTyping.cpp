// Every window the menus open that holds a grid or a text box, found by triggering every menu leaf on the demo
// study with its DALYs computed, then typed by the rules all windows share: Tab walks the controls in their
// on-screen order on every tab page, a navigation key held with Ctrl, Alt or Meta picks nothing in any combo box,
// a paste (and a cut, and Delete) leaves a result grid as it was, a typed cell is taken back by Esc with the
// window still open, and Esc with no edit open closes the window (a question about unstored edits answered Yes).
#include "DemoProgram.h"
#include "ShellFixture.h"
#include "TypingWalk.h"
#include "app/MenuTree.h"
#include "app/ShellForms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Prompter.h"
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <sstream>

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
    int msgBox(const QString &prompt, int style, const QString &) override
    {
        texts << prompt;
        switch (style & 7) {
        case ui::vbOKOnly: return ui::vbOK;
        case ui::vbYesNo: return prompt.contains(QLatin1String("lose them")) ? ui::vbYes : ui::vbNo;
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

const char *const kModalForms[] = {formname::frmVORNSetup, formname::DEFINESTUDY1, formname::FRMBULDMAINCLDIC,
                                   formname::NewFrmInputs};

bool isModalForm(const QString &name)
{
    return std::any_of(std::begin(kModalForms), std::end(kModalForms),
                       [&](const char *m) { return name == QLatin1String(m); });
}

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
    return out;
}

QRect placeIn(const QWidget *window, const QWidget *w)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The controls Tab should reach in the window as it is shown now.
QList<QWidget *> tabStopsOf(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (w->window() == window->window() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()
            && w->isVisibleTo(window) && w->isEnabled()) {
            // Of a group of options Tab reaches the chosen one; the arrows move between them.
            if (auto *r = qobject_cast<QRadioButton *>(w); r && r->autoExclusive() && !r->isChecked())
                continue;
            out << w;
        }
    return out;
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// Tab from the top-left control on: each control reached lies below the one before, or on its row to its right,
// until every control was reached or Tab comes back to the first.
void walkTab(QWidget *window, const QString &where)
{
    const QList<QWidget *> stops = tabStopsOf(window);
    if (stops.size() < 2)
        return;
    QWidget *first = *std::min_element(stops.begin(), stops.end(), [&](QWidget *a, QWidget *b) {
        const QRect ra = placeIn(window, a), rb = placeIn(window, b);
        return std::make_pair(ra.top(), ra.left()) < std::make_pair(rb.top(), rb.left());
    });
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
        const int tolerance = std::max(2, std::min(a.height(), b.height()) / 2);
        const bool sameRow = std::abs(b.center().y() - a.center().y()) <= tolerance;
        if (!sameRow && b.center().y() < a.center().y() && reached.size() + 1 >= stops.size())
            break; // back at the top: the walk went round
        WALK_CHECK(sameRow ? b.left() > a.left() : b.center().y() > a.center().y())
            << where.toStdString() << ": Tab went from " << nameOf(prev).toStdString() << " (" << a.x() << "," << a.y()
            << ") to " << nameOf(now).toStdString() << " (" << b.x() << "," << b.y() << ")";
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

QStringList textsOf(const grid::FlexGridModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c)
            out << m.textMatrix(r, c);
    return out;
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
        const QStringList before = textsOf(m);
        for (auto [k, mod] : {std::pair{Qt::Key_V, Qt::ControlModifier}, std::pair{Qt::Key_X, Qt::ControlModifier},
                              std::pair{Qt::Key_Delete, Qt::NoModifier}}) {
            QTest::keyClick(g, k, mod);
            typing::settle();
        }
        WALK_CHECK(textsOf(m) == before) << form.toStdString() << ": a result grid changed on a paste, cut or Delete";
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
void escapeCloses(ui::FormRegistry &forms, QWidget *window, const QString &form)
{
    QPointer<QWidget> w(window);
    QWidget *target = QApplication::focusWidget();
    if (!target || !w->isAncestorOf(target))
        target = w;
    QTest::keyClick(target, Qt::Key_Escape);
    typing::settle();
    WALK_CHECK(!w || !w->isVisible() || !forms.isVisible(form)) << form.toStdString() << ": Esc did not close it";
}

void typeByTheSharedRules(ui::FormRegistry &forms, QWidget *window, const QString &form)
{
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
        escapeCloses(forms, window, form);
}

} // namespace

TEST(EveryWindowTyping, TypesEachWindowTheMenusOpenByTheSharedRules)
{
    demotest::DemoFolder folder;
    shelltest::ShellRun run(folder.path);
    WalkPrompter prompter;
    FRMMAINMENU *w = demotest::startWithDalys(run);
    ASSERT_NE(w, nullptr);
    ui::Prompter *scripted = ui::setPrompter(&prompter);

    // The windows: what each leaf opens (a modal one is hidden again at once here), the first leaf of each kept.
    struct Found {
        QString form;
        QString leaf;
    };
    std::vector<Found> found;
    auto known = [&](const QString &form) {
        return std::any_of(found.begin(), found.end(), [&](const Found &f) { return f.form == form; });
    };
    QString modalShown;
    for (const char *m : kModalForms)
        run.ui.forms.setModalHook(QString::fromLatin1(m), [&, m](QWidget *win) {
            modalShown = QString::fromLatin1(m);
            if (!holdsTyping(win))
                modalShown.clear();
            win->hide();
        });
    QStringList leaves = menuLeafNames();
    leaves.removeAll(QStringLiteral("Cls"));
    leaves.removeAll(QStringLiteral("mnu_exit"));
    for (const QString &leaf : leaves) {
        QAction *action = w->item(leaf);
        if (!action || !action->isEnabled())
            continue;
        const QSet<QString> before = shownForms(run.ui.forms);
        const QStringList loadedBefore = run.ui.forms.loadedForms();
        modalShown.clear();
        action->trigger();
        typing::settle();
        QStringList opened;
        if (!modalShown.isEmpty())
            opened << modalShown;
        for (const QString &n : shownForms(run.ui.forms))
            if (!before.contains(n) && n != QLatin1String(formname::frmgridtest))
                if (QWidget *win = run.ui.forms.loaded(n); win && holdsTyping(win))
                    opened << n;
        for (const QString &n : opened)
            if (!known(n))
                found.push_back({n, leaf});
        for (const QString &n : run.ui.forms.loadedForms())
            if (!loadedBefore.contains(n) || (!before.contains(n) && run.ui.forms.isVisible(n)))
                run.ui.forms.unload(n);
    }
    run.ui.forms.clearModalHooks();
    ASSERT_FALSE(found.empty());

    for (const Found &f : found) {
        typingwalk::derivedWindows().push_back(f.form.toStdString());
        SCOPED_TRACE(f.form.toStdString() + " from " + f.leaf.toStdString());
        g_findings.clear();
        bool ran = false;
        if (isModalForm(f.form)) {
            run.ui.forms.setModalHook(f.form, [&](QWidget *win) {
                ran = true;
                const QPointer<QWidget> shown(win);
                typeByTheSharedRules(run.ui.forms, win, f.form);
                if (shown && shown->isVisible())
                    shown->hide();
            });
            w->item(f.leaf)->trigger();
            typing::settle();
            run.ui.forms.clearModalHooks();
        } else {
            w->item(f.leaf)->trigger();
            typing::settle();
            if (QWidget *win = run.ui.forms.loaded(f.form); win && run.ui.forms.isVisible(f.form)) {
                ran = true;
                typeByTheSharedRules(run.ui.forms, win, f.form);
            }
        }
        WALK_CHECK(ran) << f.form.toStdString() << " did not open again from " << f.leaf.toStdString();
        for (const QString &n : run.ui.forms.loadedForms())
            if (n != QLatin1String(formname::frmVORNSetup) && n != QLatin1String("mnupopup"))
                run.ui.forms.unload(n);
        typingwalk::sharedRulesTyped()[f.form.toStdString()] = g_findings.empty();
        typingwalk::sharedRuleFindings()[f.form.toStdString()] = g_findings;
    }
    ui::setPrompter(scripted);
}
