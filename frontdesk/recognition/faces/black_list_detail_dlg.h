#pragma once
// The detail window of one blacklist arrival: the face picture (switchable
// to the person's registered picture), mark, arrival count, time, store and
// camera, and the camera's recording played from five seconds before the
// arrival on a timeline. At most one is open: opening another closes the
// first. Closing it by any path stops its player. Deletes itself when its
// window goes. GUI thread only.
#include <apigate/face_list_api.h>
#include <vexor/directui/app_window.h>

#include <string>

class CBlackWndUI;
class CBlackScaleUI;
class CBlackPicUI;
class CScaleTimeTipDlg;
struct PlayWndInfo;

class CBlackListDetailDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Facelist/DLG_BLACKLIST_DETAIL.xml";
  static constexpr UINT kFirstSeekTimer = 5332;
  static constexpr int kFirstSeekMs = 4000;
  // The stretch before the arrival that is played.
  static constexpr uint32_t kLeadSeconds = 5;

  CBlackListDetailDlg();
  ~CBlackListDetailDlg() override;

  // Closes the open detail window, then opens one for `item` over `owner`;
  // its window (null when it could not be made).
  static HWND OpenBlackDetail(HWND owner, const SdkFaceListItem& item);
  static CBlackListDetailDlg* Open();

  const SdkFaceListItem& Arrival() const { return item_; }
  bool FirstSeekPending() const { return firstSeekPending_; }
  int PlayDeviceId() const { return playDeviceId_; }
  int PlayChannel() const { return playChannel_; }
  // The first seek's time: five seconds before the end of the recording
  // when the arrival lies after it, else the timeline's time.
  uint32_t FirstSeekTime() const;

  CBlackWndUI* VideoCell() const { return videoWnd_; }
  CBlackScaleUI* Timeline() const { return scale_; }

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

 protected:
  LPCWSTR GetWindowClassName() const override { return L"CBlackListDetailDlg"; }
  void Prepare() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;

  void OnCloseClick(DirectUICore::TNotifyUI&) { Close(1); }
  void OnPicSwitch(DirectUICore::TNotifyUI& msg);
  void OnFirstSeekTimer(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CBlackListDetailDlg)

 private:
  // Plays the recording from t (refused without the playback right or in
  // the future).
  void SeekDetail(uint32_t t);
  void FillDetail();
  void ShowArrivalPicture();
  void OnFacePlay(int code, const char* text);
  void StartDetailPlay();
  void FirstSeek();
  void QueryRecords(uint32_t t);
  void RedrawTimeline(uint32_t t);
  void ResetDetailTimeline();
  void OnSavedPicture(int code, const SdkFaceUserInfo* info);
  void StopDetail();
  bool HandleUiMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void OnPlayState(HWND window, const PlayWndInfo* given, int state);
  void OnPlayFailed(const PlayWndInfo* record, LPARAM kind);
  bool Names(HWND window) const;
  HWND VideoHwnd() const;
  PlayWndInfo VideoRecord(HWND window) const;

  SdkFaceListItem item_{};
  int playDeviceId_ = 0;
  int playChannel_ = 0;
  bool firstSeekPending_ = true;
  CBlackWndUI* videoWnd_ = nullptr;
  CBlackScaleUI* scale_ = nullptr;
  CBlackPicUI* picture_ = nullptr;
  DirectUICore::CControlUI* picSwitch_ = nullptr;
  CScaleTimeTipDlg* timeTip_ = nullptr;
};
