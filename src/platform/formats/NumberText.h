// NumberText: the text an exchange file holds for a cell, which reads back as the value written.
#pragma once
#include "platform/value/Variant.h"
#include <QString>

namespace vorn::formats {

// A Single with the digits a Single needs to come back as itself (7 where they do, up to 9), a Double with those a
// Double needs (15 where they do, up to 17), laid out as the runtime's CStr lays numbers out ("0.1", "1.5E-09",
// "12345678"); any other cell as CStr; Empty, Null, an error value and an array as "".
QString exactText(const vb::Variant &v);

} // namespace vorn::formats
