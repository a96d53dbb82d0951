// YearHeading: a window that shows or takes figures of one year begins its title with the study and the year they
// belong to ("LODZ - 2021 : DALY Computation"), whatever title it sets and whenever it sets it.
#pragma once
#include <QString>
#include <QWidget>
#include <functional>

namespace vorn::ui {

// Where the heading comes from: the shell gives the study and year of the figures in memory. Without a source,
// or when it gives an empty text, titles stay as the windows set them.
void setYearHeadingSource(std::function<QString()> source);
// The heading now ("LODZ - 2021"); empty without a source.
QString yearHeading();

// The window's title, now and after every change of it and every show, begins with the heading; a heading of an
// earlier year is replaced.
void headWithYear(QWidget *window);
// Whether the window was given the rule.
bool headsWithYear(const QWidget *window);

// title under heading: "heading : title", the heading alone for an empty title, the title alone without heading.
// A title already beginning with the heading is kept.
QString headedTitle(const QString &heading, const QString &title);

} // namespace vorn::ui
