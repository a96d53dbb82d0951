// The number boxes' rule, typed on every box of a window.
#include "BoxWalk.h"
#include "TypingDriver.h"
#include "platform/grid/NumberBox.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <cmath>
#include <sstream>

using namespace vorn;

namespace boxwalk {

namespace {

QLineEdit *editOf(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        return e;
    return box->findChild<QLineEdit *>();
}

QString figure(double v)
{
    return QString::number(v, 'g', 15);
}

class BoxWalker
{
public:
    BoxWalker(QWidget *box, QStringList &said, const std::function<bool()> &alive)
        : box(box), edit(editOf(box)), said(said), alive(alive)
    {
    }

    std::vector<std::string> findings;

    void run()
    {
        const QString before = edit->text();
        if (const grid::ColumnRule *rule = grid::numberRuleOf(box))
            numbers(*rule);
        else
            text();
        if (box && edit)
            edit->setText(before);
        if (box && box->isVisible())
            typing::settle();
    }

private:
    QPointer<QWidget> box;
    QPointer<QLineEdit> edit;
    QStringList &said;
    const std::function<bool()> &alive;

    bool ok() const { return alive() && box && edit && box->isVisible() && box->isEnabled(); }
    void note(const std::string &what) { findings.push_back(what); }

    // The box's text replaced by typing over it (the keys one by one), then Tab out when leave is set: what was
    // said on the way.
    QStringList typed(const QString &text, bool leave)
    {
        const qsizetype from = said.size();
        typing::click(box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        typing::settle();
        for (const QChar ch : text) {
            if (!ok())
                break;
            QTest::keyClicks(box, QString(ch));
            typing::settle();
        }
        if (leave && ok()) {
            QTest::keyClick(box, Qt::Key_Tab);
            typing::settle();
        }
        return said.mid(from);
    }

    static bool namesBox(const QStringList &texts)
    {
        for (const QString &t : texts)
            if (t.contains(QLatin1String("The box ")))
                return true;
        return false;
    }

    QString shown() const
    {
        QString t = edit ? edit->text() : QString();
        if (auto *s = qobject_cast<QAbstractSpinBox *>(box.data()))
            t = s->text();
        return t.trimmed();
    }

    // The box shows the value v (a spin box with its own decimals).
    bool shows(double v) const
    {
        bool parsed = false;
        const double now = shown().toDouble(&parsed);
        return parsed && std::fabs(now - v) <= 1e-9 * std::max(1.0, std::fabs(v));
    }

    void numbers(const grid::ColumnRule &r)
    {
        const QStringList letter = typed(QStringLiteral("x"), false);
        if (!ok())
            return;
        if (!namesBox(letter) || shown().contains(QLatin1Char('x')))
            note("a letter was not refused naming the box");
        const QStringList comma = typed(QStringLiteral("1,5"), false);
        if (!ok())
            return;
        const bool point = r.kind == grid::CellKind::Number;
        if (!namesBox(comma) || (point && !comma.join(QLatin1Char('\n')).contains(QLatin1String("point"))))
            note("a comma was not refused saying how the decimal is typed");
        for (const double end : {r.min, r.max}) {
            if (!std::isfinite(end) || !ok())
                continue;
            const QString t = figure(end);
            const QStringList s = typed(t, true);
            if (namesBox(s) || !shows(end))
                note("the end " + t.toStdString() + " was not taken (shows \"" + shown().toStdString() + "\")");
        }
        const double past[] = {r.min - (r.kind == grid::CellKind::Whole || std::fabs(r.min) >= 1 ? 1 : 0.5),
                               r.max + (r.kind == grid::CellKind::Whole || std::fabs(r.max) >= 1 ? 1 : r.max)};
        for (const double v : past) {
            if (!std::isfinite(v) || !ok())
                continue;
            const QStringList s = typed(figure(v), true);
            if (!namesBox(s))
                note("past the end, " + figure(v).toStdString() + " was taken without a word");
            else if (ok() && shown() == figure(v) && !box->hasFocus())
                note("past the end, " + figure(v).toStdString() + " was refused but kept as the box was left");
        }
        doors(r);
        if (!ok())
            return;
        const QString low = std::isfinite(r.min) ? figure(r.min) : QStringLiteral("1");
        edit->setText(low + low);
        const QStringList over = typed(low, false);
        if (!shows(low.toDouble()))
            note("typing over the selection did not replace it (shows \"" + shown().toStdString() + "\")");
        (void)over;
    }

    // Every other way a text comes into the box passes its rule too: its own menu's Paste, a drop, and a button's
    // Alt key pressed on what a refused key left.
    void doors(const grid::ColumnRule &r)
    {
        if (!ok() || !qobject_cast<QLineEdit *>(box.data()))
            return; // a spin box holds its own validator
        const QString low = std::isfinite(r.min) ? figure(r.min) : QStringLiteral("1");
        QStringList refused = {low + QStringLiteral("x")};
        if (std::isfinite(r.max))
            refused << figure(r.max * 10 + 10);
        for (const QString &t : refused) {
            for (const char *door : {"its menu's Paste", "a drop"}) {
                if (!ok())
                    return;
                edit->clear(); // what comes in is the whole text
                const qsizetype from = said.size();
                if (door[0] == 'i')
                    pasteByMenu(t);
                else
                    drop(t);
                (void)QTest::qWaitFor([&] { return !ok() || said.size() > from; }, 2000);
                if (!ok())
                    return;
                if (!edit->text().isEmpty())
                    note(std::string(door) + " of \"" + t.toStdString() + "\" changed the box to \""
                         + edit->text().toStdString() + "\"");
                else if (!namesBox(said.mid(from)))
                    note(std::string(door) + " of \"" + t.toStdString() + "\" was refused without a word");
            }
        }
        // A command key (a stand-in for a button's Alt key) straight after a refused key: it does not run on what
        // the box took of what was typed, and the box says why.
        if (!ok())
            return;
        QAction command(box->window());
        command.setShortcut(QKeySequence(Qt::AltModifier | Qt::Key_F12));
        command.setShortcutContext(Qt::WindowShortcut);
        box->window()->addAction(&command);
        int ran = 0;
        QObject::connect(&command, &QAction::triggered, [&] { ++ran; });
        typed(low + QStringLiteral("x"), false);
        const qsizetype from = said.size();
        if (ok())
            QTest::keyClick(box, Qt::Key_F12, Qt::AltModifier);
        typing::settle();
        if (ok() && (ran > 0 || !namesBox(said.mid(from))))
            note("a command key after a refused key ran on \"" + shown().toStdString() + "\""
                 + (ran > 0 ? "" : " or said nothing"));
        if (box)
            box->window()->removeAction(&command);
    }

    // Paste chosen from the box's own pop-up menu.
    void pasteByMenu(const QString &t)
    {
        QGuiApplication::clipboard()->setText(t); // the one the box's own menu reads
        const QPoint at = edit->rect().center();
        QContextMenuEvent menuAt(QContextMenuEvent::Mouse, at, edit->mapToGlobal(at));
        QApplication::sendEvent(edit, &menuAt);
        typing::settle();
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions())
            if (QString(a->text()).remove(QLatin1Char('&')).startsWith(QLatin1String("Paste")) && a->isEnabled()) {
                QTest::keyClick(menu, Qt::Key_P); // its key, as a person chooses it
                typing::settle();
                break;
            }
        if (auto *still = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            still->close();
        typing::settle();
    }

    // The text dragged in from elsewhere and dropped on the box.
    void drop(const QString &t)
    {
        QMimeData mime;
        mime.setText(t);
        const QPoint at = edit->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &move);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &dropped);
        typing::settle();
    }

