// StudySetupEnv: showing a step's report and resetting the study arrays.
#include "study/StudySetupEnv.h"
#include "compinputs/AgeSexGroups.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Prompter.h"

namespace vorn {

void presentReport(const StudyReport &report, const StudySetupEnv &env, ui::Prompter &prompter)
{
    ui::showNotices(report.messages, prompter);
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

AsgBuilder studyAsgBuilder(ui::Prompter &prompter)
{
    return [&prompter](const vb::Variant &def, int code, vb::Variant &result) {
        ui::PrompterNotices sink(prompter);
        return ASGDfn(def, code, result, vb::Variant(), &sink);
    };
}

} // namespace vorn
