// Params: the values bound to a statement's "?" placeholders, in order.
#pragma once
#include "platform/value/Variant.h"
#include <vector>

namespace vorn::db {

using Params = std::vector<vb::Variant>;

} // namespace vorn::db
