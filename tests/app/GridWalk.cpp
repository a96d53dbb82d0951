// The grids' editing contract, typed on every grid of a window.
#include "GridWalk.h"
#include "TypingDriver.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Clipboard.h"
#include "util/mnupopup.h"
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <sstream>
#include <utility>

using namespace vorn;

namespace gridwalk {

QStringList textsOf(const grid::FlexGridModel &m)
{
    QStringList out;
    for (int r = 0; r < m.rows(); ++r)
        for (int c = 0; c < m.cols(); ++c)
            out << m.textMatrix(r, c);
    return out;
}

namespace {

bool cellShown(const grid::FlexGrid &g, int r, int c)
{
    const grid::FlexGridModel &m = g.model();
    return r >= m.fixedRows() && c >= m.fixedCols() && r < m.rows() && c < m.cols() && !g.cellRect(r, c).isEmpty()
           && g.viewport()->rect().contains(g.cellRect(r, c).center());
}

void closePopups()
{
    for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i) {
        QApplication::activePopupWidget()->close();
        typing::settle();
    }
}

class Walker
{
public:
    Walker(grid::FlexGrid &g, QStringList &said, const std::function<bool()> &alive)
        : g(g), m(g.model()), said(said), alive(alive), shown(&g)
    {
    }

    std::vector<std::string> findings;
    bool tookTyping = false; // some cell of its first row took a typed key

    void run()
    {
        r0 = m.fixedRows();
        for (int c = m.fixedCols(); c < m.cols() && c0 < 0; ++c)
            if (cellShown(g, r0, c))
                c0 = c;
        if (c0 < 0)
            return;
        selectAll();
        copy();
        std::vector<int> typed;
        // ok() first: a key may have closed the window, and its grid with it.
        for (int c = c0; ok() && c < m.cols() && typed.size() < 4; ++c)
            if (cellShown(g, r0, c) && takesTyping(c))
                typed.push_back(c);
        if (!ok())
            return;
        tookTyping = !typed.empty();
        if (typed.empty())
            readOnly();
        for (int c : typed) {
            if (!ok())
                return;
            editable(c);
        }
        if (ok())
            rightClick();
    }

private:
    grid::FlexGrid &g;
    grid::FlexGridModel &m;
    QStringList &said;
    const std::function<bool()> &alive;
    int r0 = 0, c0 = -1;
    QString valueTyped; // a text some cell took by typing

    bool ok() const { return alive() && shown && shown->isVisible(); }

    std::ostringstream &note()
    {
        out.str({});
        return out;
    }
    void keep() { findings.push_back(out.str()); }
    QPointer<grid::FlexGrid> shown; // null once the window, closed by a key, took the grid with it
    std::ostringstream out;

    std::string cellName(int r, int c) const
    {
        return "(" + m.textMatrix(0, c).trimmed().toStdString() + ", row " + std::to_string(r - r0 + 1) + ")";
    }

    // What a refusal must name: the column's heading, else the word "column".
    bool namesCell(const QStringList &texts, int c) const
    {
        const QString heading = m.fixedRows() > 0 ? m.textMatrix(0, c).trimmed() : QString();
        const QString all = texts.join(QLatin1Char('\n'));
        return heading.isEmpty() ? all.contains(QLatin1String("column"), Qt::CaseInsensitive)
                                 : all.contains(heading, Qt::CaseInsensitive);
    }

    void click(int r, int c)
    {
        closePopups();
        typing::clickCell(g, r, c);
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QTest::keyClick(&g, k, mod);
        typing::settle();
    }

    void keys(const QString &text)
    {
        QTest::keyClicks(&g, text);
        typing::settle();
    }

    // The text typed into the cell, then Enter: whether the cell holds exactly it with nothing said. The cell gets
    // its text back afterwards.
    bool typedTaken(int r, int c, const QString &text, bool checkEnter)
    {
        click(r, c);
        const QString before = m.textMatrix(r, c);
        const qsizetype saidBefore = said.size();
        const int rows = m.rows();
        keys(text);
        if (!ok())
            return false;
        key(Qt::Key_Return);
        const bool taken = m.textMatrix(r, c) == text && said.size() == saidBefore;
        if (taken && checkEnter && r + 1 < rows && (m.row() != r + 1 || m.col() != c)) {
            note() << "Enter after " << cellName(r, c) << " went to row " << m.row() - r0 + 1 << ", column " << m.col()
                   << " (not down the column)";
            keep();
        }
        if (r < m.rows())
            m.setTextMatrix(r, c, before);
        return taken;
    }

