// The checks every standard life table passes before it is used: the user table at each import and when the setup
// file is read, and the built-in tables of the setup file.
#pragma once
#include "platform/value/Variant.h"
#include "setup/Bounds.h"
#include <QString>

namespace vorn {

// No one lives past this age: at every age x, x + e(x) may not exceed it. The oldest recorded lifespans stay
// below it, and a standard table beyond it would charge more years lost than any life holds.
inline constexpr double kMaxAgePlusLifeExpectancy = kMaxAge;

// The message every life-table import shows when the checks fail (no icon, default title), and that message with
// the fault found below it.
QString lifeTableConsistencyMessage();
QString lifeTableRefusal(const QString &fault);

// Why a standard life table is refused, naming the row and column of the first cell at fault; empty when it
// passes. The table is a two-dimensional array of rows of at least three columns: age, female and male life
// expectancy. Every cell of these is a finite number (a number, or a text that is wholly a number); the ages are
// whole, begin at 0, rise by exactly 1 and end at 100; each life expectancy e(x) is within the band of a standard
// (standardLifeExpectancyFault) at every age below the last (at least 0 there),
// never rises from one age to the next, never falls by more than the year that
// passes (x + e(x) never falls), and x + e(x) is at most kMaxAgePlusLifeExpectancy.
QString lifeTableFault(const vb::Variant &table);

} // namespace vorn
