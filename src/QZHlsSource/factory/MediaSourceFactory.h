#pragma once
// Which kind of source a MediaSourceOpenParam asks for, and the creation of
// the kinds this library builds. The type decides before the location.
#include "CQZSourceBase.h"

namespace VEX_Common_HLS {

enum class SourceKind { Stream, Audio, DirectCamera, Rtmp };

SourceKind ClassifySource(const MediaSourceOpenParam& param);

// A new source of `kind`, or null when it cannot be allocated.
CQZSourceBase* CreateSource(SourceKind kind);

}  // namespace VEX_Common_HLS
