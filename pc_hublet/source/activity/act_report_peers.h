#pragma once
// What the activity reporter asks of its neighbours: the player module that
// plays a viewed window, and the GB28181 requests of a kept play session.
#include <apigate/gb28181_session.h>

#include <cstdint>

// The player module as the activity reporter asks it about a play window.
class IActPlayerInfo {
 public:
  virtual ~IActPlayerInfo() = default;
  // Seconds played, or -1 when `window` is no play window; isLive 1 for
  // live video, 0 for a record.
  virtual int GetPlayingTime(int32_t window, int* isLive) = 0;
  // The stream statistic of a tour window (else 0), and the control id in
  // `function` (-1 when the window cannot be reported).
  virtual int GetStreamStatistic(int32_t window, int* function) = 0;
};

// The GB28181 requests the reporter sends for its kept sessions.
class IActGbLink {
 public:
  virtual ~IActGbLink() = default;
  // The keep-alive (hPlayWnd not 0) or the last heartbeat (0).
  virtual void CloseHeart(const GB28181Session& session) = 0;
  virtual void LossRate(const GB28181Session& session) = 0;
  virtual void CloseVideo(const GB28181Session& session) = 0;
};

// The link in force: by default the web-API client's GB28181 requests
// (Sdk_GB28181_CloseHeart, Sdk_GB28181_LossRate, Sdk_GB28181_CloseVideo).
IActGbLink& ActGbLink();
// Installs `link` (not owned); nullptr restores the web-API link.
void SetActGbLink(IActGbLink* link);
