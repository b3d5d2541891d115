#pragma once
// Stand-in of the heat-area dialog that follows a playback cell until it
// is built, and of the cash-area answer of a loading cell. It keeps what the
// cell sets so that it can be read back, and records each change in the
// stand-in log (standin_log.h).
#include <vexor/win32/win_types.h>

#include <memory>
#include <string>

// A floating window of a playback cell: shown or hidden, its screen
// rectangle and whether it is kept above other windows.
struct ReplayFloatingWindow {
  bool shown = false;
  bool topmost = false;
  RECT rect{};
  void Show(bool on);
  void Place(const RECT& screen) { rect = screen; }
  const char* name = "";
};

// The heat-area dialog that covers the cell while it is open.
// The first heat picture creates the real overlay (CDlgHotArea), owned by
// the top window of the video window that asked, laid over the cell's
// rectangle and shown with it.
struct SdkHotPicInfo;
class CDlgHotArea;
struct ReplayHotAreaDialog : ReplayFloatingWindow {
  ReplayHotAreaDialog() { name = "CDlgHotArea"; }
  ~ReplayHotAreaDialog();
  bool open = false;
  // The heat picture it shows (its address) and how often it was redrawn.
  std::string pictureUrl;
  int redraws = 0;
  void SaveAreaPicture(const SdkHotPicInfo& heat);
  void Redraw();
  void Show(bool on);
  void Place(const RECT& screen);
  CDlgHotArea* Overlay() const { return overlay_.get(); }

 private:
  std::shared_ptr<CDlgHotArea> overlay_;
};

namespace standins {
// The customer-flow cache's answer whether a channel has a cash area (the
// playback cell then steps its receipts); tests set the channels.
bool KeliuHasAreas(int storeId, int deviceAutoId, int channelId);
void SetKeliuAreaChannel(int storeId, int deviceAutoId, int channelId);
void ClearKeliuAreaChannels();
}  // namespace standins
