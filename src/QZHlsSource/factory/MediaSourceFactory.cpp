/*
 * Picks and builds the source for an open request: ClassifySource turns type and url into a
 * SourceKind, and CreateSource allocates the class for that kind.
 */
#include "MediaSourceFactory.h"

#include <cstring>
#include <new>

#include "CQZAudioSource.h"
#include "CQZHlsSource.h"
#include "CQZIpcSource.h"
#include "CQZRtmpSource.h"
#include "mediakit/vex_log.h"

namespace VEX_Common_HLS {

SourceKind ClassifySource(const MediaSourceOpenParam& param) {
  if (param.type == MEDIA_SOURCE_TYPE_AUDIO) return SourceKind::Audio;
  if (param.type == MEDIA_SOURCE_TYPE_IPC) return SourceKind::DirectCamera;
  if (param.url != nullptr && std::strncmp(param.url, "rtmp:", 5) == 0) return SourceKind::Rtmp;
  return SourceKind::Stream;
}

CQZSourceBase* CreateSource(SourceKind kind) {
  switch (kind) {
    case SourceKind::Stream:
      return new (std::nothrow) CQZHlsSource();
    case SourceKind::Audio:
      return new (std::nothrow) CQZAudioSource();
    case SourceKind::DirectCamera:
      return new (std::nothrow) CQZIpcSource();
    case SourceKind::Rtmp:
      return new (std::nothrow) CQZRtmpSource();
  }
  VEX_WARNING("source kind %d is not supported\n", static_cast<int>(kind));
  return nullptr;
}

}  // namespace VEX_Common_HLS
