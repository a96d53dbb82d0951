/*
 * Runs an event handler under a catch for everything and reduces whatever it throws to one
 * vb::VbError, which a formatter turns into a Notice for the prompter. The formatters are closures
 * holding their own copy of the name or title, so they stay valid after the caller's strings are
 * gone.
 */
#include "platform/ui/GuardHandler.h"
#include <exception>

namespace vorn::ui {

ErrorFormatter errorFrom(const QString &procName)
{
    return [procName](const vb::VbError &e) {
        return Notice{
            QStringLiteral("Error from ") + procName + QStringLiteral(" : ") + e.description(), Severity::Plain, {}};
    };
}

ErrorFormatter plainError()
{
    return [](const vb::VbError &e) { return Notice{e.description(), Severity::Plain, {}}; };
}

ErrorFormatter numberedError(const QString &title)
{
    return [title](const vb::VbError &e) {
        return Notice{QString::number(e.number()) + e.description(), Severity::Plain, title};
    };
}

namespace {

void showError(const vb::VbError &e, const ErrorFormatter &format)
{
    // The box itself must not throw out of the handler either (a formatter bug, a failing prompter).
    try {
        // Calling an empty std::function would itself throw, so a null format falls back to the
        // description alone.
        const Notice box = format ? format(e) : plainError()(e);
        if (!box.text.isEmpty())
            PrompterNotices().notify(box);
    } catch (const std::exception &inner) {
        // The original error is logged too, since the user never saw its box.
        qWarning("error box failed: %s (original error %d: %s)", inner.what(), e.number(), qPrintable(e.description()));
    } catch (...) {
        qWarning("error box failed (original error %d: %s)", e.number(), qPrintable(e.description()));
    }
}

} // namespace

bool guardHandler(const std::function<void()> &fn, const ErrorFormatter &format)
{
    try {
        fn();
        return true;
    } catch (const vb::VbError &e) {
        showError(e, format);
    } catch (const std::exception &e) {
        showError(vb::asVbError(e), format);
    } catch (...) {
        showError(vb::VbError(vb::err::InvalidCall, QStringLiteral("Unexpected error")), format);
    }
    // Reached only through one of the catches, so a formatter that stays silent still yields
    // false.
    return false;
}

bool guardHandler(const std::function<void()> &fn, const QString &procName)
{
    return guardHandler(fn, errorFrom(procName));
}

} // namespace vorn::ui
