// The epidemiological and disability-weight pages of the inputs window.
#include "workbench/WorkbenchTabs.h"
#include "workbench/DwtPage.h"
#include "workbench/EpiPage.h"

namespace vorn {

WorkbenchPage *makeEpiTab(WorkbenchContext &context)
{
    return new EpiPage(context);
}

WorkbenchPage *makeDwtTab(WorkbenchContext &context)
{
    return new DwtPage(context);
}

} // namespace vorn
