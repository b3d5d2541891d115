#pragma once
// The base control: a rectangle in a window's control tree with a name,
// text, colours, a background image, a border, geometry rules for the
// layouts (fixed or estimated size, padding, minimum and maximum, floating
// position), and the two overridable halves of its behaviour: DoEvent
// (input the paint manager routes to it) and DoPaint.
//
// Ownership: a container owns the controls added to it and deletes them
// when they are removed (unless auto-destroy is off) or when it goes.
// Threads: a control is used on its window's thread only.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "vexor/directui/ui_defs.h"
#include "vexor/gfx/draw_context.h"

namespace DirectUICore {

class DUI_API CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // Identity. GetClass names the class ("ControlUI", "ButtonUI" ...);
  // GetInterface answers the interface names the class implements
  // ("Control", "Button" ...) with a pointer to that interface, else null.
  virtual UIString GetName() const { return name_; }
  virtual void SetName(const UIString& name);
  virtual LPCWSTR GetClass() const;
  virtual void* GetInterface(LPCWSTR name);
  virtual UINT GetControlFlags() const { return 0; }

  // Place in the tree.
  CPaintManagerUI* GetManager() const { return manager_; }
  CControlUI* GetParent() const { return parent_; }
  // Attaches the control (and its children) to a window. `init` runs DoInit
  // and registers names the first time.
  virtual void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true);
  virtual void DoInit() {}

  // Texts. A text that is a language key (beginning "STRING_") shows the
  // current language's text and follows language changes.
  virtual UIString GetText() const { return text_; }
  virtual void SetText(const UIString& text);
  UIString GetToolTip() const { return tooltip_; }
  void SetToolTip(const UIString& text);
  int GetToolTipWidth() const { return tooltipWidth_; }
  void SetToolTipWidth(int width) { tooltipWidth_ = width; }
  UIString GetUserData() const { return userData_; }
  void SetUserData(const UIString& text) { userData_ = text; }
  // Four 64-bit values the owner keeps with the control; GetTag/SetTag is
  // the first of them.
  uint64_t GetTag() const { return tags_[0]; }
  void SetTag(uint64_t tag) { tags_[0] = tag; }
  uint64_t GetTagAt(int index) const;
  void SetTagAt(int index, uint64_t tag);
  // The language keys of the text, tooltip and empty text (empty when they
  // were set as plain texts); used to follow language changes.
  const UIString& GetTextKey() const { return textKey_; }
  // Re-reads every text that was set from a language key.
  virtual void ApplyLanguage();

  // Colours (0xAARRGGBB), background image (an image descriptor), border.
  DWORD GetBkColor() const { return bkColor_; }
  void SetBkColor(DWORD color);
  DWORD GetBorderColor() const { return borderColor_; }
  void SetBorderColor(DWORD color);
  DWORD GetFocusBorderColor() const { return focusBorderColor_; }
  void SetFocusBorderColor(DWORD color);
  int GetBorderSize() const { return borderSize_; }
  void SetBorderSize(int size);
  SIZE GetBorderRound() const { return borderRound_; }
  void SetBorderRound(SIZE round);
  UIString GetBkImage() const { return bkImage_; }
  void SetBkImage(const UIString& descriptor);
  // Font of the window's font table (-1: the window's default font).
  int GetFont() const { return font_; }
  void SetFont(int index);

  // Geometry. GetPos is the rectangle the layout gave (client coordinates).
  const RECT& GetPos() const { return rcItem_; }
  virtual void SetPos(RECT rc, bool needInvalidate = true);
  int GetWidth() const { return rcItem_.right - rcItem_.left; }
  int GetHeight() const { return rcItem_.bottom - rcItem_.top; }
  int GetX() const { return rcItem_.left; }
  int GetY() const { return rcItem_.top; }
  RECT GetPadding() const { return padding_; }
  void SetPadding(RECT padding);
  // Fixed size (0: the layout decides) and its limits.
  int GetFixedWidth() const { return fixed_.cx; }
  void SetFixedWidth(int width);
  int GetFixedHeight() const { return fixed_.cy; }
  void SetFixedHeight(int height);
  // Size changes: the handler runs whenever SetPos gives the control another
  // width or height (not on a mere move), after the new rectangle is set and
  // before a container lays out its children, so sizes it gives them take
  // effect in the same layout pass. Returns a key for RemoveSizeHandler.
  using SizeHandler = std::function<void(CControlUI& control)>;
  int AddSizeHandler(SizeHandler handler);
  void RemoveSizeHandler(int key);
  int GetMinWidth() const { return minSize_.cx; }
  void SetMinWidth(int width);
  int GetMaxWidth() const { return maxSize_.cx; }
  void SetMaxWidth(int width);
  int GetMinHeight() const { return minSize_.cy; }
  void SetMinHeight(int height);
  int GetMaxHeight() const { return maxSize_.cy; }
  void SetMaxHeight(int height);
  // A floating control is placed at its own position relative to the
  // parent's top-left corner (the "pos" attribute) instead of by the layout.
  bool IsFloat() const { return float_; }
  void SetFloat(bool on);
  RECT GetFloatPos() const { return floatPos_; }
  void SetFloatPos(RECT pos);
  // The size this control asks the layout for (0 in a direction: any).
  virtual SIZE EstimateSize(SIZE available);

  // State.
  virtual bool IsVisible() const { return visible_ && internVisible_; }
  virtual void SetVisible(bool visible = true);
  // Visibility given by a parent (a hidden container hides its children).
  virtual void SetInternVisible(bool visible = true);
  virtual bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled = true);
  bool IsMouseEnabled() const { return mouseEnabled_; }
  void SetMouseEnabled(bool enabled = true) { mouseEnabled_ = enabled; }
  bool IsKeyboardEnabled() const { return keyboardEnabled_; }
  void SetKeyboardEnabled(bool enabled = true) { keyboardEnabled_ = enabled; }
  bool IsFocused() const;
  virtual void SetFocus();
  UICursor GetCursor() const { return cursor_; }
  void SetCursor(UICursor cursor) { cursor_ = cursor; }
  // Runs the control's action as a click would; false when it cannot act.
  virtual bool Activate();

  // Attributes as layouts write them; unknown names are ignored.
  virtual void SetAttribute(LPCWSTR name, LPCWSTR value);
  // name="value" pairs separated by blanks (values quoted with " or ').
  void ApplyAttributeList(LPCWSTR list);

  // Repaint and layout requests.
  void Invalidate();
  bool IsUpdateNeeded() const { return updateNeeded_; }
  void NeedUpdate();
  void NeedParentUpdate();

  // Walks the control (and children) calling `proc` on each that matches
  // the UIFIND_ flags; the first non-null answer is returned. With
  // UIFIND_HITTEST, `data` points at a POINT.
  typedef CControlUI* (*FindControlProc)(CControlUI* control, void* data);
  virtual CControlUI* FindControl(FindControlProc proc, void* data, UINT flags);

  // Input (the paint manager calls Event, which runs DoEvent).
  void Event(TEventUI& event) { DoEvent(event); }
  virtual void DoEvent(TEventUI& event);

  // Painting into the window's pixels; `paint` is the part being redrawn.
  virtual void DoPaint(vexgfx::DrawContext& dc, const RECT& paint);
  virtual void PaintBkColor(vexgfx::DrawContext& dc);
  virtual void PaintBkImage(vexgfx::DrawContext& dc);
  virtual void PaintStatusImage(vexgfx::DrawContext& dc);
  virtual void PaintText(vexgfx::DrawContext& dc);
  virtual void PaintBorder(vexgfx::DrawContext& dc);
  // Draws an image descriptor into the control (`dest` null: the whole
  // control); false when the picture is missing.
  bool DrawImage(vexgfx::DrawContext& dc, const UIString& descriptor);

 protected:
  // Text set from a language key: remembers the key, returns the text.
  UIString TranslateKey(const UIString& value, UIString& keySlot);
  void SendNotify(LPCWSTR type, WPARAM wParam = 0, LPARAM lParam = 0, bool async = false);
  int Scale(int value) const;

  CPaintManagerUI* manager_ = nullptr;
  CControlUI* parent_ = nullptr;
  UIString name_;
  UIString text_;
  UIString textKey_;
  UIString tooltip_;
  UIString tooltipKey_;
  int tooltipWidth_ = 300;
  UIString userData_;
  std::array<uint64_t, 4> tags_{};
  DWORD bkColor_ = 0;
  DWORD borderColor_ = 0;
  DWORD focusBorderColor_ = 0;
  int borderSize_ = 0;
  SIZE borderRound_{};
  UIString bkImage_;
  int font_ = -1;
  RECT rcItem_{};
  RECT padding_{};
  SIZE fixed_{};
  SIZE minSize_{};
  SIZE maxSize_{9999, 9999};
  bool float_ = false;
  RECT floatPos_{};
  bool visible_ = true;
  bool internVisible_ = true;
  bool enabled_ = true;
  bool mouseEnabled_ = true;
  bool keyboardEnabled_ = true;
  bool updateNeeded_ = true;
  bool menuEnabled_ = false;
  UICursor cursor_ = UICursor::Arrow;

 private:
  std::vector<std::pair<int, SizeHandler>> sizeHandlers_;
  int nextSizeHandler_ = 1;
};

}  // namespace DirectUICore