    bool pastedTaken(int r, int c, const QString &text)
    {
        click(r, c);
        const QString before = m.textMatrix(r, c);
        const QStringList all = textsOf(m);
        const qsizetype saidBefore = said.size();
        ui::clipboard().setText(text);
        key(Qt::Key_V, Qt::ControlModifier);
        const bool taken = m.textMatrix(r, c).trimmed() == text;
        if (!taken && said.size() == saidBefore) {
            note() << "a paste of \"" << text.toStdString() << "\" into " << cellName(r, c)
                   << " was refused without a word";
            keep();
        } else if (!taken && textsOf(m) != all) {
            note() << "a refused paste of \"" << text.toStdString() << "\" into " << cellName(r, c)
                   << " still changed the grid";
            keep();
        }
        if (r < m.rows())
            m.setTextMatrix(r, c, before);
        return taken;
    }

    bool takesTyping(int c)
    {
        for (const QString &t : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("A")}) {
            click(r0, c);
            const QString before = m.textMatrix(r0, c);
            if (before.trimmed() == t)
                continue; // typed over itself it would change nothing
            keys(t);
            const bool changed = m.textMatrix(r0, c) != before;
            if (!ok())
                return false;
            if (!changed)
                continue;        // no edit is open: Esc would close the window
            key(Qt::Key_Escape); // the open edit is taken back
            if (!ok())
                return false;
            if (m.textMatrix(r0, c) != before) {
                note() << "Esc did not take back " << t.toStdString() << " typed into " << cellName(r0, c);
                keep();
                m.setTextMatrix(r0, c, before);
            }
            return true;
        }
        return false;
    }

    void selectAll()
    {
        click(r0, c0);
        key(Qt::Key_A, Qt::ControlModifier);
        if (m.selTop() != m.fixedRows() || m.selLeft() != m.fixedCols() || m.selBottom() != m.rows() - 1
            || m.selRight() != m.cols() - 1) {
            note() << "Ctrl+A selected rows " << m.selTop() << "-" << m.selBottom() << ", columns " << m.selLeft()
                   << "-" << m.selRight() << " (not every cell)";
            keep();
        }
    }

    void copy()
    {
        click(r0, c0);
        ui::clipboard().setText(QStringLiteral("(nothing copied)"));
        key(Qt::Key_C, Qt::ControlModifier);
        if (ui::clipboard().text().trimmed() != m.textMatrix(r0, c0).trimmed()) {
            note() << "Ctrl+C on " << cellName(r0, c0) << " copied \"" << ui::clipboard().text().toStdString() << "\"";
            keep();
        }
    }

    // A grid that takes no typing: typing, cut, paste and Delete change nothing, and each says why.
    void readOnly()
    {
        const QStringList before = textsOf(m);
        struct Try {
            const char *what;
            std::function<void()> act;
        };
        const Try tries[] = {
            {"typing", [&] { keys(QStringLiteral("7")); }},
            {"Ctrl+X", [&] { key(Qt::Key_X, Qt::ControlModifier); }},
            {"Ctrl+V",
             [&] {
                 ui::clipboard().setText(QStringLiteral("7\t7\r\n"));
                 key(Qt::Key_V, Qt::ControlModifier);
             }},
            {"Delete", [&] { key(Qt::Key_Delete); }},
        };
        for (const Try &t : tries) {
            if (!ok())
                return;
            click(r0, c0);
            const qsizetype saidBefore = said.size();
            t.act();
            if (!ok())
                return;
            if (textsOf(m) != before) {
                note() << t.what << " changed a grid that takes no typing, at " << cellName(r0, c0);
                keep();
                return;
            }
            if (said.size() == saidBefore) {
                note() << t.what << " on " << cellName(r0, c0) << " was refused without a word";
                keep();
            } else if (const QString told = said.mid(saidBefore).join(QLatin1Char(' '));
                       std::string(t.what) == "typing" && m.hasDoubleClickAction()
                       && told.contains(QLatin1String("read-only")) && !told.contains(QLatin1String("Space"))) {
                // A list chosen from says how it is chosen.
                note() << "typing into " << cellName(r0, c0) << ", which a double-click chooses, was refused without "
                       << "naming the key that chooses: "
                       << said.mid(saidBefore).join(QLatin1String(" | ")).toStdString();
                keep();
            }
        }
    }

