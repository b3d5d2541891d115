/*
 * Creates the concrete manager with non-throwing new, so a failed allocation becomes a null
 * pointer.
 */
#include "MediaBufferManagerFactory.h"

#include <new>

#include "QZMediaBufferManager.h"

namespace VEX_Common_HLS {

std::unique_ptr<IQZMediaBufferManager> MakeMediaBufferManager() {
  return std::unique_ptr<IQZMediaBufferManager>(new (std::nothrow) QZMediaBufferManager());
}

}  // namespace VEX_Common_HLS
