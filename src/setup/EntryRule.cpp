// The entry rules: the bounds table's ends as a cell's or a box's range, and the ranges of the settings' boxes.
#include "setup/EntryRule.h"
#include "setup/VornSettings.h"
#include <cstdint>
#include <limits>

namespace vorn {

grid::ColumnRule entryRule(Quantity q)
{
    const Bound &b = boundOf(q);
    return grid::numberIn(b.low, b.high);
}

grid::ColumnRule wholeEntryRule(Quantity q)
{
    const Bound &b = boundOf(q);
    return grid::wholeIn(b.low, b.high);
}

grid::ColumnRule entryRulePer(Quantity q, double per)
{
    const Bound &b = boundOf(q);
    return grid::numberIn(b.low * per, b.high * per);
}

grid::ColumnRule entryRule(Entry e)
{
    constexpr double sheetEnd = std::numeric_limits<int16_t>::max();
    const double people = boundOf(Quantity::Population).high;
    switch (e) {
    case Entry::Share: return grid::numberIn(0, 1);
    case Entry::Decimals: return grid::wholeIn(0, kMaxDecimalPlaces);
    case Entry::LeadingCauses: return grid::wholeIn(1, sheetEnd);
    case Entry::SamplePercent: return grid::wholeIn(1, 100);
    // A count typed in thousands or millions still stands for a plausible group.
    case Entry::Multiplier: return grid::wholeIn(1, people);
    case Entry::Denominator: return grid::wholeIn(1, people);
    case Entry::SheetPlace: return grid::wholeIn(0, sheetEnd);
    // A width past 100,000 twips (about 1.8 m) is wider than any screen.
    case Entry::ColumnWidth: return grid::wholeIn(0, 100000);
    case Entry::AxisTicks: return grid::wholeIn(0, 1000);
    case Entry::AxisEnd: return grid::wholeIn(0, people);
    case Entry::Radix: return grid::numberIn(0, people);
    case Entry::GrevilleC: return grid::numberIn(0, std::numeric_limits<double>::infinity());
    }
    return {};
}

} // namespace vorn
