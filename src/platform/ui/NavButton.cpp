/*
 * Builds one tool button from its arrow, caption and tip; the parent owns it.
 */
#include "platform/ui/NavButton.h"

namespace vorn::ui {

QToolButton *navButton(QWidget *parent, Qt::ArrowType arrow, const QString &tip, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(arrow);
    b->setText(text);
    b->setToolTip(tip);
    return b;
}

} // namespace vorn::ui
