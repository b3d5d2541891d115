#pragma once
// Buttons, options and check boxes. A button is a label with state images
// (normal, hot, pushed, focused, disabled) that sends "click" when the
// mouse is released over it, or when the focused button gets Return or
// Space (unless "not on space" is set) or its shortcut character.
//
// An option is a button that stays selected. Options of one group select
// exclusively: selecting one deselects the others silently and only the
// newly selected one sends "selectchanged". An option outside a group
// toggles. The state changes before "click" is sent, and "selectchanged"
// is sent on a change made by code too.
#include "vexor/directui/label.h"

namespace DirectUICore {

class DUI_API CButtonUI : public CLabelUI {
 public:
  CButtonUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override;

  bool Activate() override;
  void SetEnabled(bool enabled = true) override;
  UINT GetButtonState() const { return state_; }

  UIString GetNormalImage() const { return normalImage_; }
  void SetNormalImage(const UIString& image);
  UIString GetHotImage() const { return hotImage_; }
  void SetHotImage(const UIString& image);
  UIString GetPushedImage() const { return pushedImage_; }
  void SetPushedImage(const UIString& image);
  UIString GetFocusedImage() const { return focusedImage_; }
  void SetFocusedImage(const UIString& image);
  UIString GetDisabledImage() const { return disabledImage_; }
  void SetDisabledImage(const UIString& image);
  void SetHotTextColor(DWORD color) { hotTextColor_ = color; }
  void SetPushedTextColor(DWORD color) { pushedTextColor_ = color; }
  void SetHotBkColor(DWORD color) { hotBkColor_ = color; }
  wchar_t GetShortcut() const { return shortcut_; }
  void SetShortcut(wchar_t ch) { shortcut_ = ch; }
  bool IsNotOnSpace() const { return notOnSpace_; }
  void SetNotOnSpace(bool on) { notOnSpace_ = on; }

  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  void PaintBkColor(vexgfx::DrawContext& dc) override;
  void PaintStatusImage(vexgfx::DrawContext& dc) override;
  void PaintText(vexgfx::DrawContext& dc) override;

 protected:
  // A translucent accent backdrop behind the normal picture while hot or
  // pushed, when the button has no picture for that state.
  void PaintStateBackdrop(vexgfx::DrawContext& dc);

  UINT state_ = 0;
  UIString normalImage_, hotImage_, pushedImage_, focusedImage_, disabledImage_;
  DWORD hotTextColor_ = 0, pushedTextColor_ = 0, hotBkColor_ = 0;
  wchar_t shortcut_ = 0;
  bool notOnSpace_ = false;
};

class DUI_API COptionUI : public CButtonUI {
 public:
  ~COptionUI() override;
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  bool Activate() override;

  UIString GetGroup() const { return group_; }
  void SetGroup(const UIString& group);
  bool IsSelected() const { return selected_; }
  // Changes the selection; sends "selectchanged" when it changed and
  // `sendNotify` is set.
  virtual void Selected(bool selected, bool sendNotify = true);

  void SetSelectedImage(const UIString& image) { selectedImage_ = image; Invalidate(); }
  UIString GetSelectedImage() const { return selectedImage_; }
  void SetSelectedHotImage(const UIString& image) { selectedHotImage_ = image; }
  void SetSelectedTextColor(DWORD color) { selectedTextColor_ = color; }
  void SetSelectedBkColor(DWORD color) { selectedBkColor_ = color; }

  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  void PaintBkColor(vexgfx::DrawContext& dc) override;
  void PaintStatusImage(vexgfx::DrawContext& dc) override;
  void PaintText(vexgfx::DrawContext& dc) override;

 protected:
  // What the toolkit draws to show the state of an option that names no
  // picture: a check box's box and tick (a check box, or an option that
  // keeps text padding for a mark, outside a group), a radio ring and dot
  // (the same in a group, and any grouped option without selected
  // colours), or an accent line under a selected toggle or tab (an option
  // outside a group, or one with selected colours, which it shows only
  // when it has none).
  enum class MarkKind { None, Box, Radio, Underline };
  MarkKind OwnMark() const;
  RECT OwnMarkRect() const;

  UIString group_;
  bool selected_ = false;
  UIString selectedImage_, selectedHotImage_;
  DWORD selectedTextColor_ = 0, selectedBkColor_ = 0;
};

class DUI_API CCheckBoxUI : public COptionUI {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  bool GetCheck() const { return IsSelected(); }
  void SetCheck(bool check, bool sendNotify = true) { Selected(check, sendNotify); }
};

}  // namespace DirectUICore
