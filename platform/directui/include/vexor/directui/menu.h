#pragma once
// Pop-up menus. A menu window is built from a layout whose root container
// holds its items ("MenuElement"); code adds more items, separators and
// sub-menus before it is shown at a screen point. A click on an item
// without sub-items sends "itemclick" (sender the item) to the owner's
// paint manager and closes the whole menu; a click on (or hover over) an
// item with sub-items opens its sub-menu beside it. A menu closes when the
// focus goes to a window that is not one of its own menus. One root menu is
// current in the process (the last one opened and still open).
#include <memory>
#include <vector>

#include "vexor/directui/app_window.h"
#include "vexor/directui/container.h"
#include "vexor/directui/label.h"
#include "vexor/directui/popup_place.h"

namespace DirectUICore {

class CMenuWnd;

// Where the menu lies relative to its anchor point: extending to the left
// or right of it, and below or above it. 0 means right and below.
enum MenuAlignment : DWORD {
  MENU_ALIGN_LEFT = 1,
  MENU_ALIGN_RIGHT = 2,
  MENU_ALIGN_BOTTOM = 4,
  MENU_ALIGN_TOP = 16,
};

class DUI_API CMenuElementUI : public CLabelUI {
 public:
  CMenuElementUI();
  ~CMenuElementUI() override;
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override;

  bool IsChecked() const { return checked_; }
  void SetChecked(bool checked);
  // Sub-items, shown in a sub-menu; the element owns them until the
  // sub-menu opens, which shows copies.
  CMenuElementUI* AddSubItem(const UIString& name, const UIString& text, int height = 0, uint64_t tag = 0);
  int GetSubItemCount() const { return static_cast<int>(subItems_.size()); }
  CMenuElementUI* GetSubItemAt(int index) const;
  // A copy of name, text, height, tags, checked state and sub-items.
  CMenuElementUI* Clone() const;

  void DoEvent(TEventUI& event) override;
  void PaintText(vexgfx::DrawContext& dc) override;
  void PaintBkColor(vexgfx::DrawContext& dc) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;

 private:
  CMenuWnd* Menu() const;

  bool checked_ = false;
  bool hot_ = false;
  DWORD hotColor_ = 0xFFE5F1FB;
  std::vector<std::unique_ptr<CMenuElementUI>> subItems_;
};

class DUI_API CMenuWnd : public CAppWindow {
 public:
  // `owner` receives "itemclick"; it may be null (the notification is
  // then only seen by the menu's own notifiers).
  CMenuWnd(const UIString& layout, CPaintManagerUI* owner);
  ~CMenuWnd() override;

  // Builds the window (hidden) so items can be added; `parent` owns it.
  HWND CreateMenu(HWND parent = nullptr);
  // The container items go into: the root when it is a container.
  CContainerUI* GetItemList() const;
  CMenuElementUI* AddItem(const UIString& name, const UIString& text, int height = 0, uint64_t tag = 0,
                          bool checked = false);
  // A plain control named "Separator", `height` pixels high.
  CControlUI* AddSeparator(int height = 1, DWORD color = 0xFFE0E0E0);
  bool RemoveItem(const UIString& name);
  // A taller menu is cut to this height and scrolls (0: no limit).
  void SetMaxHeight(int height) { maxHeight_ = height; }
  // Places the menu at a screen point with MenuAlignment flags (on the
  // other side of the point where the side asked for has no room in the
  // window it opens from or on the monitor: PlacePopup), shows it and gives
  // it the focus.
  void ShowAt(POINT screenPoint, DWORD alignment = 0);

  CPaintManagerUI* GetOwnerManager() const { return owner_; }
  CMenuWnd* GetParentMenu() const { return parentMenu_; }
  CMenuWnd* GetSubMenu() const { return subMenu_; }
  // Called by items.
  void OnItemClick(CMenuElementUI* item);
  void OpenSubMenu(CMenuElementUI* item);
  void CloseSubMenu();

  // The current root menu, or null.
  static CMenuWnd* GetCurrent();
  // Closes the current menu, when there is one.
  static void CloseCurrent();

 protected:
  CControlUI* CreateControl(LPCWSTR className) override;
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hwnd) override;

 private:
  CMenuWnd* Root();
  void Show(const PopupAnchor& anchor);
  bool IsMenuOfChain(HWND hwnd);
  // Hides this menu and the sub-menus open below it, marked as chosen.
  void HideChain();
  SIZE MenuSize();

  CPaintManagerUI* owner_;
  HWND parent_ = nullptr;  // the window CreateMenu was given
  CMenuWnd* parentMenu_ = nullptr;
  CMenuWnd* subMenu_ = nullptr;
  CMenuElementUI* subMenuItem_ = nullptr;
  int maxHeight_ = 0;
  bool chosen_ = false;  // an item was chosen: hidden, closing
};

}  // namespace DirectUICore
