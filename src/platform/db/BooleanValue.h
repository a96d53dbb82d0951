// BooleanValue: the one rule of what a Boolean field takes, on every road into one (imports of every kind,
// exports into a database table).
#pragma once
#include "platform/value/Variant.h"
#include <optional>

namespace vorn::db {

// The Boolean a value stands for: a Boolean itself; a number 1 or -1 (true) or 0 (false), as a number field or
// a spreadsheet holds it; the texts Yes/No, True/False (blanks around, any case) and the numbers above as text.
// None for anything else, which a Boolean field refuses.
std::optional<bool> booleanValue(const vb::Variant &v);

} // namespace vorn::db
