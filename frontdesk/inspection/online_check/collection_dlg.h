#pragma once
// The evaluation-content picker of the online inspection: a small pop-up
// that names a picture taken from the video, shows it (the user may mark
// it up), lists the template's check groups and, when the pointer enters a
// group's row, offers the group's check items as a menu; the chosen item
// goes with the picture to the online check dialog, whose groups and items
// the dialog lists (CDlgOnlineCheck::GetSelectedList). One window for the
// process, created hidden on first use; closing hides it. GUI thread only.
#include <vexor/directui/app_window.h>

#include <cstdint>
#include <string>

namespace DirectUICore {
class CContainerUI;
}

class CCollectionDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr int kRowHeight = 30;
  static constexpr int kMenuMaxHeight = 500;
  static constexpr int kItemTooltipWidth = 512;

  static CCollectionDlg* GetInstance();
  // The dialog when it was created, else null.
  static CCollectionDlg* Get();
  // Forgets and destroys the window (sign-out, exit, tests).
  static void DestroyInstance();

  // The channel the next picture comes from (the cell that opened the
  // picker); the chosen item's picture carries it.
  void SetChannel(int32_t deviceAutoId, int32_t channel);
  int32_t ChannelDevice() const { return deviceAutoId_; }
  int32_t Channel() const { return channel_; }

  // Names a fresh picture file in the inspection picture folder and lists
  // the online check's groups again.
  void FillList();
  // Shows the picture once its file exists.
  void RefreshPicture();
  // As a click on the close button.
  void Close();

  const std::wstring& PicturePath() const { return picturePath_; }
  const std::wstring& LastGroupName() const { return lastGroup_; }

 protected:
  CCollectionDlg();
  ~CCollectionDlg() override;
  LPCWSTR GetWindowClassName() const override { return L"CCollectionDlg"; }
  void Init() override;
  void OnClose(DirectUICore::TNotifyUI& msg) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

  void OnCloseClick(DirectUICore::TNotifyUI& msg) { OnClose(msg); }
  void OnMark(DirectUICore::TNotifyUI&);
  void OnGroupEntered(DirectUICore::TNotifyUI& msg);
  void OnItemChosen(DirectUICore::TNotifyUI& msg);
  UI_DECLARE_EVENT_TABLE(CCollectionDlg)

 private:
  void ShowPicture();

  DirectUICore::CControlUI* picture_ = nullptr;
  DirectUICore::CContainerUI* list_ = nullptr;
  std::wstring picturePath_;
  std::wstring lastGroup_;
  int32_t deviceAutoId_ = 0;
  int32_t channel_ = 0;
};
