// ExportBoxes: the Save As commands' replace question and outcome box.
#include "util/ExportBoxes.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QString>

namespace vorn {

bool askOverwriteExport()
{
    return ui::prompter().msgBox(QStringLiteral("The specified file already exists do you want to Overwrite it ?"),
                                 ui::vbOKCancel + ui::vbDefaultButton2, QStringLiteral("Vorn warning"))
           == ui::vbOK;
}

bool reportExport(bool ok)
{
    if (ok)
        ui::prompter().msgBox(QStringLiteral("Data exported successfully:"), ui::vbInformation);
    else
        ui::prompter().msgBox(QStringLiteral("Unable to save data"), ui::vbOKOnly);
    return ok;
}

} // namespace vorn
