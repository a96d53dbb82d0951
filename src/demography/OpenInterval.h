// OpenInterval: the open-interval age-at-death calculator: its inputs checked as a whole and one estimate per
// starting age through FnOIAGD.
#pragma once
#include "platform/value/Variant.h"
#include <QString>
#include <QStringList>

namespace vorn::demog {

// The nine starting ages an open interval may have.
bool isOpenIntervalStart(const QString &text);

struct OpenIntervalInputs {
    QString family;     // Coale-Demeny family letter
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

// One result per start cell, the family letter in either case (Empty for an empty start, or for a family without coefficients): FnOIAGD with the
// growth rate (Null when not given) and the deaths ratio. The inputs must have passed the check.
std::vector<vb::Variant> openIntervalResults(const vb::Variant &ArrOAIGD, const OpenIntervalInputs &in);

} // namespace vorn::demog
