#pragma once
// The direct camera and RTMP sources live in their own static library
// (camera/, rtmp/); the factory reaches them through these two creators.
#include "CQZSourceBase.h"

namespace VEX_Common_HLS {

// A new source, or null when it cannot be allocated.
CQZSourceBase* CreateDirectCameraSource();
CQZSourceBase* CreateRtmpSource();

}  // namespace VEX_Common_HLS
