#pragma once
// The wizard's welcome, installing and finish pages. Each keeps the
// wizard's paint manager, window and its page container and sets its texts
// in Init; the installing page also takes the worker's progress messages
// (it is one of the wizard's message filters) and runs the slide show.
#include <vexor/directui/notify_impl.h>
#include <vexor/directui/paint_manager.h>

#include <string>

class CInstallerPage : public DirectUICore::CNotifyUIImpl {
 public:
  virtual void Init(DirectUICore::CPaintManagerUI* pm, HWND hwnd, DirectUICore::CControlUI* page);

 protected:
  DirectUICore::CPaintManagerUI* pm_ = nullptr;
  HWND hwnd_ = nullptr;
  DirectUICore::CControlUI* page_ = nullptr;
};

class CWelcomeImpl : public CInstallerPage {
 public:
  void Init(DirectUICore::CPaintManagerUI* pm, HWND hwnd, DirectUICore::CControlUI* page) override;
};

class CInstallingImpl : public CInstallerPage {
 public:
  static constexpr UINT kSlideTimer = 1;
  static constexpr UINT kSlidePeriodMs = 3000;
  void Init(DirectUICore::CPaintManagerUI* pm, HWND hwnd, DirectUICore::CControlUI* page) override;
  void StartSlideShow();
  void SetStatusText(const std::wstring& text);
  int SlideIndex() const { return slideIndex_; }
  int LastProgress() const { return lastProgress_; }

 private:
  void OnSlideTimer(DirectUICore::TNotifyUI& msg);
  LRESULT OnProgress(WPARAM wParam, LPARAM lParam, bool& handled);

  DirectUICore::CControlUI* picture_ = nullptr;
  DirectUICore::CControlUI* text_ = nullptr;
  DirectUICore::CControlUI* progress_ = nullptr;
  int slideIndex_ = 0;
  int lastProgress_ = 0;
  std::wstring status_;

  UI_DECLARE_EVENT_TABLE(CInstallingImpl)
};

class CFinishImpl : public CInstallerPage {
 public:
  void Init(DirectUICore::CPaintManagerUI* pm, HWND hwnd, DirectUICore::CControlUI* page) override;
};
