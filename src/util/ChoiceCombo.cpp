// ChoiceCombo: swallows the keys and wheel turns that would pick an entry of a closed combo box.
#include "util/ChoiceCombo.h"
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

namespace vorn {

namespace {

class ChoiceFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Wheel)
            return true;
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *k = static_cast<QKeyEvent *>(event);
        switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F4:
        case Qt::Key_Space: return false;
        case Qt::Key_Down:
        case Qt::Key_Up: return stepsComboChoice(k->key(), k->modifiers());
        default:
            // Window shortcuts (Alt+letter, Ctrl+key) were taken before the key reached the box; what is left
            // would only search or step the list.
            return true;
        }
    }
};

// The program-wide half: only the navigation keys held with a modifier.
class ModifiedKeysFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !qobject_cast<QComboBox *>(watched))
            return false;
        const auto *k = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers held = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        return held && stepsComboChoice(k->key(), k->modifiers());
    }
};

} // namespace

bool stepsComboChoice(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down: return !(modifiers & Qt::AltModifier);
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: return true;
    default: return false;
    }
}

void takeChoiceFromListOnly(QComboBox *combo)
{
    if (!combo)
        return;
    combo->setEditable(false);
    combo->installEventFilter(new ChoiceFilter(combo));
}

void keepModifiedKeysFromCombos()
{
    static const char *const kInstalled = "vornComboKeys";
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->property(kInstalled).toBool())
        return;
    app->setProperty(kInstalled, true);
    app->installEventFilter(new ModifiedKeysFilter(app));
}

} // namespace vorn
