// StudySetupShow: how the Study Setup windows show what a step of theirs reports.
#pragma once
#include "platform/ui/Notice.h"
#include "study/StudySetupEnv.h"

namespace vorn {

// Shows the report's messages through the program's prompter, in order, then hands its menu switches to the hooks.
inline void presentReport(const StudyReport &report, const StudySetupEnv &env)
{
    ui::showNotices(report.messages);
    switchReportMenus(report, env);
}

} // namespace vorn
