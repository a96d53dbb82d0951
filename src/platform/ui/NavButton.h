// The record navigation buttons of the result windows: a tool button with its arrow, caption and tip.
#pragma once
#include <QString>
#include <QToolButton>

namespace vorn::ui {

QToolButton *navButton(QWidget *parent, Qt::ArrowType arrow, const QString &tip, const QString &text);

} // namespace vorn::ui
