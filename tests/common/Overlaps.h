// Overlaps: labels and controls a layout has drawn over one another (a control held wider than its cell).
#pragma once
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

namespace vorntest {

// A label or a control a person reads or uses; frames and containers may lie under others by design.
inline bool readOrUsed(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
           || qobject_cast<const QAbstractSpinBox *>(w);
}

// Labels and controls drawn over one another: two shown siblings whose rectangles meet.
inline QStringList overlapsIn(QWidget *window)
{
    QStringList out;
    const auto nameOf = [](const QWidget *w) {
        if (!w->objectName().isEmpty())
            return w->objectName();
        if (auto *l = qobject_cast<const QLabel *>(w))
            return QStringLiteral("\"%1\"").arg(l->text());
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            return QStringLiteral("\"%1\"").arg(b->text().remove(QLatin1Char('&')));
        return QString::fromLatin1(w->metaObject()->className());
    };
    QList<QWidget *> parents = window->findChildren<QWidget *>();
    parents.prepend(window);
    for (QWidget *parent : parents) {
        if (!parent->isVisibleTo(window))
            continue;
        QList<QWidget *> shown;
        for (QWidget *c : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (c->isVisibleTo(window) && !c->isWindow() && readOrUsed(c) && !c->geometry().isEmpty())
                shown << c;
        for (qsizetype i = 0; i < shown.size(); ++i)
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                if (shown[i]->geometry().intersects(shown[j]->geometry()))
                    out << QStringLiteral("%1 lies over %2").arg(nameOf(shown[i]), nameOf(shown[j]));
    }
    return out;
}

} // namespace vorntest