    void editable(int c)
    {
        const QString before = m.textMatrix(r0, c);
        // Typing replaces: a cell's own text typed over it stays itself ("15" over 15 is 15, not 1515).
        QString value;
        for (const QString &t : {before.trimmed(), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("A")}) {
            if (t.isEmpty() || !ok())
                continue;
            click(r0, c);
            keys(t);
            key(Qt::Key_Return);
            const QString now = m.textMatrix(r0, c);
            m.setTextMatrix(r0, c, before);
            if (now == t + t && t != before.trimmed()) {
                note() << "typing " << t.toStdString() << " into " << cellName(r0, c)
                       << " appended: " << now.toStdString();
                keep();
                return;
            }
            if (now == t + before && !before.isEmpty()) {
                note() << "typing " << t.toStdString() << " over " << before.toStdString() << " in " << cellName(r0, c)
                       << " appended: " << now.toStdString();
                keep();
                return;
            }
            if (typedTaken(r0, c, t, true)) {
                value = t;
                break;
            }
        }
        if (!ok())
            return;
        if (value.isEmpty())
            value = QStringLiteral("1");
        // A refused key is said, naming the cell; a paste is taken only where typing the same text is.
        for (const QString &t : {QStringLiteral("x"), QStringLiteral("-3"), QStringLiteral("1.5"),
                                 QStringLiteral("0.5"), QStringLiteral("1e5")}) {
            if (!ok())
                return;
            const qsizetype saidBefore = said.size();
            const bool typed = typedTaken(r0, c, t, false);
            const QStringList told = said.mid(saidBefore);
            if (!typed && told.isEmpty()) {
                note() << "\"" << t.toStdString() << "\" typed into " << cellName(r0, c)
                       << " was not taken, and nothing said why";
                keep();
            } else if (!typed && !namesCell(told, c)) {
                note() << "the refusal of \"" << t.toStdString() << "\" in " << cellName(r0, c)
                       << " names no cell: " << told.join(QLatin1String(" | ")).toStdString();
                keep();
            }
            if (!ok())
                return;
            if (pastedTaken(r0, c, t) && !typed) {
                note() << "a paste of \"" << t.toStdString() << "\" into " << cellName(r0, c)
                       << " was taken where typing refuses it";
                keep();
            }
        }
        waysOut(c, value);
        grows(c, value);
    }

    // A refused key never leaves another figure: typed with a key the cell refuses (a comma for a decimal sign, a
    // letter inside a figure, more digits than a bound lets), then left each way a person leaves a cell, the cell
    // holds its text from before or exactly what was typed, never a part of it.
    void waysOut(int c, const QString &value)
    {
        int rr = r0 + 1, cc = c;
        if (!cellShown(g, rr, cc)) {
            rr = r0;
            cc = c == c0 ? c0 + 1 : c0;
        }
        struct Way {
            const char *what;
            std::function<void()> leave;
        };
        const Way ways[] = {
            {"Enter", [&] { key(Qt::Key_Return); }},
            {"a click on another cell", [&] { click(rr, cc); }},
            {"Tab", [&] { key(Qt::Key_Tab); }},
        };
        for (const QString &typed :
             {value + QStringLiteral(",5"), value + QStringLiteral("x") + value, QString(16, QLatin1Char('9'))}) {
            for (const Way &w : ways) {
                if (!ok() || (w.what[0] == 'a' && !cellShown(g, rr, cc)))
                    continue;
                click(r0, c);
                const QString before = m.textMatrix(r0, c);
                const qsizetype saidBefore = said.size();
                keys(typed);
                if (!ok())
                    return;
                const bool refused = said.size() > saidBefore;
                w.leave();
                if (!ok())
                    return;
                const QString now = r0 < m.rows() ? m.textMatrix(r0, c) : before;
                if (refused && now != before && now.trimmed() != typed) {
                    note() << "\"" << typed.toStdString() << "\" typed into " << cellName(r0, c)
                           << " (refused), left by " << w.what << ": the cell holds \"" << now.toStdString()
                           << "\", not \"" << before.toStdString() << "\" as before";
                    keep();
                }
                if (r0 < m.rows())
                    m.setTextMatrix(r0, c, before);
            }
        }
    }

