// ChartBuilders: the nine result charts of the study's BPUs or of its first-level aggregates (PAG1), computed from
// the three result arrays with the chart definitions of Gph.stp, into a ChartState.
#pragma once
#include "charts/ChartCalculators.h"
#include "charts/ChartState.h"
#include "kernel/ResultArrays.h"
#include "platform/db/Database.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Progress.h"
#include "platform/value/Step.h"
#include "studydb/StudyContext.h"
#include <optional>

namespace vorn::charts {

struct ChartBuildInputs {
    const ResultArrays *results = nullptr;
    const StudyContext *study = nullptr;
    db::Database *db = nullptr; // the study database: population, cause groups, PAG1 members
    QString gphStpPath;
    QString pag1Caption;                // the Results menu's caption of the PAG1 level
    ui::Progress *progress = nullptr;   // the main window's bar
    QString busySound;                  // played while a BPU build runs; empty plays nothing
    vb::ErrorSink *errors = nullptr;    // the error list: population gaps, BPUs left out of a PAG1
    ui::NoticeSink *messages = nullptr; // the boxes of the population and cause-group sums
};

// Builds the charts of the level into state (the lists, headers, property matrix and series names; chart 0 and
// DAP set 0 current). The state is replaced only by a build that succeeds. On failure the returned notice is the
// message to show (the failed build changes nothing); none on success. Progress is hidden and the busy sound
// stopped on every path.
std::optional<ui::Notice> buildGraphs(ChartLevel level, const ChartBuildInputs &in, ChartState &state);

// The person age labels: "P" and the age of each of the first half of the age-sex labels (h = n / 2 - 1 rounded
// half to even, labels 0 .. h).
vb::VArray personAgeLabels(const vb::Variant &ageSexLabels);

// The member BPU indexes of each PAG1 of the study (in the order of VctrPAG1Lst); a member missing from
// VctrBPULst is left out and recorded in errors.
MemberLists pag1Members(db::Database &db, const StudyContext &study, vb::ErrorSink *errors);

} // namespace vorn::charts
