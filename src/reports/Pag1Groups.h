// Pag1Groups: the current study's first-level aggregates (PAG1) read from the study database and the unit results
// summed into one group per aggregate.
#pragma once
#include "platform/db/Database.h"
#include "platform/value/Variant.h"
#include <QStringList>
#include <optional>
#include <vector>

namespace vorn::reports {

// The aggregates that have units in the study, by id, each with the positions of its units among label vector 1
// of labels (ascending unit id). A unit the labels do not hold (added after the computation) is left out and
// named in missingUnits; an aggregate left without units is left out.
struct Pag1Groups {
    QStringList ids;
    std::vector<std::vector<int>> members;
    QStringList missingUnits;
};
Pag1Groups readPag1Groups(db::Database &db, const QString &sBDSId, const vb::VArray &labels);

// MKPag1Rpt: the group array of arr over the study's aggregates and a copy of labels whose vector 1 holds the ids
// of the aggregates formed. Nothing when the study has no aggregate with units in the results.
struct Pag1Report {
    vb::VArray arr;
    vb::VArray labels;
    QStringList missingUnits;
};
std::optional<Pag1Report> MKPag1Rpt(const vb::VArray &arr, const vb::VArray &labels, db::Database &db,
                                    const QString &sBDSId);

} // namespace vorn::reports
