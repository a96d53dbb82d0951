// The number boxes' rule: keys, pastes and finished values checked by the rule a grid cell of the quantity uses.
#include "platform/grid/NumberBox.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/KeyCodes.h"
#include "platform/ui/PageMnemonics.h"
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
#include <QValidator>
#include <climits>
#include <cmath>

namespace vorn::grid {

namespace {

// Every change of a text box's text passes the rule, however it came (a key, a paste from any menu, a drop): a
// change the rule refuses is undone by the box, and said.
// The longest text a box takes, said as a refusal: the box itself would cut a paste or a drop short in silence,
// so the rule holds the length in its place.
int heldLength(QLineEdit *e)
{
    static const char *key = "vornNumberLength";
    if (e->maxLength() < 32767) {
        e->setProperty(key, e->maxLength());
        e->setMaxLength(32767);
    }
    return e->property(key).isValid() ? e->property(key).toInt() : 32767;
}

QString lengthWords(QLineEdit *e, const QString &what, const QString &text)
{
    const int most = heldLength(e);
    return text.size() > most ? QStringLiteral("%1 takes at most %2 characters.").arg(what).arg(most) : QString();
}

class RuleValidator : public QValidator
{
public:
    RuleValidator(QLineEdit *edit, const ColumnRule &rule, const QString &what)
        : QValidator(edit), m_edit(edit), m_rule(rule), m_what(what)
    {
    }
    State validate(QString &input, int &) const override
    {
        QString why = lengthWords(m_edit, m_what, input);
        if (why.isEmpty() && valueRefusal(m_rule, m_what, input, true).isEmpty())
            return Acceptable;
        if (why.isEmpty())
            why = valueRefusal(m_rule, m_what, input, false);
        if (why.isEmpty())
            return Intermediate;
        say(input, why);
        return Invalid;
    }

private:
    QLineEdit *m_edit;
    ColumnRule m_rule;
    QString m_what;
    mutable bool m_saying = false;

    // Said once the box has undone the change; a text the window wrote itself is not the person's to be told.
    void say(const QString &refused, const QString &why) const
    {
        if (m_saying)
            return;
        m_saying = true;
        QTimer::singleShot(0, this, [this, refused, why] {
            m_saying = false;
            if (m_edit->text() == refused)
                return;
            ui::guardHandler(
                [&] { ui::prompter().msgBox(why, ui::vbOKOnly + ui::vbExclamation, QStringLiteral("Vorn")); },
                ui::plainError());
        });
    }
};

class BoxRule : public QObject
{
public:
    BoxRule(QWidget *box, const ColumnRule &rule, const QString &name)
        : QObject(box), m_box(box), m_rule(rule), m_name(name)
    {
        setObjectName(QStringLiteral("numberRule"));
        // A spin box's own validator holds it to its range already.
        if (auto *e = qobject_cast<QLineEdit *>(box))
            e->setValidator(new RuleValidator(e, rule, what()));
        if (QLineEdit *e = edit())
            m_before = e->text();
    }
    const ColumnRule &rule() const { return m_rule; }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: return key(static_cast<QKeyEvent *>(event));
        case QEvent::ShortcutOverride: return command(static_cast<QKeyEvent *>(event));
        case QEvent::FocusIn:
            if (QLineEdit *e = edit())
                m_before = e->text();
            m_refused = false;
            return false;
        case QEvent::FocusOut: {
            // The person's ways out; a pop-up menu (the box's own) or a box the program shows leaves the edit open,
            // and a window that moves the focus itself (after Enter) has its value checked already.
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason || why == Qt::MouseFocusReason
                || why == Qt::ShortcutFocusReason)
                left();
            return false;
        }
        case QEvent::DragEnter:
            if (QLineEdit *e = edit(); e && !m_box->hasFocus())
                m_before = e->text();
            return false;
        case QEvent::Drop:
            // A drop into a box not being typed is a finished value.
            if (!m_box->hasFocus())
                QTimer::singleShot(0, this, [this] { left(); });
            return false;
        default:
            if (event->type() == ui::leaveForButtonEvent()) {
                // A button of the page pressed by its Alt key: it runs only on a value the box takes.
                if (const QString why = finishedRefusal(); !why.isEmpty()) {
                    event->accept();
                    refuse(why);
                }
                return true;
            }
            return false;
        }
    }

