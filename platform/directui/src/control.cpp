/*
 * Holds the base behaviour of a control: stored properties, layout requests, event routing and
 * painting. Setters that change looks go through Invalidate, while setters that change size or
 * place go through NeedParentUpdate, which marks the parent for a new layout; SetPos clears that
 * mark on the control it places. Layout text reaches the same setters through ApplyAttributeList
 * and SetAttribute. Without a manager a control still keeps its values, but repaints,
 * notifications and focus requests do nothing. Events that DoEvent does not use climb the parent
 * chain.
 */
#include "vexor/directui/control.h"

#include <cwchar>

#include "attributes.h"
#include "vexor/directui/dpi_manager.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/gfx/image_draw.h"

namespace DirectUICore {

using namespace detail;

CControlUI::CControlUI() = default;

// The derived parts are already gone here, so a virtual call made on this control from ReapObjects
// reaches the base versions.
CControlUI::~CControlUI() {
  if (manager_) manager_->ReapObjects(this);
}

void CControlUI::SetName(const UIString& name) {
  if (name == name_) return;
  // The old name is copied first because the manager is told after name_ has changed and needs
  // both names.
  const UIString old = name_;
  name_ = name;
  if (manager_) manager_->RenameControl(this, old);
}

LPCWSTR CControlUI::GetClass() const { return L"ControlUI"; }

void* CControlUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"Control") ? this : nullptr;
}

// Both pointers are stored before InitControl and DoInit run, so those can already use them. With
// init false, or with a null manager, the call just swaps the pointers.
void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  manager_ = manager;
  parent_ = parent;
  if (init && manager_) {
    manager_->InitControl(this);
    DoInit();
  }
}

// Returns the text to show and records in keySlot whether it came from a language key. Plain text
// empties the slot, so a later ApplyLanguage leaves that text alone. The slot is written before
// value is returned, so value must not refer to the slot itself.
UIString CControlUI::TranslateKey(const UIString& value, UIString& keySlot) {
  if (IsLanguageKey(value)) {
    keySlot = value;
    return LanguageText(value);
  }
  keySlot.clear();
  return value;
}

void CControlUI::SetText(const UIString& text) {
  const UIString shown = TranslateKey(text, textKey_);
  // The translated text is compared, not the key: the same key under a new language still updates
  // and repaints, while two keys with equal text do not. The key slot has been updated by then in
  // either case.
  if (shown == text_) return;
  text_ = shown;
  Invalidate();
}

void CControlUI::SetToolTip(const UIString& text) { tooltip_ = TranslateKey(text, tooltipKey_); }

void CControlUI::ApplyLanguage() {
  if (!textKey_.empty()) {
    // SetText takes a reference and TranslateKey writes textKey_, so a copy is passed. Without it,
    // a key no longer recognised would be cleared while it is still being read as the text.
    const UIString key = textKey_;
    SetText(key);
  }
  if (!tooltipKey_.empty()) tooltip_ = LanguageText(tooltipKey_);
}

uint64_t CControlUI::GetTagAt(int index) const {
  // An index out of range reads as 0, which a caller cannot tell from a stored 0.
  return index >= 0 && index < static_cast<int>(tags_.size()) ? tags_[index] : 0;
}

void CControlUI::SetTagAt(int index, uint64_t tag) {
  if (index >= 0 && index < static_cast<int>(tags_.size())) tags_[index] = tag;
}

void CControlUI::SetBkColor(DWORD color) {
  bkColor_ = color;
  Invalidate();
}

void CControlUI::SetBorderColor(DWORD color) {
  borderColor_ = color;
  Invalidate();
}

void CControlUI::SetFocusBorderColor(DWORD color) {
  focusBorderColor_ = color;
  Invalidate();
}

void CControlUI::SetBorderSize(int size) {
  borderSize_ = size;
  Invalidate();
}

void CControlUI::SetBorderRound(SIZE round) {
  borderRound_ = round;
  Invalidate();
}

void CControlUI::SetBkImage(const UIString& descriptor) {
  if (descriptor == bkImage_) return;
  bkImage_ = descriptor;
  Invalidate();
}

