// ChoiceCombo: swallows the keys and wheel turns that would pick an entry of a closed combo box.
#include "study/ChoiceCombo.h"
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
        case Qt::Key_Up:
            // Alt with an arrow opens the list; a bare arrow would step the choice.
            return !(k->modifiers() & Qt::AltModifier);
        default:
            // Shortcuts of the window (Alt+letter, Ctrl+key) are not the box's.
            if (k->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
                return false;
            return true;
        }
    }
};

} // namespace

void takeChoiceFromListOnly(QComboBox *combo)
{
    if (!combo)
        return;
    combo->setEditable(false);
    combo->installEventFilter(new ChoiceFilter(combo));
}

} // namespace vorn
