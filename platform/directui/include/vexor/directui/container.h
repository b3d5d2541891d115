#pragma once
// Containers: a control holding child controls, with an inset, padding
// between children, and optional scroll bars. The plain container gives
// every child its whole inner rectangle; the layouts stack children
// vertically or horizontally, in a grid of columns, or show one child of
// several (tabs).
//
// Children are owned: Remove and RemoveAll delete them unless auto-destroy
// is off; the container deletes the rest when it goes.
#include <vector>

#include "vexor/directui/control.h"

namespace DirectUICore {

class CScrollBarUI;

class DUI_API CContainerUI : public CControlUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  // Children.
  virtual CControlUI* GetItemAt(int index) const;
  virtual int GetItemIndex(CControlUI* control) const;
  // Moves a child to another index; false when it is not a child.
  virtual bool SetItemIndex(CControlUI* control, int index);
  virtual int GetCount() const { return static_cast<int>(items_.size()); }
  virtual bool Add(CControlUI* control);
  virtual bool AddAt(CControlUI* control, int index);
  // Takes the child out (deleting it when auto-destroy is on).
  virtual bool Remove(CControlUI* control);
  virtual bool RemoveAt(int index);
  virtual void RemoveAll();
  bool IsAutoDestroy() const { return autoDestroy_; }
  void SetAutoDestroy(bool on) { autoDestroy_ = on; }
  // The first control named `name` below this one (depth first).
  CControlUI* FindSubControl(const UIString& name);

  RECT GetInset() const { return inset_; }
  void SetInset(RECT inset);
  int GetChildPadding() const { return childPadding_; }
  void SetChildPadding(int padding);
  bool IsMouseChildEnabled() const { return mouseChildEnabled_; }
  void SetMouseChildEnabled(bool on = true) { mouseChildEnabled_ = on; }

  // Scrolling: the position and range (cx horizontal, cy vertical) of the
  // scroll bars; without a bar its part stays 0.
  virtual SIZE GetScrollPos() const;
  virtual SIZE GetScrollRange() const;
  virtual void SetScrollPos(SIZE pos);
  virtual void LineUp();
  virtual void LineDown();
  virtual void PageUp();
  virtual void PageDown();
  virtual void HomeUp();
  virtual void EndDown();
  void EnableScrollBar(bool vertical = true, bool horizontal = false);
  CScrollBarUI* GetVerticalScrollBar() const { return verticalBar_; }
  CScrollBarUI* GetHorizontalScrollBar() const { return horizontalBar_; }
  // Scrolls so that `control` (a child) is inside the view.
  void EnsureVisible(CControlUI* control);

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetEnabled(bool enabled = true) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  CControlUI* FindControl(FindControlProc proc, void* data, UINT flags) override;
  void ApplyLanguage() override;

 protected:
  // The position of this container's own bars, which its layout scrolls its
  // children by. A control whose GetScrollPos reports an inner part's (a
  // list reports its body's) must not move that part by it.
  SIZE OwnScrollPos() const { return CContainerUI::GetScrollPos(); }
  // The inner rectangle: the item rectangle less inset and visible bars.
  RECT InnerRect() const;
  // Places a floating child relative to this container.
  void SetFloatPos(CControlUI* child);
  // Shows, hides and sizes the scroll bars for content of the given size
  // inside `rc` (the inner rectangle before the bars are taken off).
  virtual void ProcessScrollBar(RECT rc, int cxRequired, int cyRequired);
  // Where the vertical bar's right edge goes for content whose right edge
  // is `right`: inside every enclosing view that scrolls sideways, so that
  // a table wider than its view keeps its bar at the view's visible edge
  // whatever the sideways scroll.
  int VerticalBarRight(int right);
  // Which bars show (1 vertical, 2 horizontal): a layout places its
  // children again when a bar came or went, as the inner rectangle changed.
  int ShownBars() const;
  int ScrollLine() const;
  int OwnIndex(CControlUI* control) const;

  std::vector<CControlUI*> items_;
  RECT inset_{};
  int childPadding_ = 0;
  bool autoDestroy_ = true;
  bool mouseChildEnabled_ = true;
  CScrollBarUI* verticalBar_ = nullptr;
  CScrollBarUI* horizontalBar_ = nullptr;
};

// Children one below the other. A child with a fixed (or estimated)
// height keeps it; the rest share what is left equally. Widths are the
// inner width unless fixed.
class DUI_API CVerticalLayoutUI : public CContainerUI {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};

// Children side by side, the horizontal twin of CVerticalLayoutUI.
class DUI_API CHorizontalLayoutUI : public CContainerUI {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};

// Children in rows of `columns` cells (or as many cells of the item size
// as fit when the item size is set).
class DUI_API CTileLayoutUI : public CContainerUI {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  int GetColumns() const { return columns_; }
  void SetColumns(int columns);
  SIZE GetItemSize() const { return itemSize_; }
  void SetItemSize(SIZE size);

 private:
  int columns_ = 1;
  SIZE itemSize_{};
};

// One child visible at a time, in the whole inner rectangle.
class DUI_API CTabLayoutUI : public CContainerUI {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  void RemoveAll() override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  int GetCurSel() const { return curSel_; }
  // Shows child `index` (false when out of range); sends "tabselect".
  bool SelectItem(int index);
  bool SelectItem(CControlUI* control);

 private:
  int curSel_ = -1;
};

}  // namespace DirectUICore
