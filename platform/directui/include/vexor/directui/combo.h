#pragma once
// A combo box: a list of items (list label elements, each with its tag)
// with one selected, shown in the box. Selecting an item sends "itemselect"
// (wParam the new index, lParam the previous one), also when code selects
// it. An editable combo's text is edited at its caret as an edit's is
// (TextEditor; "textchanged" on each change by the user, "return"); a click
// there places the caret as well as opening the list. The drop-down list is opened through the drop-down handler
// (a service of the window layer above the controls); without one a click
// only sends "dropdown". Where the layout gives no picture of its own the
// box draws a drop arrow in its right text padding, an accent edge while
// the pointer is over it and a pale face while it is disabled.
#include <functional>

#include "vexor/directui/list.h"
#include "vexor/directui/text_editor.h"

namespace DirectUICore {

class CComboUI;

class DUI_API CComboUI : public CContainerUI, public IListOwnerUI {
 public:
  CComboUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override;

  // Adds an item with text and tag; returns its index.
  int AddItem(const UIString& text, uint64_t tag = 0);
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  int GetCurSel() const override { return curSel_; }
  bool SelectItem(int index, bool takeFocus = false, bool sendNotify = true) override;
  // The index of the first item with this tag, or -1.
  int FindItemByTag(uint64_t tag) const;
  TListInfoUI* GetListInfo() override { return &info_; }

  bool IsEditable() const { return editable_; }
  // Turning editing on starts from the selected item's text.
  void SetEditable(bool on);
  // The shown text: the typed text of an editable combo, else the selected item's.
  UIString GetText() const override;
  void SetText(const UIString& text) override;
  // An editable combo showing its selected item's text shows it in the new
  // language too; a text the user typed stays as typed.
  void ApplyLanguage() override;

  using DropDownHandler = std::function<void(CComboUI&)>;
  static void SetDropDownHandler(DropDownHandler handler);
  bool Activate() override;

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;
  CControlUI* FindControl(FindControlProc proc, void* data, UINT flags) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;

 private:
  void Renumber();
  void PaintStateLook(vexgfx::DrawContext& dc);
  RECT TextRect() const;
  // The editor of an editable combo, with its place as it is now.
  TextEditor& Editor();
  // An event of an editable combo's text; false for one it leaves.
  bool EditEvent(TEventUI& event);

  TListInfoUI info_;
  int curSel_ = -1;
  bool editable_ = false;
  bool hot_ = false;
  TextEditor editor_;
  DWORD textColor_ = 0;
  RECT textPadding_{4, 0, 20, 0};
};

}  // namespace DirectUICore
