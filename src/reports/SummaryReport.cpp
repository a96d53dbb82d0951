// The summary report table built from the per-cause totals.
#include "reports/SummaryReport.h"
#include "platform/value/Runtime.h"
#include "reports/NLeadCause6D.h"

namespace vorn::reports {

using vb::Variant;
using vb::VArray;

// The totals come as rows of code, total and share; the description goes in between, so total and
// share move from columns 1 and 2 to 2 and 3. A refusal passes through as Empty.
Variant buildSummaryTable(const SummaryRequest &req, const VArray &VctrYrLst,
                          const std::function<QString(const Variant &)> &describe, ui::Progress *progress,
                          qint64 *lacking)
{
    const Variant totals = FnNLeadCause6D(*req.arr, *req.labels, req.measure, req.unit, req.year, VctrYrLst, req.dap,
                                          progress, lacking);
    if (!totals.isArray())
        return {};
    VArray t = totals.array();
    // Ranking on the share has to come before the cut, or the first N causes in list order would
    // be kept instead of the largest.
    if (req.ranked)
        rankDescending(t, 2);
    const int rows = t.ubound(1) + 1;
    // An n of 10 over 7 causes keeps 7 rows; an n of 0 keeps them all.
    const int kept = req.n > 0 ? std::min(req.n, rows) : rows;
    VArray out = VArray::make2D(kept, 4);
    for (int r = 0; r < kept; ++r) {
        out(r, 0) = t(r, 0);
        out(r, 1) = Variant(describe ? describe(t(r, 0)) : QString());
        out(r, 2) = t(r, 1);
        out(r, 3) = t(r, 2);
    }
    FormtDctplcs(out, 2, 0);
    FormtDctplcs(out, 3, req.decimals);
    return Variant(std::move(out));
}

QString lackingNote(qint64 lacking)
{
    if (lacking <= 0)
        return {};
    return QStringLiteral("These totals, shares and ranks lack %1 result cell%2 without value (the computation's "
                          "error list names them and why).")
        .arg(lacking)
        .arg(lacking == 1 ? QString() : QStringLiteral("s"));
}

QStringList summaryHeadings(const QString &value, const QString &percentage)
{
    return {QStringLiteral("Cob Code"), QStringLiteral("Cob Description"), value, percentage};
}

int effectiveN(int asked, int causes)
{
    // 10 asked of 7 causes gives 7. With no causes the result is 0, which buildSummaryTable takes
    // as no cut.
    return std::max(0, std::min(asked, causes));
}

int parseN(const QString &text)
{
    bool ok = false;
    const int n = vb::Trim(text).toInt(&ok);
    // " 12 " gives 12; "0", "1.5" and an empty text give 0.
    return ok && n >= 1 ? n : 0;
}

} // namespace vorn::reports
