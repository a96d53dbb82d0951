// EntryRule: what a grid column or a number box of a quantity takes, made from the bounds table each time it is
// asked, so every door a value is typed through (a cell, a box, a paste) refuses what the table refuses.
#pragma once
#include "platform/grid/GridContract.h"
#include "setup/Bounds.h"

namespace vorn {

// A number within the quantity's bounds.
grid::ColumnRule entryRule(Quantity q);
// A whole number within them (people, deaths).
grid::ColumnRule wholeEntryRule(Quantity q);
// A value of the quantity typed per `per` of its units (deaths per 1,000 people, new cases per 100,000): the
// bounds times per.
grid::ColumnRule entryRulePer(Quantity q, double per);

// What the boxes and cells take that hold no quantity of the bounds table: settings, shares, scales.
enum class Entry {
    Share,         // a proportion, a fraction or a disability weight: 0 to 1
    Decimals,      // decimal places shown
    LeadingCauses, // how many leading causes a report lists
    SamplePercent, // the share of cells the kernel's check samples, in percent
    Multiplier,    // what each typed count stands for (a population in thousands: 1000)
    Denominator,   // the people a rate is given per ("per 1,000")
    SheetPlace,    // a row or column of a worksheet
    ColumnWidth,   // a grid column's width in twips
    AxisTicks,     // the major ticks of a chart's axis
    AxisEnd,       // the last value on a chart's axis
    Radix,         // a life table's starting cohort
    GrevilleC,     // Greville's constant c: not below 0 (the method takes its log, and refuses 0 itself)
};
grid::ColumnRule entryRule(Entry e);

} // namespace vorn
