#pragma once
#include "vexor/win32/display_backend.h"

namespace vexwin32 {

bool PrimaryMonitor(MonitorDesc* out);
// The monitor with the largest overlap with `rect`, else the nearest one.
bool MonitorNearestRect(const RECT& rect, MonitorDesc* out);

}  // namespace vexwin32