void CControlUI::SetFont(int index) {
  font_ = index;
  Invalidate();
}

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  // An inverted rectangle collapses to zero size at its left or top edge: left 50 with right 20
  // becomes right 50.
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  // Invalidate works on rcItem_, so this call covers the old place and the one after the
  // assignment covers the new place. Dropping either would leave stale pixels after a move.
  if (needInvalidate) Invalidate();
  // Worked out before rcItem_ is overwritten. A move that keeps width and height runs no size
  // handlers.
  const bool resized = rc.right - rc.left != GetWidth() || rc.bottom - rc.top != GetHeight();
  rcItem_ = rc;
  updateNeeded_ = false;
  if (needInvalidate) Invalidate();
  if (resized && !sizeHandlers_.empty()) {
    // A handler may add or remove handlers: run a copy.
    const auto handlers = sizeHandlers_;
    for (const auto& entry : handlers) entry.second(*this);
  }
}

int CControlUI::AddSizeHandler(SizeHandler handler) {
  // An empty handler is refused with key 0; calling it later from SetPos would throw.
  if (!handler) return 0;
  const int key = nextSizeHandler_++;
  sizeHandlers_.emplace_back(key, std::move(handler));
  return key;
}

void CControlUI::RemoveSizeHandler(int key) {
  std::erase_if(sizeHandlers_, [key](const auto& entry) { return entry.first == key; });
}

void CControlUI::SetPadding(RECT padding) {
  padding_ = padding;
  NeedParentUpdate();
}

void CControlUI::SetFixedWidth(int width) {
  // A negative fixed size leaves the old one in place, unlike the minimum and maximum setters,
  // which turn a negative value into 0.
  if (width < 0) return;
  fixed_.cx = width;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(int height) {
  if (height < 0) return;
  fixed_.cy = height;
  NeedParentUpdate();
}

void CControlUI::SetMinWidth(int width) {
  minSize_.cx = width < 0 ? 0 : width;
  NeedParentUpdate();
}

void CControlUI::SetMaxWidth(int width) {
  maxSize_.cx = width < 0 ? 0 : width;
  NeedParentUpdate();
}

void CControlUI::SetMinHeight(int height) {
  minSize_.cy = height < 0 ? 0 : height;
  NeedParentUpdate();
}

void CControlUI::SetMaxHeight(int height) {
  maxSize_.cy = height < 0 ? 0 : height;
  NeedParentUpdate();
}

void CControlUI::SetFloat(bool on) {
  float_ = on;
  NeedParentUpdate();
}

// Giving a position also makes the control float. A side replaces the fixed size if it is
// positive: 10,10,110,10 sets the width to 100 and leaves the height as it was.
void CControlUI::SetFloatPos(RECT pos) {
  floatPos_ = pos;
  float_ = true;
  if (pos.right > pos.left) fixed_.cx = pos.right - pos.left;
  if (pos.bottom > pos.top) fixed_.cy = pos.bottom - pos.top;
  NeedParentUpdate();
}

// The space on offer is ignored; the base control asks for its fixed size.
SIZE CControlUI::EstimateSize(SIZE) { return fixed_; }

void CControlUI::SetVisible(bool visible) {
  if (visible_ == visible) return;
  // Read before the flag changes, so focus is dropped on a real step from shown to hidden and not
  // when the control was hidden already.
  const bool wasVisible = IsVisible();
  visible_ = visible;
  if (!IsVisible() && manager_ && wasVisible) {
    if (manager_->GetFocus() == this) manager_->SetFocus(nullptr);
  }
  // The parent is asked because a hidden control's own Invalidate does nothing; the parent's
  // repaint covers the area it leaves.
  NeedParentUpdate();
}

// Unlike SetVisible, this asks for no layout or repaint, so the caller has to see to that. Focus
// is still given up on hiding.
void CControlUI::SetInternVisible(bool visible) {
  internVisible_ = visible;
  if (!visible && manager_ && manager_->GetFocus() == this) manager_->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Invalidate();
}

bool CControlUI::IsFocused() const { return manager_ && manager_->GetFocus() == this; }

void CControlUI::SetFocus() {
  if (manager_) manager_->SetFocus(this);
}

bool CControlUI::Activate() { return IsVisible() && IsEnabled(); }

void CControlUI::Invalidate() {
  if (manager_ && IsVisible()) manager_->Invalidate(rcItem_);
}

// Marks this control, then tells the manager. The mark stays until SetPos places the control
// again.
void CControlUI::NeedUpdate() {
  updateNeeded_ = true;
  Invalidate();
  if (manager_) manager_->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  if (parent_) {
    parent_->NeedUpdate();
  } else {
    // A control without a parent, such as the root, has to take the request itself.
    NeedUpdate();
  }
}

CControlUI* CControlUI::FindControl(FindControlProc proc, void* data, UINT flags) {
  if ((flags & UIFIND_VISIBLE) && !IsVisible()) return nullptr;
  if ((flags & UIFIND_ENABLED) && !IsEnabled()) return nullptr;
  // With UIFIND_HITTEST, data must point to a POINT, as it is cast without a check. Without that
  // flag its meaning is left to proc.
  if ((flags & UIFIND_HITTEST) && (!mouseEnabled_ || !Contains(rcItem_, *static_cast<POINT*>(data)))) {
    return nullptr;
  }
  return proc(this, data);
}

// Focus, timer and enter or leave events end here and do not reach the parent. A context menu
// event ends here if menuEnabled_ is set; otherwise it climbs, so an ancestor with the menu
// enabled can answer for its parts.
void CControlUI::DoEvent(TEventUI& event) {
  switch (event.type) {
    case UIEVENT_SETFOCUS:
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      Invalidate();
      return;
    case UIEVENT_TIMER:
      SendNotify(L"timer", event.wParam, event.lParam);
      return;
    case UIEVENT_MOUSEENTER:
      SendNotify(L"mouseenter");
      return;
    case UIEVENT_MOUSELEAVE:
      SendNotify(L"mouseleave");
      return;
    case UIEVENT_CONTEXTMENU:
      if (menuEnabled_) {
        SendNotify(L"menu", event.mouse.x, event.mouse.y);
        return;
      }
      break;
    default:
      break;
  }
  // Input the control does not use goes to its parent, so rows and
  // composite controls see what happens on their parts.
  if (parent_) parent_->DoEvent(event);
}

void CControlUI::SendNotify(LPCWSTR type, WPARAM wParam, LPARAM lParam, bool async) {
  if (manager_) manager_->SendNotify(this, type, wParam, lParam, async);
}

int CControlUI::Scale(int value) const { return DpiManager::GetInstance()->ScaleInt(value); }

// The layers go from back to front, with the border last so that images and text do not cover it.
// The clip set here keeps them inside the control, and Save and Restore must stay paired or the
// clip would carry over to whatever is drawn next.
void CControlUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  if (!Intersects(paint, rcItem_)) return;
  dc.Save();
  dc.IntersectClip(ToGfx(rcItem_));
  if (borderRound_.cx > 0 || borderRound_.cy > 0) {
    dc.IntersectRoundClip(ToGfx(rcItem_), borderRound_.cx, borderRound_.cy);
  }
  PaintBkColor(dc);
  PaintBkImage(dc);
  PaintStatusImage(dc);
  PaintText(dc);
  PaintBorder(dc);
  dc.Restore();
}

