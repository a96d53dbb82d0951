// SummaryReport: the summary report table of one measure (cause code, description, total, share) for one unit, one
// aggregate or all units, ranked and cut to N for the N-leading-causes reports.
#pragma once
#include "platform/ui/Progress.h"
#include "platform/value/Variant.h"
#include <QStringList>
#include <functional>

namespace vorn::reports {

struct SummaryRequest {
    const vb::VArray *arr = nullptr;    // six-axis result or group array
    const vb::VArray *labels = nullptr; // its label set
    int measure = 2;
    vb::Variant unit; // a label of vector 1; Empty: every unit summed
    vb::Variant year; // a value of VctrYrLst
    int dap = 0;
    bool ranked = false; // largest share first
    int n = 0;           // rows kept when above 0
    int decimals = 2;    // of the share column
};

// The table: rows from 0, columns code, description, total (0 decimals), share (`decimals` places); Empty when
// the totals refuse (see FnNLeadCause6D). Errors of the totals and of describe() pass to the caller. *lacking,
// when given, is set to the result cells without value the totals left out.
vb::Variant buildSummaryTable(const SummaryRequest &req, const vb::VArray &VctrYrLst,
                              const std::function<QString(const vb::Variant &code)> &describe,
                              ui::Progress *progress = nullptr, qint64 *lacking = nullptr);

// The line a table of totals shows under it when they lack cells without value; empty when they lack none.
QString lackingNote(qint64 lacking);

// "Cob Code", "Cob Description", the value heading and the percentage heading.
QStringList summaryHeadings(const QString &value, const QString &percentage);

// The N in effect: the N asked for, at most the number of causes; the setting itself is never changed by it.
int effectiveN(int asked, int causes);
// The N an N box's text gives: its whole number when at least 1, else 0 (not valid).
int parseN(const QString &text);

} // namespace vorn::reports
