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
    take(prompter().getSaveFileName(request()));
    return !cancelled;
}

} // namespace vorn::ui
