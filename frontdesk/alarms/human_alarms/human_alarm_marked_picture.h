#pragma once
// The picture an event made from a human alarm carries: the alarm's
// picture with its person frames drawn in red, saved beside it.
#include <apigate/human_alarm_records.h>

#include <string>

namespace human_alarm {

// Draws the alarm's frames (at most ten, clipped to the picture) onto the
// picture at `source` and saves the result as JPEG at `target` (UTF-8
// paths); false when the source cannot be read or the target written.
bool SaveMarkedAlarmPicture(const std::string& source, const std::string& target, const SdkHumanAlarmInfo& alarm);

}  // namespace human_alarm
