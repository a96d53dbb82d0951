// The File > Import items served by the exchange readers.
#include "app/ImportCommands.h"
#include "app/MenuCommands.h"
#include "exchange/ImpAllDct.h"
#include "exchange/UserLifeTable.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include "util/ImportToArr.h"

namespace vorn {

namespace {

// The chosen file's kind by its extension, without regard to case.
bool hasExtension(const QString &file, const char *ext)
{
    return file.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
}

// Shows the open dialog; the chosen path, or empty when it was cancelled.
QString chooseImportFile(AppState &state, const QString &title, int flags)
{
    ui::CommonDialog &dlg = state.menu.CommonDialog1;
    dlg.fileName.clear();
    dlg.dialogTitle = title;
    dlg.filter = importFileFilter();
    dlg.filterIndex = 0;
    dlg.initDir = state.settings.sImpDataPath;
    dlg.flags = flags;
    if (!dlg.showOpen())
        return {};
    return dlg.fileName;
}

bool confirmFormat(const QString &kind, const QString &layout)
{
    return ui::prompter().msgBox(QStringLiteral("Are you sure the Data in the %1 File is in the Format: ").arg(kind)
                                     + QStringLiteral("\r\n") + layout,
                                 ui::vbYesNo)
           == ui::vbYes;
}

} // namespace

QString importFileFilter()
{
    return QStringLiteral("Lotus Worksheet(*.WK1)|*.WK1|Excel Worksheet(*.xls)|*.xls|Access Database(*.mdb)|*.mdb|"
                          "Database File(*.dbf)|*.dbf|Text Files(*.txt)|*.txt");
}

void mnu_All_Dic_Click(AppState &state, ShellHost &host)
{
    const QString file = chooseImportFile(state, QStringLiteral("Import From"), 0);
    if (file.isEmpty())
        return;
    if (hasExtension(file, ".txt")) {
        showNotAvailable();
        return;
    }
    if (!hasExtension(file, ".mdb") && !hasExtension(file, ".wk1") && !hasExtension(file, ".xls"))
        return;
    state.menu.FlImptNm = file;
    HostProgress progress(&host);
    ImpAllDct(state.menu.FlImptNm, state.db.dbMain, state.settings, ui::prompter(), &progress);
    host.setProgressVisible(false);
}

void Mnu_SubMnu_UsrStdLftbl_Click(AppState &state, ShellHost &)
{
    const QString file = chooseImportFile(state, QStringLiteral("Import User Defined Life Table data  from"),
                                          ui::cdlOFNFileMustExist | ui::cdlOFNHideReadOnly);
    if (file.isEmpty())
        return;
    if (hasExtension(file, ".txt")) {
        showNotAvailable();
        return;
    }
    const bool sheet = hasExtension(file, ".wk1") || hasExtension(file, ".xls");
    const bool dbf = hasExtension(file, ".dbf");
    const bool mdb = hasExtension(file, ".mdb");
    if (!sheet && !dbf && !mdb)
        return;
    const QString layout = sheet ? QStringLiteral("[Age] [Life Expectancy for Females] [Life Expectancy for Males] ")
                                 : QStringLiteral("[Age] [EXF] [EXM] ");
    if (!confirmFormat(sheet ? QStringLiteral("WK1") : dbf ? QStringLiteral("DBF") : QStringLiteral("MDB"), layout))
        return;
    try {
        if (sheet) {
            const vb::Variant table = ImportToArr(file, state.settings.USRLTSTBLNM);
            if (DoChk(table)) {
                state.settings.DatLts = table;
                ui::prompter().msgBox(QStringLiteral("The User defined life table Data is imported succesfully"));
            } else {
                state.settings.DatLts = vb::Variant();
                ui::prompter().msgBox(lifeTableConsistencyMessage());
            }
        } else {
            // The reader tells the outcome itself and gives no table when the checks fail.
            state.settings.DatLts = RtvValuesDBF(file, state.settings, ui::prompter());
        }
    } catch (const vb::VbError &e) {
        ui::prompter().msgBox(QStringLiteral("The data could not be imported sucessfully because ") + e.description(),
                              ui::vbOKOnly + ui::vbInformation);
    }
}

} // namespace vorn
