#pragma once
// Lists. A list is a header (columns) above a body (a scrolling vertical
// layout of rows). Rows are list elements: a label row, or a container row
// built from a row layout ("ListContainerElementUI"). Pressing a row selects
// it ("itemselect", wParam the new index, lParam the previous one); the
// release over it sends "itemclick" from the row, a double click
// "itemactivate". Events a row does not use go to the owner list as from the
// row (the wheel scrolls the list). A multi-select list adds Ctrl (toggle)
// and Shift (range) selection. The body's position and scroll handling are
// virtual so that a list showing a window onto a large data set can replace
// the body and re-bind a fixed pool of rows.
#include <vector>

#include "vexor/directui/container.h"
#include "vexor/directui/label.h"

namespace DirectUICore {

class CListUI;

// Row drawing shared by a list's rows.
struct TListInfoUI {
  int font = -1;  // for rows that set none
  DWORD textColor = 0;
  DWORD bkColor = 0;
  DWORD hotTextColor = 0;
  DWORD hotBkColor = 0;
  DWORD selectedTextColor = 0;
  DWORD selectedBkColor = 0;
  DWORD disabledTextColor = 0;
  int itemHeight = 24;  // height of a row that sets none
};

// What a row needs of the control that owns it (a list or a combo).
class DUI_API IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual TListInfoUI* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  virtual bool SelectItem(int index, bool takeFocus = false, bool sendNotify = true) = 0;
  // Selection from a click with the key state (MK_CONTROL, MK_SHIFT).
  virtual bool ClickSelect(int index, WORD /*keyState*/) { return SelectItem(index, true); }
  virtual void DoEvent(TEventUI& event) = 0;
};

// A row of a list or combo.
class DUI_API IListItemUI {
 public:
  virtual ~IListItemUI() = default;
  virtual int GetIndex() const = 0;
  virtual void SetIndex(int index) = 0;
  virtual IListOwnerUI* GetOwner() = 0;
  virtual void SetOwner(CControlUI* owner) = 0;
  virtual bool IsSelected() const = 0;
  virtual bool Select(bool select = true) = 0;
};

// The behaviour every row shares, on any control base.
class DUI_API CListElementState : public IListItemUI {
 public:
  int GetIndex() const override { return index_; }
  void SetIndex(int index) override { index_ = index; }
  IListOwnerUI* GetOwner() override { return owner_; }
  void SetOwner(CControlUI* owner) override;
  bool IsSelected() const override { return selected_; }

 protected:
  // Handles the row's mouse events; false leaves the event to the caller.
  bool RowEvent(CControlUI& row, TEventUI& event, bool& hot);
  DWORD RowBkColor(bool hot, bool enabled) const;
  DWORD RowTextColor(bool hot, bool enabled) const;

  int index_ = -1;
  bool selected_ = false;
  IListOwnerUI* owner_ = nullptr;
};

class DUI_API CListLabelElementUI : public CLabelUI, public CListElementState {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  bool Select(bool select = true) override;
  bool Activate() override;
  SIZE EstimateSize(SIZE available) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(vexgfx::DrawContext& dc) override;
  void PaintText(vexgfx::DrawContext& dc) override;

 private:
  bool hot_ = false;
};

class DUI_API CListContainerElementUI : public CHorizontalLayoutUI, public CListElementState {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  bool Select(bool select = true) override;
  bool Activate() override;
  SIZE EstimateSize(SIZE available) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(vexgfx::DrawContext& dc) override;

 private:
  bool hot_ = false;
};

class DUI_API CListHeaderItemUI : public CLabelUI {
 public:
  CListHeaderItemUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  void DoEvent(TEventUI& event) override;
};

class DUI_API CListHeaderUI : public CHorizontalLayoutUI {
 public:
  CListHeaderUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  // The header's height, and as width the sum of its items' widths.
  SIZE EstimateSize(SIZE available) override;
};

class DUI_API CListBodyUI : public CVerticalLayoutUI {
 public:
  explicit CListBodyUI(CListUI* owner);
  LPCWSTR GetClass() const override;
  CListUI* GetOwnerList() const { return owner_; }
  void SetScrollPos(SIZE pos) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;

 protected:
  CListUI* owner_;
};

class DUI_API CListUI : public CVerticalLayoutUI, public IListOwnerUI {
 public:
  CListUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override;

  CListHeaderUI* GetHeader() const { return header_; }
  CListBodyUI* GetList() const { return body_; }
  // Replaces the body (the old one and its rows are deleted).
  void SetListBody(CListBodyUI* body);

  // Rows (a header added through Add becomes the list's header).
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;
  void EnsureVisible(int index);

  // Selection.
  int GetCurSel() const override { return curSel_; }
  bool SelectItem(int index, bool takeFocus = false, bool sendNotify = true) override;
  bool ClickSelect(int index, WORD keyState) override;
  bool IsMultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool on);
  std::vector<int> GetSelections() const;
  bool SelectMultiItem(int index, bool sendNotify = true);
  bool UnSelectItem(int index, bool sendNotify = true);
  void SelectAllItems();
  void UnSelectAllItems();

  TListInfoUI* GetListInfo() override { return &info_; }
  SIZE GetScrollPos() const override;
  SIZE GetScrollRange() const override;
  void SetScrollPos(SIZE pos) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;

 protected:
  void Renumber(int from);

  CListHeaderUI* header_ = nullptr;
  CListBodyUI* body_ = nullptr;
  TListInfoUI info_;
  int curSel_ = -1;
  int anchor_ = -1;
  bool multiSelect_ = false;
};

class DUI_API CMultiSelListUI : public CListUI {
 public:
  CMultiSelListUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
};

}  // namespace DirectUICore
