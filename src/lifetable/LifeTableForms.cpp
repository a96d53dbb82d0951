// The life-table windows in the form registry.
#include "lifetable/LifeTableForms.h"
#include "lifetable/FrmLifeTableEntry.h"
#include "lifetable/frmDale.h"
#include "lifetable/frmLifeTable.h"
#include "platform/ui/FormRegistry.h"

namespace vorn {

void registerLifeTableForms(ui::FormRegistry &forms, const LifeTableEnv &env)
{
    forms.registerForm(QString::fromLatin1(kFrmLifeTableEntry), [env] { return new FrmLifeTableEntry(env); });
    forms.registerForm(QString::fromLatin1(kFrmLifeTable), [env] { return new frmLifeTable(env); });
    forms.registerForm(QString::fromLatin1(kFrmDale), [env] { return new frmDale(env); });
}

void refreshDaleWindow(ui::FormRegistry &forms)
{
    if (auto *w = qobject_cast<frmDale *>(forms.loaded(QString::fromLatin1(kFrmDale))))
        w->reload();
}

} // namespace vorn
