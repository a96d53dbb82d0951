#include "platform/ui/CommonDialog.h"
#include "platform/ui/UiServices.h"

namespace vorn::ui {

FileDialogRequest CommonDialog::request() const
{
    FileDialogRequest r;
    r.title = dialogTitle;
    r.filter = filter;
    r.filterIndex = filterIndex;
    r.initialDir = initDir;
    r.fileName = fileName;
    r.flags = flags;
    return r;
}

void CommonDialog::take(const FileDialogResult &result)
{
    cancelled = result.cancelled;
    if (result.cancelled)
        return;
    fileName = result.fileName;
    fileTitle = result.fileTitle;
    filterIndex = result.filterIndex;
}

bool CommonDialog::showOpen()
{
    take(prompter().getOpenFileName(request()));
    return !cancelled;
}

bool CommonDialog::showSave()
{
    // A save dialog without a name of its own offers the one that says what is saved; cancelled, it leaves the
    // name as it was.
    FileDialogRequest r = request();
    if (r.fileName.isEmpty())
        r.fileName = offeredName;
    take(prompter().getSaveFileName(r));
    return !cancelled;
}

QString fileNameOfTitle(const QString &title)
{
    QString out;
    for (const QChar c : title)
        out += c.isLetterOrNumber() || QStringLiteral(" -_,()&+").contains(c) ? c : QChar(u' ');
    // " - " between the study and the year, and the blanks the replaced characters left, become one blank.
    out.replace(QStringLiteral(" - "), QStringLiteral(" "));
    return out.simplified();
}

} // namespace vorn::ui
