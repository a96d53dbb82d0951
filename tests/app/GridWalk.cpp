// The grids' editing contract, typed on every grid of a window.
#include "GridWalk.h"
#include "TypingDriver.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Clipboard.h"
#include "util/mnupopup.h"
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <sstream>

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
        for (const QString &t : {QStringLiteral("1"), QStringLiteral("A")}) {
            click(r0, c);
            const QString before = m.textMatrix(r0, c);
            keys(t);
            const bool changed = m.textMatrix(r0, c) != before;
            key(Qt::Key_Escape); // the open edit is taken back
            if (!ok())
                return false;
            if (m.textMatrix(r0, c) != before) {
                note() << "Esc did not take back " << t.toStdString() << " typed into " << cellName(r0, c);
                keep();
                m.setTextMatrix(r0, c, before);
            }
            if (changed)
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
        grows(c, value);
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
        QString block;
        for (int k = 1; k <= 5; ++k)
            block += (number ? QString::number(base + k) : value + QString::number(k)) + QStringLiteral("\r\n");
        const int from = m.rows() - 1;
        click(from, c);
        ui::clipboard().setText(block);
        const qsizetype saidBefore = said.size();
        key(Qt::Key_V, Qt::ControlModifier);
        if (m.rows() < from + 5) {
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

} // namespace

std::vector<GridFindings> typeEveryGrid(QWidget *window, QStringList &said, const std::function<bool()> &alive)
{
    std::vector<GridFindings> out;
    // Guarded: a window may make its grids again while one is typed.
    QList<QPointer<grid::FlexGrid>> grids;
    for (grid::FlexGrid *g : window->findChildren<grid::FlexGrid *>())
        grids << g;
    int index = 0;
    for (const QPointer<grid::FlexGrid> &g : grids) {
        ++index;
        if (!alive() || !g || !g->isVisibleTo(window) || !g->isEnabled())
            continue;
        const grid::FlexGridModel &m = g->model();
        if (m.rows() <= m.fixedRows() || m.cols() <= m.fixedCols())
            continue;
        GridFindings f;
        f.grid = g->objectName().isEmpty() ? "grid " + std::to_string(index) : g->objectName().toStdString();
        Walker w(*g, said, alive);
        w.run();
        f.findings = w.findings;
        out.push_back(f);
    }
    // What the walk may have left open of the window's own menus.
    closePopups();
    return out;
}

} // namespace gridwalk