void CControlUI::PaintBkColor(vexgfx::DrawContext& dc) {
  // Colour 0 means no background, so what lies beneath shows through.
  if (bkColor_ != 0) dc.FillRect(ToGfx(rcItem_), bkColor_);
}

void CControlUI::PaintBkImage(vexgfx::DrawContext& dc) {
  if (!bkImage_.empty()) DrawImage(dc, bkImage_);
}

// The base control draws neither state images nor text, although SetText stores one; DoPaint still
// calls both steps at their place in the order.
void CControlUI::PaintStatusImage(vexgfx::DrawContext&) {}
void CControlUI::PaintText(vexgfx::DrawContext&) {}

void CControlUI::PaintBorder(vexgfx::DrawContext& dc) {
  // The focus colour is used if one is set; with 0 a focused control keeps its normal border
  // colour.
  const DWORD color = (IsFocused() && focusBorderColor_ != 0) ? focusBorderColor_ : borderColor_;
  if (borderSize_ <= 0 || color == 0) return;
  dc.SetPen(vexgfx::Pen::Solid(color, borderSize_));
  dc.SetBrush(vexgfx::Brush::Hollow());
  if (borderRound_.cx > 0 || borderRound_.cy > 0) {
    dc.RoundRect(ToGfx(rcItem_), borderRound_.cx, borderRound_.cy);
  } else {
    dc.Rectangle(ToGfx(rcItem_));
  }
}

bool CControlUI::DrawImage(vexgfx::DrawContext& dc, const UIString& descriptor) {
  if (descriptor.empty()) return false;
  return vexgfx::DrawImage(dc, CPaintManagerUI::Images(), ToGfx(rcItem_), ToUtf8(descriptor));
}

