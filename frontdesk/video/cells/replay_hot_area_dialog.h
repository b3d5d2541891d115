#pragma once
// The heat-area window that covers a playback cell while it is open: shown
// or hidden, its screen rectangle, the heat picture it shows (its address)
// and how often it was redrawn.
// The first heat picture creates the overlay (CDlgHotArea) as a child of
// the video window that asked, laid over the cell's rectangle (given on the
// screen) and shown with it. GUI thread only.
#include <vexor/win32/win_types.h>

#include <memory>
#include <string>

struct SdkHotPicInfo;
class CDlgHotArea;

struct ReplayHotAreaDialog {
  ReplayHotAreaDialog() = default;
  ~ReplayHotAreaDialog();
  ReplayHotAreaDialog(const ReplayHotAreaDialog&) = delete;
  ReplayHotAreaDialog& operator=(const ReplayHotAreaDialog&) = delete;

  bool open = false;
  bool shown = false;
  RECT rect{};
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
