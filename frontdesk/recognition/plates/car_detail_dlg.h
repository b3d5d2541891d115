#pragma once
// One plate record in detail: the plate picture, plate, pass time, store,
// camera and parking space, and the recording of the camera bound to the
// plate camera around the pass time, the timeline starting 15 s before
// it. At most one is open: opening another closes it first. GUI thread
// only.
#include <apigate/car_license_api.h>
#include <vexor/directui/app_window.h>

#include <cstdint>
#include <string>

class CCarScaleUI;
class CCarWndUI;
class CScaleTimeTipDlg;

class CCarDetailDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Car_License/DLG_CAR_DETAIL.xml";
  static constexpr UINT kSeekTimer = 5331;
  static constexpr uint32_t kLeadSeconds = 15;

  // Closes the open detail, opens one for `record` over `parent` and asks
  // for the device bound to the plate camera.
  static CCarDetailDlg* ShowCarDetail(HWND parent, const SdkCheliuRecordInfo& record);
  static CCarDetailDlg* Open();

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;
  CCarScaleUI* Scale() const { return scale_; }
  CCarWndUI* Video() const { return video_; }
  // The pass time in seconds since 1970 (0 when it does not read).
  uint32_t PassTime() const { return passTime_; }
  bool FirstSeekPending() const { return firstSeek_; }
  // The time tip the timeline shows while the mouse is over it.
  CScaleTimeTipDlg* TimeTip() const { return timeTip_; }

 protected:
  explicit CCarDetailDlg(const SdkCheliuRecordInfo& record);
  ~CCarDetailDlg() override;
  LPCWSTR GetWindowClassName() const override { return L"CCarDetailDlg"; }
  void Init() override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  void OnClose(DirectUICore::TNotifyUI&) override { ::PostMessageW(GetHWND(), WM_CLOSE, 0, 0); }
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnSeekTimer(DirectUICore::TNotifyUI& msg);
  LRESULT OnCarPlay(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnDeviceToken(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayRequest(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayStarted(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayStartResult(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayerLoading(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnNetworkDataFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayerLoaded(WPARAM wParam, LPARAM lParam, bool& handled);
  LRESULT OnPlayFailed(WPARAM wParam, LPARAM lParam, bool& handled);
  UI_DECLARE_EVENT_TABLE(CCarDetailDlg)

 private:
  void ShowDetail();
  void QueryRecords(uint32_t t);
  void FirstSeek();
  void StopPlay();
  bool IsOwnWindow(uint32_t window) const;
  void FollowPlayback(const char* serial, size_t size);

  SdkCheliuRecordInfo record_{};
  uint32_t passTime_ = 0;
  bool firstSeek_ = true;
  std::string serial_;
  CCarScaleUI* scale_ = nullptr;
  CCarWndUI* video_ = nullptr;
  CScaleTimeTipDlg* timeTip_ = nullptr;
};
