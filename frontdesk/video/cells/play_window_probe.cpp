/*
 * Asks the player module for its windows and answers true at the first one that plays in a live
 * cell or stands on the playback list; without a player module the answer is false.
 */
#include "video/cells/play_window_probe.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>

#include <vector>

#include "video/video_play_controller.h"
#include "video/cells/video_wnd_lists.h"

bool AnyPlayWindowPlaying() {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return false;
  std::vector<PlayWndInfo> windows;
  player->GetPlayWndList(&windows);
  VideoPlayController* live = VideoPlayController::GetInstance();
  const ReplayWndList* replay = ReplayWndList::GetInstance();
  for (const PlayWndInfo& info : windows) {
    const HWND window = VexHandleFromValue(info.hWnd);
    if (live->IsWndPlaying(window) || replay->IsListed(window)) return true;
  }
  return false;
}
