// What the files of the inputs window share among themselves (not for other code).
#pragma once
#include "platform/grid/FlexGrid.h"
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include "util/NamedControls.h"
#include <QApplication>
#include <QPushButton>
#include <QString>
#include <functional>

namespace vorn::inputswin {

inline constexpr const char *kSelectNote = "Note :  Double-click anywhere in the row to select / deselect.";

inline void guarded(const std::function<void()> &fn)
{
    ui::guardHandler(fn, ui::plainError());
}

// A question with No as the default.
inline bool yes(const QString &question, int icon = ui::vbQuestion)
{
    return ui::prompter().msgBox(question, ui::vbYesNo | icon | ui::vbDefaultButton2) == ui::vbYes;
}

// A button that Enter in a box of the page does not press.
inline QPushButton *plainButton(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

// A sheet: a grid and its model carrying the name, in the sheets' font.
inline grid::FlexGrid *sheetGrid(const QString &name, QWidget *parent)
{
    grid::FlexGrid *g = namedGrid(name, parent);
    g->model().setFontSize(10);
    return g;
}

// The hourglass while a sheet loads or stores, whichever way the work ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace vorn::inputswin
