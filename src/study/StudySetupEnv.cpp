// StudySetupEnv: showing a step's report and resetting the study arrays.
#include "study/StudySetupEnv.h"
#include "compinputs/AgeSexGroups.h"
#include "platform/ui/Notice.h"

namespace vorn {

void switchReportMenus(const StudyReport &report, const StudySetupEnv &env)
{
    if (env.hooks.setMenuEnabled)
        for (const MenuEffect &e : report.menus)
            env.hooks.setMenuEnabled(e.item, e.enabled);
}

void resetStudyArrays(StudySetupEnv &env)
{
    ResetStudyArrays(env.ctx);
    if (env.hooks.resetResultArrays)
        env.hooks.resetResultArrays();
}

AsgBuilder studyAsgBuilder(ui::NoticeSink *messages)
{
    return [messages](const vb::Variant &def, int code, vb::Variant &result) {
        return ASGDfn(def, code, result, vb::Variant(), messages);
    };
}

} // namespace vorn
