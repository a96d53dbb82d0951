// guardHandler: runs an event handler so that no exception leaves it; an error is shown in the caller's error box.
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/VbError.h"
#include <QString>
#include <functional>

namespace vorn::ui {

// The box an error produces is a notice like any other. An empty text shows nothing (for handlers that stay
// silent on some errors).
using ErrorFormatter = std::function<Notice(const vb::VbError &error)>;

// "Error from <procName> : <description>", OK only, application title.
ErrorFormatter errorFrom(const QString &procName);
// The description alone, OK only, application title (the plain box for handlers that say nothing else).
ErrorFormatter plainError();
// The number followed at once by the description ("3022The changes ..."), OK only, with title (empty: the
// application title).
ErrorFormatter numberedError(const QString &title = {});

// Runs fn. A vb::VbError, a std::exception (as error 5 with its text) or anything else thrown ends fn and is
// shown through the prompter with format. Returns true when fn ran to its end.
bool guardHandler(const std::function<void()> &fn, const ErrorFormatter &format);
bool guardHandler(const std::function<void()> &fn, const QString &procName);

} // namespace vorn::ui
