// Arith: the runtime's +, -, * and / on cells: Empty counts as 0, Null propagates, Integer->Long->Single->Double.
#pragma once
#include "Variant.h"

namespace vb {

// Result types follow the runtime: Empty and Boolean count as Integer; Integer, Long, Single, Double and Currency
// take the wider of the two (Long with Single gives Double); a Date plus or minus a number stays a Date and two
// Dates subtract to a Double; a numeric text counts as Double and a text that is not a number is error 13.
// Integer and Long results that overflow widen (Long, then Double) as Variant arithmetic does; a Double or
// Currency result out of range is error 6. add() joins two texts (or a text and Empty).
Variant add(const Variant &a, const Variant &b);
Variant sub(const Variant &a, const Variant &b);
Variant mul(const Variant &a, const Variant &b);
// "/": Double, or Single when a Single meets a Single, Integer, Boolean or Empty. Division by zero is error 11,
// 0 / 0 is error 6.
Variant div(const Variant &a, const Variant &b);

} // namespace vb