    void text()
    {
        const QStringList letter = typed(QStringLiteral("ab"), false);
        if (!ok())
            return;
        if (shown() == QLatin1String("ab"))
            return; // a box of text: the selection replaced by what was typed
        if (!namesBox(letter))
            note("typed \"ab\", the box shows \"" + shown().toStdString() + "\" and nothing was said");
    }
};

// The boxes a person types a value into, shown now.
QList<QWidget *> shownBoxes(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window->window() || !w->isVisibleTo(window) || !w->isEnabled())
            continue;
        if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) {
            if (!s->isReadOnly())
                out << w;
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            if (!e->isReadOnly() && !qobject_cast<QComboBox *>(e->parentWidget())
                && !qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
                out << w;
        }
    }
    return out;
}

QString nameOf(const QWidget *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

void typeShown(QWidget *window, QStringList &said, const std::function<bool()> &alive, QSet<QWidget *> &typed,
               std::vector<BoxFindings> &out)
{
    for (QWidget *b : shownBoxes(window)) {
        if (!alive())
            return;
        if (typed.contains(b))
            continue;
        typed.insert(b);
        const QPointer<QWidget> guard(b);
        const bool number = grid::numberRuleOf(b) != nullptr;
        BoxWalker walker(b, said, alive);
        walker.run();
        // What the box takes, as the walk typed it: a number by its rule, or text.
        out.push_back({(nameOf(b) + (number ? QStringLiteral(" (number)") : QStringLiteral(" (text)"))).toStdString(),
                       walker.findings});
        if (!guard)
            return;
    }
}

} // namespace

namespace {

// The boxes shown now, then those of every page of each tab strip shown (nested strips within their pages), each
// page shown by a click on its tab and put back afterwards.
void typePages(QWidget *window, QStringList &said, const std::function<bool()> &alive, QSet<QWidget *> &typed,
               QSet<QTabWidget *> &walked, std::vector<BoxFindings> &out)
{
    const QPointer<QWidget> win(window);
    typeShown(window, said, alive, typed, out);
    for (QTabWidget *tab : window->findChildren<QTabWidget *>()) {
        if (!win || !alive() || walked.contains(tab) || !tab->isVisibleTo(window))
            continue;
        walked.insert(tab);
        const int was = tab->currentIndex();
        QTabBar *bar = tab->tabBar();
        for (int i = 0; win && alive() && i < tab->count(); ++i) {
            if (!tab->isTabEnabled(i))
                continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            typing::settle();
            if (win && alive())
                typePages(window, said, alive, typed, walked, out);
        }
        if (win && alive() && tab->isTabEnabled(was)) {
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(was).center());
            typing::settle();
        }
    }
}

} // namespace

std::vector<BoxFindings> typeEveryBox(QWidget *window, QStringList &said, const std::function<bool()> &alive)
{
    std::vector<BoxFindings> out;
    QSet<QWidget *> typed;
    QSet<QTabWidget *> walked;
    typePages(window, said, alive, typed, walked, out);
    return out;
}

} // namespace boxwalk