// Reads pairs such as width="40" text='a "b"' and passes each to SetAttribute in order. Either
// quote may be used, and the value runs to the next quote of the same kind, with no escapes.
// Parsing stops at the first malformed pair, while the pairs before it stay applied.
void CControlUI::ApplyAttributeList(LPCWSTR list) {
  if (!list) return;
  const wchar_t* p = list;
  while (*p) {
    while (*p == L' ' || *p == L'\t' || *p == L'\r' || *p == L'\n') ++p;
    if (!*p) break;
    std::wstring name;
    while (*p && *p != L'=' && *p != L' ') name += *p++;
    while (*p == L' ') ++p;
    if (*p != L'=') break;
    ++p;
    while (*p == L' ') ++p;
    const wchar_t quote = *p;
    if (quote != L'"' && quote != L'\'') break;
    ++p;
    std::wstring value;
    while (*p && *p != quote) value += *p++;
    // The list ended before the closing quote, so the partial value is dropped.
    if (*p != quote) break;
    ++p;
    SetAttribute(name.c_str(), value.c_str());
  }
}

// Names are matched without case, and unknown ones are ignored. Attributes take effect in the
// order they come, so a width after pos replaces the width that pos gave.
void CControlUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"name") {
    SetName(value);
  } else if (n == L"text") {
    SetText(value);
  } else if (n == L"tooltip") {
    SetToolTip(value);
  } else if (n == L"tooltipwidth" || n == L"maxtipwidth") {
    SetToolTipWidth(ParseInt(value));
  } else if (n == L"userdata") {
    SetUserData(value);
  } else if (n == L"tag") {
    // Text that does not start with a decimal number gives tag 0.
    SetTag(std::wcstoull(value, nullptr, 10));
  } else if (n == L"bkcolor") {
    SetBkColor(ParseColor(value));
  } else if (n == L"bordercolor") {
    SetBorderColor(ParseColor(value));
  } else if (n == L"focusbordercolor") {
    SetFocusBorderColor(ParseColor(value));
  } else if (n == L"bordersize") {
    // Layouts give lengths in unscaled units and the setters take scaled ones, so scaling happens
    // here: at a scale of 150 percent, 2 becomes 3. Code that calls the setters directly must
    // scale first.
    SetBorderSize(Scale(ParseInt(value)));
  } else if (n == L"borderround") {
    const SIZE s = ParseSize(value);
    SetBorderRound(SIZE{Scale(s.cx), Scale(s.cy)});
  } else if (n == L"bkimage") {
    SetBkImage(value);
  } else if (n == L"font") {
    SetFont(ParseInt(value));
  } else if (n == L"width") {
    SetFixedWidth(Scale(ParseInt(value)));
  } else if (n == L"height") {
    SetFixedHeight(Scale(ParseInt(value)));
  } else if (n == L"minwidth") {
    SetMinWidth(Scale(ParseInt(value)));
  } else if (n == L"maxwidth") {
    SetMaxWidth(Scale(ParseInt(value)));
  } else if (n == L"minheight") {
    SetMinHeight(Scale(ParseInt(value)));
  } else if (n == L"maxheight") {
    SetMaxHeight(Scale(ParseInt(value)));
  } else if (n == L"padding") {
    SetPadding(DpiManager::GetInstance()->ScaleRect(ParseRect(value)));
  } else if (n == L"pos") {
    SetFloatPos(DpiManager::GetInstance()->ScaleRect(ParseRect(value)));
  } else if (n == L"float") {
    SetFloat(ParseBool(value));
  } else if (n == L"visible") {
    SetVisible(ParseBool(value));
  } else if (n == L"enabled") {
    SetEnabled(ParseBool(value));
  } else if (n == L"mouse") {
    SetMouseEnabled(ParseBool(value));
  } else if (n == L"keyboard") {
    SetKeyboardEnabled(ParseBool(value));
  } else if (n == L"menu") {
    menuEnabled_ = ParseBool(value);
  } else if (n == L"cursor") {
    const std::wstring c = ToLower(value);
    // An unknown cursor name falls back to the arrow.
    cursor_ = c == L"hand" ? UICursor::Hand : c == L"ibeam" ? UICursor::IBeam : UICursor::Arrow;
  }
}

}  // namespace DirectUICore
