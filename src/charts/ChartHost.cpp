// ChartHost: the build inputs taken from the program state.
#include "charts/ChartHost.h"
#include "charts/GphStp.h"

namespace vorn::charts {

// The session and its studyDb must be set, as they are used without a test; in.db points into
// studyDb, which must therefore outlive the inputs. An unset programFolder or pag1Caption callback
// just gives an empty text.
ChartBuildInputs ChartHost::inputs(ChartLevel level) const
{
    ChartBuildInputs in;
    ComputeSession &s = *env.session;
    in.results = s.results;
    in.study = s.study;
    in.db = &s.studyDb->dbMain;
    in.gphStpPath = gphStpPath(env.programFolder ? env.programFolder() : QString());
    in.pag1Caption = level == ChartLevel::Pag1 && env.pag1Caption ? env.pag1Caption() : QString();
    in.progress = s.mainProgress;
    in.busySound = s.settings ? s.settings->sLBussy : QString();
    in.errors = s.errors;
    in.messages = notices;
    return in;
}

} // namespace vorn::charts
