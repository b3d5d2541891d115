#pragma once
// What every cash playback dialog does the same way around its cell and
// timeline: it finds the cash playback cell and timeline in its layout and
// gives the timeline its time tip, takes the trade's advance and display
// seconds from the cash-overlay setting, shows the player's notifications of
// the cell in the cell, holds the application's record of the open cash
// playback while it is open, and on closing stops the cell, gives up that
// record and leaves its one-at-a-time slot. The dialogs add what they play
// and when. GUI thread only.
#include <vexor/directui/app_window.h>

#include <cstdint>
#include <string>

struct PlayWndInfo;
class CCashWndUI;
class CCashScaleUI;
class CScaleTimeTipDlg;

inline constexpr size_t kCashTimelineKeyBytes = 127;

// The serial as the timeline and the player module key the device.
std::string CashTimelineKey(const std::wstring& serial);

class CCashPlayDialog : public DirectUICore::CAppWindow {
 public:
  static constexpr int32_t kDefaultAdvanceSeconds = 10;
  // The display time when the service gives none that can be believed.
  static constexpr int32_t kDefaultDisplaySeconds = 20;

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  int32_t AdvanceSeconds() const { return advanceSeconds_; }
  int32_t DisplaySeconds() const { return displaySeconds_; }
  CCashWndUI* Cell() const { return cell_; }
  CCashScaleUI* Scale() const { return scale_; }

 protected:
  // `forgetWindow` tells the dialog's one-at-a-time slot that the window is
  // gone (the slot knows the dialog by its own type).
  using ForgetWindow = void (*)(HWND window);
  CCashPlayDialog(LPCWSTR layout, ForgetWindow forgetWindow);
  // A window destroyed without a close message (its owner went first) still
  // leaves nothing behind that names it.
  ~CCashPlayDialog() override;

  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  // The cell told that the network data of its record failed.
  virtual LRESULT OnNetworkDataFailed(WPARAM wParam, LPARAM lParam, bool& handled);

  // The cell, the timeline and its tip found and joined; the advance read
  // from the setting, `negativeAdvance` taken in place of a negative one.
  void BindCellAndScale(int32_t negativeAdvance);
  // Whether the tip followed a notification of the timeline.
  bool FollowTimeTip(DirectUICore::TNotifyUI& msg);
  void TellAppContext(bool open);
  // The title naming the store and camera played ("store - camera"; none
  // when the camera is not known), followed by the dialog's own word in the
  // current language and written again when the language changes.
  void ShowTitle(const std::wstring& storeAndCamera);
  void OnLanguageChange() override;

  bool IsCellRecord(const PlayWndInfo& record) const;
  // Zero when the player module has nothing for the cell.
  PlayWndInfo CellRecord() const;
  // The start of a play (the record sent as `wParam`) shown as loading,
  // with the timeline keyed by the record's device; whether it was the cell's.
  bool ShowCellStarting(WPARAM wParam);
  // The play of the player window `window` shown as playing in the cell.
  void ShowCellPlaying(WPARAM window);
  // The player window `window` shown stopped; whether it was the cell's.
  bool ShowCellStopped(WPARAM window);

  // Once: the cell stopped and the open dialog's record given up.
  void StopAndForget();
  // What a dialog stops of its own as it closes, before the cell.
  virtual void StopOwnTimers() {}

  CCashWndUI* cell_ = nullptr;
  CCashScaleUI* scale_ = nullptr;
  CScaleTimeTipDlg* timeTip_ = nullptr;
  int32_t advanceSeconds_ = kDefaultAdvanceSeconds;
  int32_t displaySeconds_ = kDefaultDisplaySeconds;
  bool closed_ = false;

 private:
  void DestroyTimeTip();

  ForgetWindow forgetWindow_;
  std::wstring storeAndCamera_;
  HWND window_ = nullptr;  // kept: the handle is gone when the object is freed
  HWND cellWindow_ = nullptr;
};
