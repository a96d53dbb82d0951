// ExportBoxes: the Save As commands' replace question and outcome box.
#include "util/ExportBoxes.h"
#include "platform/ui/Prompter.h"
#include "platform/db/Identifier.h"
#include "platform/ui/UiServices.h"
#include "platform/value/VbError.h"
#include <QString>

namespace vorn {

// Shows the boxes a Save As command needs around an export: the question before a file is
// replaced, the request for a table name, and the outcome or the failure. They all go through
// ui::prompter() and touch no file themselves; the caller acts on the answer. askNewTableName
// gives an empty text for each way out without a usable name, so that is the one result to test
// for.
bool askOverwriteExport()
{
    return ui::prompter().msgBox(QStringLiteral("The specified file already exists do you want to Overwrite it ?"),
                                 ui::vbOKCancel + ui::vbDefaultButton2, QStringLiteral("Vorn warning"))
           == ui::vbOK;
}

// Hands ok back unchanged, so a command can show the box and return its result in one step.
bool reportExport(bool ok)
{
    if (ok)
        ui::prompter().msgBox(QStringLiteral("Data exported successfully."), ui::vbInformation);
    else
        ui::prompter().msgBox(QStringLiteral("Unable to save data"), ui::vbOKOnly);
    return ok;
}

QString askNewTableName()
{
    bool cancelled = false;
    const QString name = ui::prompter()
                             .inputBox(QStringLiteral("Enter a destination table name"),
                                       QStringLiteral("Vorn Save menu"), QString(), &cancelled)
                             .trimmed();
    // Tested before the empty name, so that cancelling ends without a further box.
    if (cancelled)
        return {};
    if (name.isEmpty()) {
        ui::prompter().msgBox(QStringLiteral("No table name was entered: nothing was saved."), ui::vbExclamation);
        return {};
    }
    if (!db::isValidTableName(name)) {
        ui::prompter().msgBox(QStringLiteral("\"%1\" cannot be a table name: a table name begins with a letter and "
                                             "holds letters, digits and \"_\" only, at most %2 characters. Nothing "
                                             "was saved.")
                                  .arg(name)
                                  .arg(db::MaxNameLength),
                              ui::vbExclamation);
        return {};
    }
    return name;
}

// Without a fate its line is left out altogether, so no blank line appears before the closing
// words.
void showSaveTerminated(const vb::VbError &e, const QString &fate)
{
    // A line end the box shows as one, and a text read elsewhere (a log, a terminal) keeps apart.
    ui::prompter().msgBox(vb::errorDescription(e) + (fate.isEmpty() ? QString() : QLatin1Char('\n') + fate)
                              + QStringLiteral("\nOperation Terminated:"),
                          ui::vbOKOnly);
}

} // namespace vorn
