// The number boxes' rule: keys, pastes and finished values checked by the rule a grid cell of the quantity uses.
#include "platform/grid/NumberBox.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>
#include <climits>
#include <cmath>

namespace vorn::grid {

namespace {

class BoxRule : public QObject
{
public:
    BoxRule(QWidget *box, const ColumnRule &rule, const QString &name)
        : QObject(box), m_box(box), m_rule(rule), m_name(name)
    {
        setObjectName(QStringLiteral("numberRule"));
    }
    const ColumnRule &rule() const { return m_rule; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box)
            return false;
        if (event->type() == QEvent::KeyPress)
            return key(static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason)
                left();
        }
        return false;
    }

private:
    QWidget *m_box;
    ColumnRule m_rule;
    QString m_name;

    QLineEdit *edit() const
    {
        if (auto *e = qobject_cast<QLineEdit *>(m_box))
            return e;
        return m_box->findChild<QLineEdit *>();
    }

    // The text as the box shows its value (a spin box's prefix and suffix left out).
    QString value(const QString &shown) const
    {
        QString t = shown;
        if (auto *s = qobject_cast<QSpinBox *>(m_box)) {
            t.remove(s->prefix());
            t.remove(s->suffix());
        } else if (auto *d = qobject_cast<QDoubleSpinBox *>(m_box)) {
            t.remove(d->prefix());
            t.remove(d->suffix());
        }
        return t;
    }

    // The box's text with typed put in place of its selection, else at the caret.
    QString withTyped(const QString &typed) const
    {
        QLineEdit *e = edit();
        if (!e)
            return typed;
        QString t = e->text();
        if (e->hasSelectedText())
            t.replace(e->selectionStart(), e->selectedText().size(), typed);
        else
            t.insert(e->cursorPosition(), typed);
        return value(t);
    }

    QString what() const { return QStringLiteral("The box ") + m_name; }

    // Why the box refuses a text being typed: longer than it holds, or what the rule refuses.
    QString typingRefusal(const QString &text) const
    {
        if (const QString why = valueRefusal(m_rule, what(), text, false); !why.isEmpty())
            return why;
        if (QLineEdit *e = edit(); e && text.size() > e->maxLength())
            return QStringLiteral("%1 takes at most %2 characters.").arg(what()).arg(e->maxLength());
        return {};
    }

    bool refuse(const QString &why)
    {
        ui::guardHandler([&] { ui::prompter().msgBox(why, ui::vbOKOnly + ui::vbExclamation, QStringLiteral("Vorn")); },
                         ui::plainError());
        return true;
    }

    bool key(QKeyEvent *k)
    {
        QLineEdit *e = edit();
        if (!e || e->isReadOnly())
            return false;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            const QString why = valueRefusal(m_rule, what(), value(e->text()), true);
            return !why.isEmpty() && refuse(why);
        }
        if (k->matches(QKeySequence::Paste)) {
            const QString pasted = ui::clipboard().text().trimmed();
            if (const QString why = typingRefusal(withTyped(pasted)); !why.isEmpty())
                return refuse(why);
            e->insert(pasted);
            return true;
        }
        const Qt::KeyboardModifiers held = k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const QString text = k->text();
        if (held != Qt::NoModifier || text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
            return false;
        const QString why = typingRefusal(withTyped(text));
        return !why.isEmpty() && refuse(why);
    }

    // Leaving the box: a finished value the rule refuses is said, and the box takes the focus back.
    void left()
    {
        QLineEdit *e = edit();
        if (!e || e->isReadOnly() || !m_box->isVisible())
            return;
        const QString why = valueRefusal(m_rule, what(), value(e->text()), true);
        if (why.isEmpty())
            return;
        refuse(why);
        QTimer::singleShot(0, m_box, [box = QPointer<QWidget>(m_box)] {
            if (box && box->isVisible())
                box->setFocus(Qt::OtherFocusReason);
        });
    }
};

} // namespace

void takeNumbers(QWidget *box, const ColumnRule &rule, const QString &name)
{
    if (auto *s = qobject_cast<QSpinBox *>(box))
        s->setRange(int(std::max(rule.min, double(INT_MIN))), int(std::min(rule.max, double(INT_MAX))));
    else if (auto *d = qobject_cast<QDoubleSpinBox *>(box))
        d->setRange(rule.min, rule.max);
    if (auto *old = box->findChild<BoxRule *>(QStringLiteral("numberRule"), Qt::FindDirectChildrenOnly)) {
        box->removeEventFilter(old);
        delete old;
    }
    box->installEventFilter(new BoxRule(box, rule, name));
}

const ColumnRule *numberRuleOf(const QWidget *box)
{
    const auto *r = box->findChild<BoxRule *>(QStringLiteral("numberRule"), Qt::FindDirectChildrenOnly);
    return r ? &r->rule() : nullptr;
}

} // namespace vorn::grid
