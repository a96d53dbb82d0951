// Sprague interpolation of five-year age groups into single years of age (SpragueInterpolate), the even-spreading
// fallback (FnSpreadAgeGrp) and the five coefficient panels read from the setup file (LoadSpragueCoefficients).
#pragma once
#include "platform/ui/Notice.h"
#include "platform/value/Variant.h"
#include <QString>
#include <cstdint>

namespace vorn {

// The five panels as read from the setup file blocks "[PANEL 0]" to "[PANEL 4]": each Empty or a table
// (0 To 4, 0 To 4) of texts; row i is single year i of the group being split, column c the c-th group of the
// five-group window. Roles: ArrPanel0 the first group, ArrPanel1 the second, ArrPanel2 every middle group g
// (window g-2 .. g+2), ArrPanel4 the next-to-last split group and ArrPanel3 the last one (column 0 unused,
// columns 1 to 4 the groups n-4 .. n-1).
struct SpragueCoefficients {
    vb::Variant ArrPanel0;
    vb::Variant ArrPanel1;
    vb::Variant ArrPanel2;
    vb::Variant ArrPanel3;
    vb::Variant ArrPanel4;

    const vb::Variant &panel(int k) const;
    vb::Variant &panel(int k);
    bool loaded() const { return ArrPanel0.isArray(); }
};

enum class PanelLoad {
    Loaded,     // all five panels are in memory
    Missing,    // a panel block is missing or incomplete: its message was shown and the program is to end
    ReadFailed, // reading the file failed: its message was shown; the panels read before stay
};

// Loads all five panels afresh from the setup file at stpPath. A panel that is missing or incomplete shows
// "Some Values are missing in the STP file,Interpolator coefficients are not loaded.You can use the copy of
// VORN.STP  " (exclamation icon; for panel 3 with two blanks after "missing") and gives Missing: the caller ends
// the program. A read error shows "Please check Path" (error 52; exclamation, title "VORN") or its description
// and gives ReadFailed.
PanelLoad LoadSpragueCoefficients(const QString &stpPath, SpragueCoefficients &coefficients,
                                  ui::NoticeSink *messages = nullptr);
// Releases the five panels.
void EraseSpragueCoefficients(SpragueCoefficients &coefficients);

// Five-year group values (indexed from 0, the first group starting at age 0; the value at the upper bound n is
// the last interval) into single years of age. openFlag 0: 5n single years (the last value unused); otherwise
// 5n + 1 elements, element 5n taking the last value as a Double when openFlag is 1. A group of 0 gives 0 at each
// of its single years. Returns the output array (also
// put into output); the Integer 0 for fewer than six values (output untouched); the Integer 1 as soon as a single
// year comes out negative (output holds the years stored before it); Empty after an error (a value or panel cell
// that is not a number, panels not loaded), when "Error from Sprague Interpolator " and the description go to
// messages.
vb::Variant SpragueInterpolate(const vb::VArray &values, int16_t openFlag, vb::Variant &output,
                               const SpragueCoefficients &coefficients, ui::NoticeSink *messages = nullptr);

// Even spreading: each group's value (read from its text) divided equally among the single years from its start
// to the next start - 1. mode 1 adds the last value whole as the last element (index = the last start); mode 0
// leaves it out. Returns the Integer 0 when values holds no array or the two arrays differ in upper bound.
// Raises VbError for equal starts (11), a start that is not a number (13) or another mode (9).
vb::Variant FnSpreadAgeGrp(const vb::Variant &values, int16_t mode, const vb::Variant &starts);

} // namespace vorn