private:
    QWidget *m_box;
    ColumnRule m_rule;
    QString m_name;
    QString m_before; // the text as the box was entered: what a refused finished value gives way to
    int m_eaten = 0;  // a command key refused by its override, whose key press the box takes too
    Qt::KeyboardModifiers m_eatenWith;
    bool m_refused = false; // a key typed since the box was entered was refused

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

    QString lengthRefusal(const QString &text) const
    {
        if (auto *e = qobject_cast<QLineEdit *>(m_box))
            return lengthWords(e, what(), text);
        return {};
    }

    // Why the box refuses a text being typed: longer than it holds, or what the rule refuses.
    QString typingRefusal(const QString &text) const
    {
        if (const QString why = valueRefusal(m_rule, what(), text, false); !why.isEmpty())
            return why;
        return lengthRefusal(text);
    }

    bool refuse(const QString &why)
    {
        ui::guardHandler([&] { ui::prompter().msgBox(why, ui::vbOKOnly + ui::vbExclamation, QStringLiteral("Vorn")); },
                         ui::plainError());
        return true;
    }

    // The finished value's refusal, empty when the box takes it.
    QString finishedRefusal() const
    {
        QLineEdit *e = edit();
        if (!e || e->isReadOnly())
            return {};
        if (m_refused)
            return QStringLiteral("%1 holds only part of what was typed: a key was refused. Mend it (type on, or "
                                  "Backspace), or leave the box to have %2 back.")
                .arg(what(), beforeText());
        return valueRefusal(m_rule, what(), value(e->text()), true);
    }

    // A button's Alt key or a menu's shortcut, pressed in the box: the box's own keys (copy, undo, ...) stay its
    // own; another runs only on a value the box takes, else the box says why and the edit stays open.
    bool command(QKeyEvent *k)
    {
        if (!ui::commandKey(k->key(), k->modifiers()))
            return false;
        static_cast<QObject *>(m_box)->event(k);
        if (k->isAccepted())
            return true; // the box's own key
        const QString why = finishedRefusal();
        if (why.isEmpty())
            return true;
        k->accept(); // no shortcut runs: the key comes to the box, which takes it
        m_eaten = k->key();
        m_eatenWith = k->modifiers();
        refuse(why);
        return true;
    }

    bool key(QKeyEvent *k)
    {
        if (m_eaten) {
            const bool same = k->key() == m_eaten && k->modifiers() == m_eatenWith;
            m_eaten = 0;
            if (same)
                return true;
        }
        QLineEdit *e = edit();
        if (!e || e->isReadOnly())
            return false;
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            const QString why = finishedRefusal();
            if (why.isEmpty())
                m_before = e->text();
            return !why.isEmpty() && refuse(why);
        }
        // A key taken after the refusal, or a key taken back, goes on from what the box shows: the person has
        // read the refusal (its box took the keys typed meanwhile).
        if (k->matches(QKeySequence::Paste)) {
            const QString pasted = ui::clipboard().text().trimmed();
            if (const QString why = typingRefusal(withTyped(pasted)); !why.isEmpty())
                return refusedKey(why);
            m_refused = false;
            e->insert(pasted);
            return true;
        }
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete)
            m_refused = false;
        const Qt::KeyboardModifiers held = k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        const QString text = k->text();
        if (held != Qt::NoModifier || text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127)
            return false;
        if (const QString why = typingRefusal(withTyped(text)); !why.isEmpty())
            return refusedKey(why);
        m_refused = false;
        return false;
    }

    // What was typed into the box since it was entered holds a key it refused: what the box shows is only the
    // part it took, which no way out keeps.
    QString beforeText() const
    {
        const QString before = value(m_before).trimmed();
        return before.isEmpty() ? QStringLiteral("its empty value") : before;
    }
    bool refusedKey(const QString &why)
    {
        m_refused = true;
        return refuse(why
                      + QStringLiteral("\n%1 shows only what it took: leaving it now gives back %2 (type on, or "
                                       "Backspace, to mend it).")
                            .arg(what(), beforeText()));
    }

    // Leaving the box: a finished value the rule refuses gives way to the text the box had as it was entered,
    // before anything (a button clicked, another box) reads it, and the box says so.
    void left()
    {
        QLineEdit *e = edit();
        if (!e || e->isReadOnly() || !m_box->isVisible())
            return;
        const QString why = finishedRefusal();
        if (why.isEmpty()) {
            m_before = e->text();
            return;
        }
        const QString before = value(m_before).trimmed();
        const bool sound = valueRefusal(m_rule, what(), before, true).isEmpty();
        m_refused = false;
        if (sound) {
            if (auto *s = qobject_cast<QAbstractSpinBox *>(m_box)) {
                e->setText(m_before);
                s->interpretText();
            } else {
                e->setText(m_before);
            }
        }
        refuse(why
               + (!sound             ? QStringLiteral("\nType a value it takes.")
                  : before.isEmpty() ? QStringLiteral("\n%1 is empty again.").arg(what())
                                     : QStringLiteral("\n%1 keeps %2, as before.").arg(what(), before)));
        if (!sound)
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
    auto *e = qobject_cast<QLineEdit *>(box);
    const QValidator *was = e ? e->validator() : nullptr;
    if (auto *old = box->findChild<BoxRule *>(QStringLiteral("numberRule"), Qt::FindDirectChildrenOnly)) {
        box->removeEventFilter(old);
        delete old;
    }
    box->installEventFilter(new BoxRule(box, rule, name));
    if (was && was->parent() == e)
        delete was; // the rule given before (the box holds its validator by a guarded pointer)
}

const ColumnRule *numberRuleOf(const QWidget *box)
{
    const auto *r = box->findChild<BoxRule *>(QStringLiteral("numberRule"), Qt::FindDirectChildrenOnly);
    return r ? &r->rule() : nullptr;
}

} // namespace vorn::grid