    // Where Enter on the last row adds a row, a 5-row paste there adds the rows it needs.
    void grows(int c, const QString &value)
    {
        if (!ok())
            return;
        const int rows = m.rows(), last = rows - 1;
        if (!cellShown(g, last, c) && last != r0) {
            m.ensureVisible(last, c);
            typing::settle();
        }
        click(last, c);
        const QString lastText = m.textMatrix(last, c);
        if (lastText.trimmed().isEmpty())
            keys(value);
        key(Qt::Key_Return);
        if (!ok() || m.rows() <= rows) {
            if (ok())
                m.setTextMatrix(last, c, lastText);
            return;
        }
        // The grid grew by Enter: paste five rows of values above the last one, from its new last row.
        bool number = false;
        const double base = m.textMatrix(last, c).trimmed().toDouble(&number);
        auto valueAt = [&](int k) { return number ? QString::number(base + k) : value + QString::number(k); };
        QString block;
        for (int k = 1; k <= 5; ++k)
            block += valueAt(k) + QStringLiteral("\r\n");
        const int from = m.rows() - 1;
        // Only where the first of them alone is taken there (a row may need more than this column: an id).
        click(from, c);
        ui::clipboard().setText(valueAt(1));
        key(Qt::Key_V, Qt::ControlModifier);
        const bool oneTaken = ok() && m.textMatrix(from, c).trimmed() == valueAt(1);
        if (ok() && oneTaken)
            m.setTextMatrix(from, c, QString());
        click(from, c);
        ui::clipboard().setText(block);
        const qsizetype saidBefore = said.size();
        if (oneTaken)
            key(Qt::Key_V, Qt::ControlModifier);
        if (!ok())
            return;
        if (oneTaken && m.rows() < from + 5) {
            note() << "a 5-row paste at the last row of column " << m.textMatrix(0, c).trimmed().toStdString()
                   << " (a grid Enter grows) kept " << m.rows() - from << " row(s)"
                   << (said.size() > saidBefore ? ": " + said.mid(saidBefore).join(QLatin1String(" | ")).toStdString()
                                                : std::string());
            keep();
        }
        m.setRows(rows);
        m.setTextMatrix(last, c, lastText);
    }

    // The pop-up menu acts on the cell right-clicked: it becomes the current cell.
    void rightClick()
    {
        int rr = r0 + 1, cc = c0;
        if (!cellShown(g, rr, cc)) {
            rr = r0;
            cc = c0 + 1;
        }
        if (!cellShown(g, rr, cc))
            return;
        click(r0, c0);
        mnupopup *menus = popupMenus();
        if (menus)
            menus->setMenuChooser([](QMenu &) -> QAction * { return nullptr; });
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, g.cellRect(rr, cc).center());
        typing::settle();
        closePopups();
        if (!ok())
            return;
        if (m.row() != rr || m.col() != cc) {
            note() << "a right click on " << cellName(rr, cc) << " left the current cell at row " << m.row() - r0 + 1
                   << ", column " << m.col();
            keep();
        }
    }
};

// The tab strips of scope that lie in no other tab strip inside it.
QList<QPointer<QTabWidget>> stripsIn(QWidget *scope)
{
    QList<QPointer<QTabWidget>> out;
    for (QTabWidget *t : scope->findChildren<QTabWidget *>()) {
        bool nested = false;
        for (QWidget *p = t->parentWidget(); p && p != scope && !nested; p = p->parentWidget())
            nested = qobject_cast<QTabWidget *>(p) != nullptr;
        if (!nested)
            out << t;
    }
    return out;
}

// The pages of every tab strip of the window, nested ones too, that a click can show now.
int enabledPages(QWidget *window)
{
    int n = 0;
    for (const QTabWidget *t : window->findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i)
            n += t->isTabEnabled(i) ? 1 : 0;
    return n;
}

bool hasDisabledPage(QWidget *window)
{
    for (const QTabWidget *t : window->findChildren<QTabWidget *>())
        for (int i = 0; i < t->count(); ++i)
            if (!t->isTabEnabled(i))
                return true;
    return false;
}

// A mouse click on the page's tab: whether the page is shown after it.
bool clickTab(const QPointer<QTabWidget> &t, int i)
{
    closePopups();
    if (!t || i >= t->count() || !t->isTabEnabled(i))
        return false;
    QTabBar *bar = t->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    typing::settle();
    return t && t->currentIndex() == i;
}

// The tabs that lead to w clicked, the outermost first: w's page is shown.
void showPageOf(QWidget *window, QWidget *w)
{
    QList<std::pair<QPointer<QTabWidget>, int>> road;
    for (QWidget *a = w->parentWidget(); a && a != window; a = a->parentWidget())
        if (auto *t = qobject_cast<QTabWidget *>(a))
            for (int i = 0; i < t->count(); ++i)
                if (t->widget(i) && t->widget(i)->isAncestorOf(w))
                    road.prepend({t, i});
    for (const auto &[t, i] : road)
        clickTab(t, i);
}

