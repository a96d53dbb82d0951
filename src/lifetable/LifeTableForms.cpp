// The life-table windows in the form registry.
#include "lifetable/LifeTableForms.h"
#include "lifetable/FrmLifeTableEntry.h"
#include "lifetable/frmDale.h"
#include "lifetable/frmLifeTable.h"
#include "compinputs/ErrList.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/UiServices.h"
#include <QWidget>

namespace vorn {

// Makes the three life-table windows available by name, reports how a DALE computation ended and
// brings an open DALE window up to date. Each factory holds its own copy of env, so whatever env
// points to must outlive the factories.
void registerLifeTableForms(ui::FormRegistry &forms, const LifeTableEnv &env)
{
    forms.registerForm(QString::fromLatin1(kFrmLifeTableEntry), [env] { return new FrmLifeTableEntry(env); });
    forms.registerForm(QString::fromLatin1(kFrmLifeTable), [env] { return new frmLifeTable(env); });
    forms.registerForm(QString::fromLatin1(kFrmDale), [env] { return new frmDale(env); });
}

void runDaleComputation(DaleEnv &env)
{
    const DaleOutcome outcome = CompDale(env);
    ui::Prompter &p = ui::prompter();
    // Zero errors with nothing computed ends silently, leaving the error list untouched.
    if (outcome.errors == 0) {
        if (outcome.computed)
            p.msgBox(QStringLiteral("DALE Computation is done successfully"), ui::vbInformation);
        return;
    }
    const QString question = outcome.errors > 1
                                 ? QStringLiteral(
                                     "Few errors occured during DALE calculation, do you wish to view them ?")
                                 : QStringLiteral("An error occured during DALE calculation, do you wish to view it ?");
    if (p.msgBox(question, ui::vbYesNo, QStringLiteral("DALE Calculation")) == ui::vbYes && env.showErrorWindow)
        env.showErrorWindow();
    // Reached after Yes and No alike, so the same errors are not offered again after the next run.
    env.errors.clear();
}

void refreshDaleWindow(ui::FormRegistry &forms)
{
    // qobject_cast yields null for a null pointer or another window type, so nothing happens then.
    if (auto *w = qobject_cast<frmDale *>(forms.loaded(QString::fromLatin1(kFrmDale))))
        w->reload();
}

} // namespace vorn
