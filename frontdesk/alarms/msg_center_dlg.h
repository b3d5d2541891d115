#pragma once
// The message centre: one list per message category behind ten tabs, the
// unread badges (the count in the badge's tag, "99+" past two digits),
// shielded categories marked on their tabs, tabs hidden without their
// right, older messages page by page ("more"), pushed messages inserted
// at the top, and a click that opens the message's page and tells the
// service it was read once. The business layer owns the messages; the
// dialog lists each cache record once, counting what it listed. One
// dialog for the process, hidden rather than closed. GUI thread only.
#include <apigate/message_records.h>
#include <vexor/directui/app_window.h>

#include <string>

namespace DirectUICore {
class CListUI;
class CContainerUI;
}

class CKeepPicUI;

// The text a message shows: the pushed texts the business layer writes
// from the message's fields (an alarm, a blacklisted customer, a finished
// assessment of a known store) in the current language, a language key as
// its text, anything else as written.
std::wstring MsgCenterText(const SdkMsgInfo& message);

class CMsgCenterDlg : public DirectUICore::CAppWindow {
 public:
  static constexpr const wchar_t* kLayout = L"Msg_mgr/MSG_CENTER_DLG.xml";
  static constexpr uint32_t kUnreadColour = 0xFFFFF3E6;
  static constexpr uint32_t kReadColour = 0xFFFFFFFF;

  static CMsgCenterDlg* CreateInstance();
  static CMsgCenterDlg* GetInstance();
  static void DestroyInstance();
  // Hides the dialog when there is one.
  static void HideInstance();

  void Show();
  void LoadMessages(int category);
  void UpdateUnread(const SdkMsgUnreadInfo& unread);
  void AddMsg(const SdkMsgInfo* message);
  void SetNoMsgTip(int category);

  // The badge's count and shown text ("" when hidden) of a category.
  int BadgeCount(int category) const;
  std::wstring BadgeText(int category) const;
  DirectUICore::CListUI* ListOf(int category) const;
  DirectUICore::CControlUI* TabOf(int category) const;
  DirectUICore::CControlUI* ShownPage() const { return shown_; }

 protected:
  CMsgCenterDlg();
  LPCWSTR GetWindowClassName() const override { return L"CMsgCenterDlg"; }
  void Init() override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnClose(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  bool Notify(DirectUICore::TNotifyUI& msg) override;
  // The texts of the items follow the language: categories 1 to 9 are
  // listed again from the whole cache (overdue and spot-inspection items
  // stay).
  void OnLanguageChange() override;
  void OnCloseClick(DirectUICore::TNotifyUI&) { ShowWindow(false, false); }
  void OnMoreMsgBtn(DirectUICore::TNotifyUI&);
  UI_DECLARE_EVENT_TABLE(CMsgCenterDlg)

 private:
  // 1 lowers the category's badge by one (a row read), 2 raises it (a push).
  void StepUnread(int category, int direction);
  void ShowCategoryPage(int category);
  void ApplyFilter();
  bool Shielded(int category) const;
  void PlaceItem(const SdkMsgInfo& message, bool atTop);
  // The first picture record of message `key` in the second cache.
  bool FindMsgImage(int key, SdkMsgImageInfo* out) const;
  void ShowItemPicture(CKeepPicUI* tile, const SdkMsgInfo& message, const SdkMsgImageInfo& image);
  void AddMoreRows();
  void AddMoreRow(int category);
  void RemoveMoreRows();
  void UpdateTabSummary(int category, const SdkMsgInfo& message, bool keepDot);
  void OpenMessage(DirectUICore::CControlUI* item);
  void AskFaceShopCustomer(int key);
  bool BadgeParts(int category, DirectUICore::CControlUI** small, DirectUICore::CControlUI** wide,
                  DirectUICore::CControlUI** smallBox, DirectUICore::CControlUI** wideBox) const;
  void ShowBadge(int category, int count);

  DirectUICore::CListUI* tabs_ = nullptr;
  DirectUICore::CControlUI* tipPage_ = nullptr;
  DirectUICore::CControlUI* shown_ = nullptr;
  size_t listed_ = 0;
};