// Every grid a window shows on any of its pages, typed once each. Pages a person opens by choosing something
// first are opened as a person at the keyboard opens them: Space on the first row of a grid that took no typing
// and acts on a double-click (a row of a list chosen), else a tick box is ticked, and kept when more pages open
// after it.
class EveryGrid
{
public:
    EveryGrid(QWidget *window, QStringList &said, const std::function<bool()> &alive)
        : window(window), said(said), alive(alive)
    {
    }

    std::vector<GridFindings> out;

    void run()
    {
        walkPages(window);
        for (int round = 0; round < 4 && ok() && hasDisabledPage(window) && choose(); ++round)
            walkPages(window);
    }

private:
    QPointer<QWidget> window;
    QStringList &said;
    const std::function<bool()> &alive;
    QList<QPointer<grid::FlexGrid>> typed, noTyping, chosenIn;
    QList<QPointer<QCheckBox>> ticked;

    bool ok() const { return alive() && window && window->isVisible(); }

    // The grids shown now, each not typed before.
    void typeShown()
    {
        QList<QPointer<grid::FlexGrid>> grids;
        for (grid::FlexGrid *g : window->findChildren<grid::FlexGrid *>())
            grids << g;
        for (int index = 0; index < grids.size(); ++index) {
            const QPointer<grid::FlexGrid> g = grids[index];
            if (!ok())
                return;
            if (!g || typed.contains(g) || !g->isVisibleTo(window) || !g->isEnabled())
                continue;
            const grid::FlexGridModel &m = g->model();
            if (m.rows() <= m.fixedRows() || m.cols() <= m.fixedCols())
                continue;
            typed << g;
            GridFindings f;
            f.grid = g->objectName().isEmpty() ? "grid " + std::to_string(index + 1) : g->objectName().toStdString();
            Walker w(*g, said, alive);
            w.run();
            f.findings = w.findings;
            out.push_back(f);
            if (!w.tookTyping)
                noTyping << g;
        }
    }

    // What scope shows, then every enabled page of each of its tab strips shown by a click on its tab, the pages'
    // own tab strips in turn.
    void walkPages(QWidget *scope)
    {
        typeShown();
        for (const QPointer<QTabWidget> &t : stripsIn(scope)) {
            for (int i = 0; ok() && t && t->isVisibleTo(window) && i < t->count(); ++i) {
                if (!t->isTabEnabled(i) || !clickTab(t, i))
                    continue;
                if (QPointer<QWidget> page = t->widget(i))
                    walkPages(page);
            }
        }
    }

    // Space on the first row of each grid that took no typing, until one opens more pages.
    bool choose()
    {
        const int before = enabledPages(window);
        for (const QPointer<grid::FlexGrid> &g : noTyping) {
            if (!ok())
                return false;
            if (!g || chosenIn.contains(g))
                continue;
            chosenIn << g;
            showPageOf(window, g);
            if (!ok() || !g || !g->isVisibleTo(window) || !g->isEnabled())
                continue;
            const grid::FlexGridModel &m = g->model();
            int c = -1;
            for (int col = m.fixedCols(); col < m.cols() && c < 0; ++col)
                if (cellShown(*g, m.fixedRows(), col))
                    c = col;
            // Where the window acts on a double-click, a person at the keyboard chooses with Space.
            if (c < 0 || !m.hasDoubleClickAction())
                continue;
            typing::clickCell(*g, m.fixedRows(), c);
            QTest::keyClick(g, Qt::Key_Space);
            typing::settle();
            if (ok() && enabledPages(window) > before)
                return true;
        }
        // A tick box that opens pages when ticked (a sheet for a case of its own); one that opens none is
        // unticked again.
        QList<QPointer<QCheckBox>> boxes;
        for (QCheckBox *b : window->findChildren<QCheckBox *>())
            boxes << b;
        for (const QPointer<QCheckBox> &b : boxes) {
            if (!ok())
                return false;
            if (!b || b->isChecked() || ticked.contains(b))
                continue;
            ticked << b;
            showPageOf(window, b);
            if (!ok() || !b || !b->isVisibleTo(window) || !b->isEnabled())
                continue;
            typing::click(b);
            if (ok() && enabledPages(window) > before)
                return true;
            if (ok() && b && b->isChecked())
                typing::click(b);
        }
        return false;
    }
};

} // namespace

std::vector<GridFindings> typeEveryGrid(QWidget *window, QStringList &said, const std::function<bool()> &alive)
{
    EveryGrid every(window, said, alive);
    every.run();
    // What the walk may have left open of the window's own menus.
    closePopups();
    return every.out;
}

} // namespace gridwalk
