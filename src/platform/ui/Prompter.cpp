#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"

namespace vorn::ui {

std::vector<int> msgButtonResults(int buttons)
{
    switch (msgButtons(buttons)) {
    case vbOKCancel: return {vbOK, vbCancel};
    case vbAbortRetryIgnore: return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel: return {vbYes, vbNo, vbCancel};
    case vbYesNo: return {vbYes, vbNo};
    case vbRetryCancel: return {vbRetry, vbCancel};
    default: return {vbOK}; // vbOKOnly, and the values 6 and 7 the runtime treated as OK only
    }
}

int msgDefaultResult(int style)
{
    const std::vector<int> results = msgButtonResults(style);
    const size_t i = size_t(msgDefaultIndex(style));
    return i < results.size() ? results[i] : results.front();
}

int Prompter::chooseItem(const QString &prompt, const QStringList &items, int current, const QString &title)
{
    QString text = prompt;
    for (qsizetype i = 0; i < items.size(); ++i)
        text += QStringLiteral("\r\n%1  %2").arg(i + 1).arg(items[i]);
    bool cancelled = false;
    const QString typed = inputBox(text, title, QString::number(current + 1), &cancelled);
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    return cancelled || !ok || n < 1 || n > items.size() ? -1 : n - 1;
}

QString effectiveTitle(const QString &title)
{
    // The program's name is written one way on every box, whichever way a caller spelt it.
    if (title.isEmpty() || title.compare(applicationTitle(), Qt::CaseInsensitive) == 0)
        return applicationTitle();
    return title;
}

} // namespace vorn::ui
