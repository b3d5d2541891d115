#pragma once
// The customer-flow cache: the channels for which the signed-in user shows
// today's customer flow over the video, kept in keliu.db in the user
// folder (a 64-byte header "Keliu Version 1.6" in UTF-16LE, then 1776-byte
// DeviceAreaInfo records by ascending store id). Every 15 s (timer 5315 on
// the main window) it asks the daily flow of the stores whose cached
// channels are on screen, and hands each answer to the cells that play a
// cached channel of that store (WM_UI_CELL_DRAW_AREA with the record).
// One instance for the process; GUI thread.
#include <apigate/keliu_api.h>

#include <map>
#include <string>
#include <vector>

#include "base/stores/device_area_info.h"

using SdkKeliuDailyInfo = SdkKeliuMsgItem;

class CKeliuLogic {
 public:
  static constexpr unsigned kFlowTimer = 5315;
  static constexpr unsigned kFlowPeriodMs = 15000;
  static constexpr size_t kHeaderBytes = 64;
  static constexpr const char16_t* kHeader = u"Keliu Version 1.6";

  static CKeliuLogic* GetInstance();
  virtual ~CKeliuLogic() = default;

  // Reads keliu.db of the signed-in user: once, and again when another
  // account signed in since. A short or foreign header deletes the file;
  // a partial last record is ignored.
  void LoadCache();
  // Writes keliu.db whole, through a temporary file renamed over it.
  bool SaveCache();
  int HasAreas(int storeId, int deviceId, int channelId);
  void AddChannel(DeviceAreaInfo record);
  void RemoveChannel(DeviceAreaInfo record);
  // A channel starts playing: when it is cached, asks the flow now.
  void QueryAreas(int storeId, int deviceId, int channelId);
  void OnFlowMessage(SdkKeliuDailyInfo record);
  void RequestFlowMessages();
  // Forgets the cache, the reader's account and the timer (sign-out).
  void Reset();

  size_t ChannelCount() const;
  bool TimerStarted() const { return timerStarted_ != 0; }
  static std::string CachePath();

 private:
  CKeliuLogic() = default;
  void StartTimerOnce();
  std::vector<DeviceAreaInfo> AllRecords() const;

  int loaded_ = 0;
  std::string loadedPath_;
  std::map<uint32_t, std::vector<DeviceAreaInfo>> channels_;
  int timerStarted_ = 0;
};
