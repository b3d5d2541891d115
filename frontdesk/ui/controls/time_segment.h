#pragma once
// One recorded stretch of a device (first and last second since 1970) and
// the player module's three lists of them. The player module's record is the
// one the timeline reads, so the client names it rather than copying it.
#include <hublet/record_segment_info.h>

using TimeSegment = RecordSpan;
