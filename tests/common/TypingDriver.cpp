// Real mouse and key events for the typed tests.
#include "TypingDriver.h"
#include "app/FRMMAINMENU.h"
#include "platform/grid/FlexGrid.h"
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QCoreApplication>
#include <QThread>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace typing {

namespace {

QString plain(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

// A cell outside the scrolled area has an empty rectangle: bring it into view as a person scrolls.
QPoint cellCentre(vorn::grid::FlexGrid &g, int row, int col)
{
    QRect r = g.cellRect(row, col);
    if (r.isEmpty()) {
        vorn::grid::FlexGridModel &m = g.model();
        // Fixed rows and columns do not scroll, so only a cell beyond them moves the view.
        if (row >= m.fixedRows())
            m.setTopRow(row);
        if (col >= m.fixedCols())
            m.setLeftCol(col);
        // The scroll has to take effect before the rectangle is read again; the centre of the
        // empty one would miss the cell.
        settle();
        r = g.cellRect(row, col);
    }
    return r.center();
}

} // namespace

QWidget *focus()
{
    if (QWidget *w = QApplication::focusWidget())
        return w;
    return QApplication::activeWindow();
}

void settle()
{
    // Handling an event can post further ones, hence several passes; a timer that is not yet due
    // may still be pending afterwards.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void click(QWidget *w)
{
    if (!w)
        return;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    settle();
}

void doubleClick(QWidget *w)
{
    if (!w)
        return;
    const QPoint p = w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, p);
    settle();
}

void clickCell(vorn::grid::FlexGrid &g, int row, int col)
{
    // Keys follow the focus, so the window is made active before the click that typeCell relies on
    // to direct its typing.
    if (QWidget *window = g.window(); window && !window->isActiveWindow())
        window->activateWindow();
    const QPoint p = cellCentre(g, row, col);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    settle();
}

void doubleClickCell(vorn::grid::FlexGrid &g, int row, int col)
{
    const QPoint p = cellCentre(g, row, col);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(g.viewport(), Qt::LeftButton, Qt::NoModifier, p);
    settle();
}

void typeText(const QString &text)
{
    for (const QChar c : text) {
        // Focus is looked up again for every character: the first key may open an editor that
        // takes the focus, and the rest must go there. Without any target the remaining text is
        // dropped silently.
        QWidget *w = focus();
        if (!w)
            return;
        QTest::keyClicks(w, QString(c));
        settle();
    }
}

bool escapeCloses(QWidget *window)
{
    const QPointer<QWidget> guarded(window);
    press(Qt::Key_Escape);
    settle();
    return !guarded || !guarded->isVisible();
}

void retype(QLineEdit *box, const QString &text)
{
    click(box);
    // The click may leave the cursor mid-text; from the end, Backspace reaches every character.
    box->end(false);
    // The count is taken once, before any key: "abc" gets three Backspaces, even if a handler
    // changes the text meanwhile.
    for (qsizetype i = box->text().size(); i > 0; --i)
        press(Qt::Key_Backspace);
    typeText(text);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget *w = focus();
    if (!w)
        return;
    QTest::keyClick(w, key, modifiers);
    settle();
}

void typeCell(vorn::grid::FlexGrid &g, int row, int col, const QString &text, Qt::Key end)
{
    clickCell(g, row, col);
    typeText(text);
    press(end);
}

QAction *menuAction(vorn::FRMMAINMENU &w, const QStringList &captions)
{
    QList<QAction *> level = w.menuBar()->actions();
    QAction *found = nullptr;
    for (const QString &caption : captions) {
        // Cleared at each level so that an unmatched caption gives null and not the parent menu's
        // action. If two actions share a caption, the later one wins.
        found = nullptr;
        for (QAction *a : level)
            if (plain(a->text()) == caption)
                found = a;
        if (!found)
            return nullptr;
        // An action without a menu leaves an empty level, so a further caption below it ends in
        // null.
        level = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

bool trigger(vorn::FRMMAINMENU &w, const QStringList &captions)
{
    QAction *a = menuAction(w, captions);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    settle();
    // A command that changed what the study was loaded from arms the main window's initialiser, a timer of 1 ms,
    // which loads it again: a person cannot reach the next control before it has run, so neither does the test.
    QElapsedTimer waited;
    waited.start();
    // The wait gives up after 30 seconds, and the result is true even if the timer is still
    // enabled.
    while (w.Timer1().isEnabled() && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QPushButton *buttonNamed(QWidget *window, const QString &caption)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == caption)
            return b;
    // ADD_FAILURE does not stop the test, so the caller still has to cope with the null.
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

int columnOf(const vorn::grid::FlexGridModel &g, const QString &heading)
{
    // The search starts at column 1, so a heading over column 0 gives -1; of equal headings the
    // leftmost is returned.
    for (int c = 1; c < g.cols(); ++c)
        if (g.textMatrix(0, c) == heading)
            return c;
    return -1;
}

QWidget *shownWindow(const QString &objectName)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // A hidden window of the same name is passed over, so an earlier instance that was closed
        // but not deleted does not hide the one on screen.
        if (top->objectName() == objectName && top->isVisible())
            return top;
        for (QWidget *child : top->findChildren<QWidget *>(objectName))
            if (child->isVisible())
                return child;
    }
    return nullptr;
}

} // namespace typing
