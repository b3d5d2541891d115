#pragma once
// The small window lists kept beside the video play controller: the
// playback page's cells (ReplayWndList), the scan-code playback dialog's
// play windows (ScanCodePlayWnds) and the video alarm pop-up's cells
// (AlarmWndList). Each is created empty on first use and lives until the
// process ends. GUI thread only.
#include <vexor/win32/win_types.h>

#include <cstdint>
#include <string>
#include <vector>

// A playback channel: three identifiers of a play-window record, compared
// field by field.
struct ReplayChannelKey {
  int32_t storeId = 0;
  int32_t deviceAutoId = 0;
  int32_t channelId = 0;
  bool operator==(const ReplayChannelKey& other) const {
    return storeId == other.storeId && deviceAutoId == other.deviceAutoId && channelId == other.channelId;
  }
};

class ReplayWndList {
 public:
  static ReplayWndList* GetInstance();

  void StopAll();
  void StopWindow(HWND window);
  int IndexOf(const ReplayChannelKey& key) const;
  void Remove(const ReplayChannelKey& key);
  bool IsListed(HWND window) const;

  int32_t value = 0;
  HWND current = nullptr;
  uint8_t cellFullScreen = 0;
  uint8_t pageFullScreen = 0;
  uint8_t zoomMode = 0;
  std::vector<HWND> windows;
  int32_t index = 0;
  std::vector<ReplayChannelKey> entries;
  // Cells taking part in a synchronous playback.
  int32_t nSyncCount = 0;
  // The playback cell whose window plays listening sound; null when none.
  HWND listeningWindow = nullptr;
};

class ScanCodePlayWnds {
 public:
  static ScanCodePlayWnds* GetInstance();
  bool Contains(uint32_t key) const;

  // The dialog's window keys, and its play windows with their device serials.
  std::vector<uint32_t> keys;
  struct PlayWindow {
    HWND window = nullptr;
    std::string deviceSn;
  };
  std::vector<PlayWindow> windows;
};

class AlarmWndList {
 public:
  static AlarmWndList* GetInstance();
  HWND FindIdleWindow() const;
  int CountPlaying() const;
  bool Contains(HWND window) const;

  std::vector<HWND> windows;
};
