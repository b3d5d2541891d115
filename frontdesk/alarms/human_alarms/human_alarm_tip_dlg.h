#pragma once
// The pop-up that slides up in the lower right corner of the screen when
// the service pushes a human alarm, a detachment, an event, an inspection
// or a spot-inspection message: a title, a line of text, a link and the
// time. It stays until closed or its link is followed; the link opens the
// alarm's detail or the page that handles the message, always for the
// message it shows. One window for the process, hidden rather than closed.
// The slide runs on window timers (the injectable clock). GUI thread only.
#include <apigate/message_records.h>
#include <vexor/directui/app_window.h>

#include <string>

class CKeepPicUI;

class CHumanAlarmTipDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Human_Alarm/HUMAN_ALARM_TIP_DLG.xml";
  static constexpr UINT kMoveTimer = 5351;
  static constexpr UINT kHoldTimer = 5352;
  static constexpr UINT kEndTimer = 5353;
  static constexpr int kMoveMs = 50;
  static constexpr int kMoveStep = 10;
  static constexpr int kHoldTicks = 1800;
  static constexpr int kMargin = 2;

  // The process-wide tip, its window made hidden on first use.
  static CHumanAlarmTipDlg* GetInstance();
  static void DestroyInstance();
  // Whether a pushed message of this origin and sub-kind pops up here.
  static bool ShowsPushed(int origin, int subKind);

  // Fills the tip with `message`; slides it in when it is not shown.
  void ShowMsg(const SdkMsgInfo& message);
  // The link's target: a tag and the kind of page ("humanmsg", ...).
  uint64_t LinkTag() const;
  std::wstring LinkKind() const;
  bool Sliding() const { return moving_; }
  int HeldTicks() const { return held_; }
  // Where the slide ends (screen coordinates).
  POINT RestingPlace() const;

  DirectUICore::CControlUI* CreateControl(LPCWSTR className) override;

  // Shortens an inspection text of 1005 bytes or more: cut before its last
  // comma when that lies after the 100th character, then "...".
  static std::wstring ShortInspectionText(const std::string& utf8);

 protected:
  CHumanAlarmTipDlg();
  ~CHumanAlarmTipDlg() override;
  LPCWSTR GetWindowClassName() const override { return L"CHumanAlarmTipDlg"; }
  void Init() override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnCloseClick(DirectUICore::TNotifyUI&);
  void OnLink(DirectUICore::TNotifyUI&);
  void OnTimer(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CHumanAlarmTipDlg)

 private:
  void FillTexts(const SdkMsgInfo& message);
  void SetLine(const std::wstring& text);
  void SetLink(const std::wstring& text, uint64_t tag, const wchar_t* kind);
  void StartSlide();
  void StopSlide();
  void MoveStep();
  void Hide();

  DirectUICore::CControlUI* title_ = nullptr;
  DirectUICore::CControlUI* line_ = nullptr;
  DirectUICore::CControlUI* link_ = nullptr;
  DirectUICore::CControlUI* link2_ = nullptr;
  DirectUICore::CControlUI* time_ = nullptr;
  CKeepPicUI* picture_ = nullptr;
  bool moving_ = false;
  int held_ = 0;
  int top_ = 0;
};
