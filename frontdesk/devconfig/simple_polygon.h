#pragma once
// Whether a drawn polygon (0-1000 area points, closed from the last point
// back to the first) has no two edges that cross; edges that only touch
// count as crossing. True for no points.
#include <apigate/device_setting_records.h>

bool IsSimplePolygon(int count, const SdkSettingPoint* points);
