#pragma once
// Reading a WaterMarkParam: its image path and when two count as the same.
#include <string_view>

#include "vexwatermark/IVEXWaterMarks.h"

namespace vexwatermark {

// The image path, without the filter-graph quoting the host may wrap it in
// (backslash and apostrophe on each side). Bounded by the field even when
// the host left out the NUL.
std::string_view ImagePathOf(const WaterMarkParam& param);

// Same path and same numbers, reserved2 aside (the host's frame number).
bool SameParameters(const WaterMarkParam& a, const WaterMarkParam& b);

}  // namespace vexwatermark
