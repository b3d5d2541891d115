#pragma once
// What the cash-overlay page's source files share: the name of the camera
// tiles built in code and the local midnight of a day.
#include <cstdint>

namespace cash_overlay_parts {

// The camera tiles are built in code under this name; a click on one is
// routed by it.
inline constexpr const wchar_t* kCameraTileName = L"CashVideoPic";

// The local midnight of the day that holds t.
int64_t LocalMidnight(int64_t t);

}  // namespace cash_overlay_parts
