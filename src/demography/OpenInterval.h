// OpenInterval: the open-interval age-at-death calculator: its inputs checked as a whole and one estimate per
// starting age through FnOIAGD.
#pragma once
#include "platform/value/Variant.h"
#include "setup/Bounds.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace vorn::demog {

// The starting ages of the open intervals the calculator takes are the bounds table's kLowestOpenInterval and
// kHighestOpenInterval (setup/Bounds.h).

// The nine starting ages an open interval may have.
bool isOpenIntervalStart(const QString &text);

struct OpenIntervalInputs {
    QString family;     // Coale-Demeny family: its word or letter (modelFamilyLetter)
    QString growthRate; // empty: not given
    QString deathsAbove10;
    QString deathsAbove45;
    QStringList starts; // the grid's start cells, row 1 first; empty cells are skipped
};

// Which input is wrong, with its message; field names the box ("family", "pgr", "d10", "d45") or "grid" with row.
struct OpenIntervalCheck {
    QString field;
    int row = 0;
    QString message;
    bool ok() const { return message.isEmpty(); }
};
OpenIntervalCheck checkOpenIntervalInputs(const OpenIntervalInputs &in);

// The deaths ratio (deaths above 45 / deaths above 10), Null when either count is not given.
vb::Variant deathsRatio(const OpenIntervalInputs &in);

// The results of the start cells and what the ones left empty lack.
struct OpenIntervalResults {
    std::vector<vb::Variant> values; // one per start cell; Empty for an empty start, a family without
                                     // coefficients, or a start whose estimate cannot mean anything
    QString message;                 // which input those starts need; empty when each start has its value
};

// FnOIAGD of each start cell, the family as modelFamilyLetter reads it, with the growth rate (Null when not given, the
// stationary population) and the deaths ratio. The estimate rests on the deaths ratio: without the deaths above
// 10 and above 45 the formula gives no age at death (the constant alone is below 0), and so does a growth rate
// that drives it to 0 or below; such starts stay empty and the message says what to enter or check. The inputs
// must have passed the check.
OpenIntervalResults openIntervalResults(const vb::Variant &ArrOAIGD, const OpenIntervalInputs &in);

} // namespace vorn::demog
