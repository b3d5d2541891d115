#pragma once
// The player module: play windows, tours and talk-back over the native
// media SDK. Until the facade is built it owns no native instance: the
// native callbacks have nothing to report, unclaimed timers nothing to step
// and a stream to stop has no native player. Its bookkeeping is in place:
// the play-window registry (created here, before any handler can run) and
// the tour play lists of its windows.
#include <memory>

#include "hublet/hublet_qzsdk.h"
#include "modules/qzsdk/play_wnd_registry.h"
#include "modules/qzsdk/tour_play_lists.h"

class CQzSdk final : public HubletQzSdk, private ITourPlayHost {
 public:
  CQzSdk();
  int Init() override { return 1; }
  void UnInit() override {}
  void Reset() override {}
  void OnTimer(int, int) override {}
  int OnPlaystateChange(const DeviceChannel*, int32_t, const char*) override { return 0; }
  int OnNetPlayInfo(const DeviceChannel*, const void*, int32_t) override { return 0; }
  int OnNvrHistoryList(const DeviceChannel*, int32_t, const std::vector<std::pair<int32_t, int32_t>>*) override {
    return 0;
  }
  int OnPlayerNotify(const DeviceChannel*, int32_t, const char*) override { return 0; }

  CPlayWndRegistry& Registry() { return *registry_; }
  CTourPlayLists& TourLists() { return tourLists_; }

  // The window's record; a zeroed one when the window plays nothing.
  PlayWndInfo PlayRecordOf(uint32_t window) const;

 private:
  // The periodic expiry of the streams tour steps left behind.
  int OnRecentPlayTimer(void* data, void* extra);

  void StopTourPlayer(const PlayWndInfo& record) override;
  void NotifyTourRecord(uint32_t message, const PlayWndInfo& record) override;
  PlayWndInfo CurrentTourRecord(uint32_t window) override { return PlayRecordOf(window); }

  std::unique_ptr<CPlayWndRegistry> registry_;
  CTourPlayLists tourLists_;
};
