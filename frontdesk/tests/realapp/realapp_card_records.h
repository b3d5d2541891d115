#pragma once
// Where a camera's memory card of the demonstration world holds normal
// (schedule) records, as the simulator makes them, and the playback
// timeline double-clicked at a chosen time of day as a user does it. A
// card playback that starts inside one of the camera's motion-detection
// stretches plays the motion list, whose speed cannot change, so a test
// that plays "a while ago" picks its time from here, not from the clock
// alone.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "realapp_harness.h"

namespace realapp {

constexpr int kDaySeconds = 86400;

// Seconds of the day a "HH:MM:SS" text names; -1 when it names none.
int DaySeconds(const std::string& text);

// The local time of day of `t` (seconds since 1970), in seconds.
int LocalDaySeconds(std::time_t t);

// How far the time of day `to` lies after `from`, across midnight either
// way: from -43200 to 43199 seconds.
int DaySecondsAfter(int from, int to);

// The moment (seconds since 1970) nearest `wanted` from which the card of
// the demonstration world's device `camera` plays a normal record for
// `room` seconds: inside one of its record files, a minute or more from
// either end of it, and two minutes or more clear of every motion
// stretch. The simulator reads the world when it starts (at `simStarted`
// or later), and the card's latest records count back from that moment.
// Nothing, with the reason in `problem`, when no such moment lies within
// three hours of `wanted`.
std::optional<std::time_t> NormalCardRecordTime(int64_t camera, std::time_t wanted, int room, std::time_t simStarted,
                                                std::string* problem);

// The playback timeline control `scale` double-clicked where the pointer's
// time tip shows `daySeconds` (within a minute, or half a pixel's seconds
// where a pixel stands for more): the pointer rests on the
// timeline, the tip is read, and the pointer moves by the seconds a pixel
// stands for until the tip shows the time. The time must lie in the
// timeline's window. The tip's time clicked, in seconds of the day, or
// nothing with the reason in `problem`.
std::optional<int> DoubleClickTimelineAt(Session& session, const std::string& scale, int daySeconds,
                                         std::string* problem);

}  // namespace realapp
