// What the files of the inputs window share among themselves (not for other code).
#pragma once
#include "platform/ui/GuardHandler.h"
#include "platform/ui/Prompter.h"
#include <QApplication>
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

// The hourglass while a sheet loads or stores, whichever way the work ends.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace vorn::inputswin
