/*
 * Keeps three process-wide lists of play windows and answers questions about them. Whether a
 * window is busy is not stored here: it is asked of the player on each call, so the lists hold
 * only handles and keys. Stopping a window leaves it in its list.
 */
#include "video/cells/video_wnd_lists.h"

#include <hublet/hublet.h>
#include <hublet/play_wnd_info.h>

#include <algorithm>

namespace {

// Returns 0 for an idle window and also when there is no player.
int WindowListPlayState(HWND window) {
  HubletQzSdk* player = GetQzSdkPtr();
  if (!player) return 0;
  PlayWndInfo record{};
  player->GetHwndPlayState(window, &record);
  return record.emState;
}

}  // namespace

ReplayWndList* ReplayWndList::GetInstance() {
  static ReplayWndList* list = new ReplayWndList();
  return list;
}

// `current` is cleared even without a player.
void ReplayWndList::StopAll() {
  if (HubletQzSdk* player = GetQzSdkPtr()) {
    for (HWND window : windows) player->StopPlayerWindow(window, 0);
  }
  current = nullptr;
}

void ReplayWndList::StopWindow(HWND window) {
  if (HubletQzSdk* player = GetQzSdkPtr()) player->StopPlayerWindow(window, 0);
  if (current == window) current = nullptr;
}

int ReplayWndList::IndexOf(const ReplayChannelKey& key) const {
  auto found = std::find(entries.begin(), entries.end(), key);
  return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

// Removes the first equal entry only; an unknown key changes nothing.
void ReplayWndList::Remove(const ReplayChannelKey& key) {
  auto found = std::find(entries.begin(), entries.end(), key);
  if (found != entries.end()) entries.erase(found);
}

bool ReplayWndList::IsListed(HWND window) const {
  return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}

ScanCodePlayWnds* ScanCodePlayWnds::GetInstance() {
  static ScanCodePlayWnds* list = new ScanCodePlayWnds();
  return list;
}

bool ScanCodePlayWnds::Contains(uint32_t key) const {
  return key != 0 && std::find(keys.begin(), keys.end(), key) != keys.end();
}

AlarmWndList* AlarmWndList::GetInstance() {
  static AlarmWndList* list = new AlarmWndList();
  return list;
}

// Takes the first idle window in list order, or null when all are busy.
HWND AlarmWndList::FindIdleWindow() const {
  for (HWND window : windows) {
    if (WindowListPlayState(window) == 0) return window;
  }
  return nullptr;
}

int AlarmWndList::CountPlaying() const {
  return static_cast<int>(std::count_if(windows.begin(), windows.end(), [](HWND w) { return WindowListPlayState(w) != 0; }));
}

// A null handle is never a member, even if the list holds one.
bool AlarmWndList::Contains(HWND window) const {
  return window && std::find(windows.begin(), windows.end(), window) != windows.end();
}
