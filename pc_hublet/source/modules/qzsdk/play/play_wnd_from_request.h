#pragma once
// The window record a token-answered play request starts: which stream the
// native SDK keys it by, at which rate, and what the window shows.
#include <apigate/store_records.h>

#include "hublet/play_wnd_info.h"

namespace play_wnd {

// `url` is the media URL the window plays (empty for a device stream).
PlayWndInfo FromRequest(const PlayRequest& request, const char* url);

}  // namespace play_wnd
