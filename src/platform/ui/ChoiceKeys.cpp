// ChoiceKeys: the double-click of an item view and its keys, one action.
#include "platform/ui/ChoiceKeys.h"
#include <QAbstractItemView>
#include <QKeyEvent>

namespace vorn::ui {

namespace {

class ChoiceKeyFilter : public QObject
{
public:
    ChoiceKeyFilter(QAbstractItemView *view, std::function<void(const QModelIndex &)> act)
        : QObject(view), m_view(view), m_act(std::move(act))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool chooses = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter arrives with KeypadModifier set, so that bit is masked out; Ctrl+Return or
        // Shift+Space still goes to the view.
        if (!chooses || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const QModelIndex current = m_view->currentIndex();
        if (!current.isValid() || !m_view->hasFocus()) // an open editor keeps its keys
            return false;
        // The key is consumed once act has run, so the view does not also apply its own handling
        // of it.
        m_act(current);
        return true;
    }

private:
    QAbstractItemView *m_view;
    std::function<void(const QModelIndex &)> m_act;
};

} // namespace

void onDoubleClickOrKey(QAbstractItemView *view, std::function<void(const QModelIndex &)> act)
{
    QObject::connect(view, &QAbstractItemView::doubleClicked, view, act);
    // The view owns the filter. The connection above copies act, so only this last use may move
    // it. Call once per view: a second call would make a double-click run both actions.
    view->installEventFilter(new ChoiceKeyFilter(view, std::move(act)));
}

} // namespace vorn::ui
