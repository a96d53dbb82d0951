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
    // The DAP sets chosen stay chosen: the built-in sets are every study's, and a set chosen in this window as a
    // study is made is the one its first computation offers.
    const vb::Variant chosen = env.ctx.MtxDAP;
    ResetStudyArrays(env.ctx);
    if (env.hooks.resetResultArrays)
        env.hooks.resetResultArrays();
    env.ctx.MtxDAP = chosen;
}

AsgBuilder studyAsgBuilder(ui::NoticeSink *messages)
{
    return [messages](const vb::Variant &def, int code, vb::Variant &result) {
        return ASGDfn(def, code, result, vb::Variant(), messages);
    };
}

} // namespace vorn
