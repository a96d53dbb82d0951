// The product's names and version as windows and boxes show them.
#pragma once
#include <QString>

namespace vorn {

inline QString productShortName() { return QStringLiteral("VORN"); }
inline QString productFullName() { return QStringLiteral("Burden of Disease Estimator"); }
inline QString productVersion() { return QStringLiteral("1.18"); }

} // namespace vorn
