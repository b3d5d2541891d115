#pragma once
// The state record of one play window, shared with the client program: the
// client's buffers receive it by value, so its layout is fixed and asserted
// field by field.
#include <cstddef>
#include <cstdint>

// What a window plays (PlayWndInfo::emState).
enum PlayWndState : int32_t {
  em_NoPlay = 0,
  em_RVC = 1,         // live video
  em_Playback = 2,
  em_GroupTour = 3,   // a group tour, or a window of the in-group tour
  em_RotateTour = 4,
};

struct PlayWndInfo {
  uint32_t hWnd;  // the play window; 0 marks an empty record
  // Restart the window (instead of stopping it) when its loading times out
  // while it shows live video; the player module only carries it.
  int32_t nRestartFlag;
  char achGroupName[512];  // tour group name, empty outside tours
  char achAlias[376];      // the camera name shown in the window (UTF-8)
  char achDeviceSn[128];   // device serial: the device module's key
  char achDeviceId[64];    // the name under which the native SDK keys the stream
  uint8_t abReserved1[256];
  int32_t nChannelIndex;  // the native key uses its low 8 bits
  // Live: the offered rate nearest to the channel's; playback: 2 for a
  // media URL, else 0. Also the link kind of the native key.
  int32_t nRate;
  uint32_t dwSerialIndex;  // sequence number of the request that started it
  uint8_t abReserved2[4];
  int64_t llPlayTime;  // seconds; 0 for live, else where playback started
  int32_t nDeviceAutoId;
  int32_t nDeviceType;  // 28181 for a GB28181 camera
  int32_t nShareFlag;
  int32_t nStoreId;
  int32_t nPropertyId;
  int32_t emState;  // PlayWndState
  int32_t dwIndex;  // the current request of the window (tours: its position)
  int32_t nKeepTime;  // seconds a tour item stays
  int32_t nTimerID;   // the window's tour step timer
  int32_t nMute;      // 1 muted
  int32_t nVolume;
  int32_t nPosition;  // 0 until the first picture, then seconds played
  // 1 when the window is paused. In a window's tour play list it marks the
  // stream that was started last and is not yet confirmed.
  int32_t nPaused;
  int32_t nTourPaused;
  int32_t nSpeedLevel;
  int32_t nPlaybackDeviceAutoId;
  int32_t nPlaybackChannelId;
  char achPlaybackDeviceId[64];
  int32_t nVideoWidth;
  int32_t nVideoHeight;
  // 0 no audio link, 1 a silent one, 2 the window listens through it.
  int32_t nAudioState;
};
static_assert(sizeof(PlayWndInfo) == 1512);
static_assert(offsetof(PlayWndInfo, nRestartFlag) == 4);
static_assert(offsetof(PlayWndInfo, achGroupName) == 8);
static_assert(offsetof(PlayWndInfo, achAlias) == 520);
static_assert(offsetof(PlayWndInfo, achDeviceSn) == 896);
static_assert(offsetof(PlayWndInfo, achDeviceId) == 1024);
static_assert(offsetof(PlayWndInfo, abReserved1) == 1088);
static_assert(offsetof(PlayWndInfo, nChannelIndex) == 1344);
static_assert(offsetof(PlayWndInfo, nRate) == 1348);
static_assert(offsetof(PlayWndInfo, dwSerialIndex) == 1352);
static_assert(offsetof(PlayWndInfo, llPlayTime) == 1360);
static_assert(offsetof(PlayWndInfo, nDeviceAutoId) == 1368);
static_assert(offsetof(PlayWndInfo, nDeviceType) == 1372);
static_assert(offsetof(PlayWndInfo, nShareFlag) == 1376);
static_assert(offsetof(PlayWndInfo, nStoreId) == 1380);
static_assert(offsetof(PlayWndInfo, nPropertyId) == 1384);
static_assert(offsetof(PlayWndInfo, emState) == 1388);
static_assert(offsetof(PlayWndInfo, dwIndex) == 1392);
static_assert(offsetof(PlayWndInfo, nKeepTime) == 1396);
static_assert(offsetof(PlayWndInfo, nTimerID) == 1400);
static_assert(offsetof(PlayWndInfo, nMute) == 1404);
static_assert(offsetof(PlayWndInfo, nVolume) == 1408);
static_assert(offsetof(PlayWndInfo, nPosition) == 1412);
static_assert(offsetof(PlayWndInfo, nPaused) == 1416);
static_assert(offsetof(PlayWndInfo, nTourPaused) == 1420);
static_assert(offsetof(PlayWndInfo, nSpeedLevel) == 1424);
static_assert(offsetof(PlayWndInfo, nPlaybackDeviceAutoId) == 1428);
static_assert(offsetof(PlayWndInfo, nPlaybackChannelId) == 1432);
static_assert(offsetof(PlayWndInfo, achPlaybackDeviceId) == 1436);
static_assert(offsetof(PlayWndInfo, nVideoWidth) == 1500);
static_assert(offsetof(PlayWndInfo, nVideoHeight) == 1504);
static_assert(offsetof(PlayWndInfo, nAudioState) == 1508);
