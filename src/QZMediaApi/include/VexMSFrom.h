#pragma once
// The address and start of a recording that an audio link (or a GB28181
// link) is to play from. Owned by the caller, copied whole by the receiver.
#include <cstddef>
#include <cstdint>

struct VexMSFrom {
  int32_t _reserved;     // not interpreted
  int32_t _play_s;       // play position in seconds
  int32_t _seek_ms;      // seek offset inside the media; used when above 0
  int32_t _duration_ms;  // play length; used when above 0
  char _url[1024];       // NUL-terminated address of the media
};

static_assert(sizeof(VexMSFrom) == 1040, "VexMSFrom layout");
static_assert(offsetof(VexMSFrom, _seek_ms) == 8, "VexMSFrom layout");
static_assert(offsetof(VexMSFrom, _url) == 16, "VexMSFrom layout");
