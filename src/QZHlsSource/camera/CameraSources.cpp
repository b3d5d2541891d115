/*
 * Creates the camera sources for callers that know only the base class; null means no memory.
 */
#include "CameraSources.h"

#include <new>

#include "CQZIpcSource.h"
#include "CQZRtmpSource.h"

namespace VEX_Common_HLS {

CQZSourceBase* CreateDirectCameraSource() { return new (std::nothrow) CQZIpcSource(); }

CQZSourceBase* CreateRtmpSource() { return new (std::nothrow) CQZRtmpSource(); }

}  // namespace VEX_Common_HLS
