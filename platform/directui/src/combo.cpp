/*
 * Shows one chosen item of a list or, when editable, a line of free text, and leaves opening the
 * drop-down to one handler shared by all combos. The items are children of the container but are
 * neither laid out nor hit-tested in the box. curSel_ is the chosen item's index, or -1 for none,
 * and inserting or removing items moves it along with its item. In an editable box the text editor
 * sees most events first, and those it declines go on to selection, activation and the base class.
 */
#include "vexor/directui/combo.h"

#include <algorithm>
#include <mutex>

#include "attributes.h"
#include "state_marks.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/gfx/text_format.h"

namespace DirectUICore {

using namespace detail;

namespace {

// Guards Handler(). Both are function-local statics, built on first use, so a handler can be set
// even while other static objects are still being constructed.
std::mutex& HandlerMutex() {
  static std::mutex m;
  return m;
}

CComboUI::DropDownHandler& Handler() {
  static CComboUI::DropDownHandler handler;
  return handler;
}

// Accepts the null that GetItemAt gives for index -1, so callers need not test for an empty choice
// first.
IListItemUI* AsComboItem(CControlUI* control) {
  return control ? static_cast<IListItemUI*>(control->GetInterface(L"ListItem")) : nullptr;
}

// The drop arrow: its width and colour.
constexpr int kComboArrowWidth = 8;
constexpr DWORD kComboArrow = 0xFF666666;

}  // namespace

CComboUI::CComboUI() {
  bkColor_ = 0xFFFFFFFF;
  borderColor_ = 0xFFA0A0A0;
  borderSize_ = 1;
}

LPCWSTR CComboUI::GetClass() const { return L"ComboUI"; }

void* CComboUI::GetInterface(LPCWSTR name) {
  if (EqualsNoCase(name, L"Combo")) return this;
  // The cast must come before the conversion to void*, because the IListOwnerUI part may lie at
  // another address than this.
  if (EqualsNoCase(name, L"IListOwner")) return static_cast<IListOwnerUI*>(this);
  return CContainerUI::GetInterface(name);
}

UINT CComboUI::GetControlFlags() const { return UIFLAG_TABSTOP | UIFLAG_SETCURSOR; }

void CComboUI::SetDropDownHandler(DropDownHandler handler) {
  std::lock_guard lock(HandlerMutex());
  Handler() = std::move(handler);
}

// Returns the new item's index, or -1. The item still belongs to this method when Add refuses it,
// so it is deleted here.
int CComboUI::AddItem(const UIString& text, uint64_t tag) {
  auto* item = new CListLabelElementUI;
  item->SetText(text);
  item->SetTag(tag);
  if (!Add(item)) {
    delete item;
    return -1;
  }
  return GetCount() - 1;
}

bool CComboUI::Add(CControlUI* control) { return AddAt(control, GetCount()); }

bool CComboUI::AddAt(CControlUI* control, int index) {
  if (!CContainerUI::AddAt(control, index)) return false;
  if (IListItemUI* item = AsComboItem(control)) item->SetOwner(this);
  // Keeps the choice on the same item: with item 1 chosen, an insertion at 0 makes it 2. A curSel_
  // of -1 stays put, as the base call has already refused negative indexes.
  if (curSel_ >= index) ++curSel_;
  Renumber();
  return true;
}

bool CComboUI::RemoveAt(int index) {
  if (!CContainerUI::RemoveAt(index)) return false;
  // Removing the chosen item leaves nothing chosen, without a notification. Removing an earlier
  // one shifts the index: with item 2 chosen, removing item 0 makes it 1.
  if (curSel_ == index) {
    curSel_ = -1;
  } else if (curSel_ > index) {
    --curSel_;
  }
  Renumber();
  Invalidate();
  return true;
}

void CComboUI::RemoveAll() {
  // The base method empties the list through its own RemoveAt and not the override above, so
  // curSel_ has to be reset here.
  CContainerUI::RemoveAll();
  curSel_ = -1;
  Invalidate();
}

void CComboUI::Renumber() {
  for (int i = 0; i < GetCount(); ++i) {
    if (IListItemUI* item = AsComboItem(GetItemAt(i))) item->SetIndex(i);
  }
}

// Index -1 clears the choice. Choosing the current item again succeeds without a notification, and
// the second parameter is ignored.
bool CComboUI::SelectItem(int index, bool, bool sendNotify) {
  if (index < -1 || index >= GetCount()) return false;
  if (index == curSel_) return true;
  const int old = curSel_;
  if (IListItemUI* previous = AsComboItem(GetItemAt(old))) previous->Select(false);
  curSel_ = index;
  if (IListItemUI* now = AsComboItem(GetItemAt(index))) now->Select(true);
  // Clearing the choice leaves the typed text alone; only a real item replaces it.
  if (editable_ && index >= 0) editor_.SetText(GetItemAt(index)->GetText());
  Invalidate();
  if (sendNotify) SendNotify(L"itemselect", static_cast<WPARAM>(curSel_), old);
  return true;
}

int CComboUI::FindItemByTag(uint64_t tag) const {
  for (int i = 0; i < GetCount(); ++i) {
    if (GetItemAt(i)->GetTag() == tag) return i;
  }
  return -1;
}

void CComboUI::SetEditable(bool on) {
  // The editor takes over the chosen item's text only on the change to editable, so setting the
  // flag again does not overwrite what was typed.
  if (on && !editable_) {
    CControlUI* item = GetItemAt(curSel_);
    editor_.SetText(item ? item->GetText() : UIString());
  }
  editable_ = on;
}

UIString CComboUI::GetText() const {
  if (editable_) return editor_.Model().Text();
  CControlUI* item = GetItemAt(curSel_);
  return item ? item->GetText() : UIString();
}

void CComboUI::ApplyLanguage() {
  CControlUI* item = GetItemAt(curSel_);
  // Must be worked out before the base call translates the items. Text that matched the chosen
  // item follows it into the new language, while text the user typed is kept.
  const bool showsItem = editable_ && item && editor_.Model().Text() == item->GetText();
  CContainerUI::ApplyLanguage();
  if (showsItem) {
    editor_.SetText(item->GetText());
    Invalidate();
  }
}

void CComboUI::SetText(const UIString& text) {
  if (editable_) {
    editor_.SetText(TranslateKey(text, textKey_));
    Invalidate();
    return;
  }
  CContainerUI::SetText(text);
}

bool CComboUI::Activate() {
  if (!CControlUI::Activate()) return false;
  DropDownHandler handler;
  {
    // The handler is copied under the lock and called after it is released, so it may itself call
    // SetDropDownHandler without a deadlock.
    std::lock_guard lock(HandlerMutex());
    handler = Handler();
  }
  // Sent before the handler runs, which lets a listener fill the list before it opens.
  SendNotify(L"dropdown");
  if (handler) handler(*this);
  return true;
}

// Passes over the container's layout, which would place the items on top of the box.
void CComboUI::SetPos(RECT rc, bool needInvalidate) { CControlUI::SetPos(rc, needInvalidate); }

RECT CComboUI::TextRect() const {
  return RECT{rcItem_.left + textPadding_.left, rcItem_.top + textPadding_.top, rcItem_.right - textPadding_.right,
              rcItem_.bottom - textPadding_.bottom};
}

// Refreshes the frame at each call, because the position, padding or font may have changed since
// the last one.
TextEditor& CComboUI::Editor() {
  editor_.SetFrame(TextEditFrame{TextRect(), manager_ ? manager_->GetFont(font_) : vexgfx::Font{},
                                 vexgfx::DT_VCENTER});
  return editor_;
}

// Returns true when the editor has used the event. False lets DoEvent go on with it.
bool CComboUI::EditEvent(TEventUI& event) {
  TextEditor::Effect effect = TextEditor::Effect::kNone;
  switch (event.type) {
    case UIEVENT_CHAR:
      effect = Editor().Type(event.key);
      break;
    case UIEVENT_KEYDOWN:
      // Up and Down go through the list; Backspace is its character.
      if (event.key == VK_UP || event.key == VK_DOWN || event.key == VK_BACK) return false;
      effect = Editor().Key(event.key, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
      break;
    case UIEVENT_BUTTONDOWN:
      if (Contains(TextRect(), event.mouse)) Editor().Press(event.mouse, (event.keyState & MK_SHIFT) != 0);
      effect = TextEditor::Effect::kMoved;
      break;
    case UIEVENT_MOUSEMOVE:
      if (!Editor().DragTo(event.mouse)) return false;
      effect = TextEditor::Effect::kMoved;
      break;
    case UIEVENT_DBLCLICK:
      Editor().SelectWordAt(event.mouse);
      effect = TextEditor::Effect::kMoved;
      break;
    // Ends the editor's mouse press but reports the event as unused, so that the base class still
    // sees the loss of focus.
    case UIEVENT_KILLFOCUS:
      editor_.Release();
      return false;
    default:
      return false;
  }
  if (effect == TextEditor::Effect::kNone) return false;
  Invalidate();
  // Moving the caret or the selection repaints the box but does not count as a change of text.
  if (effect == TextEditor::Effect::kChanged) SendNotify(L"textchanged");
  return true;
}

void CComboUI::DoEvent(TEventUI& event) {
  const bool mouseEvent = event.type > UIEVENT__MOUSEBEGIN && event.type < UIEVENT__MOUSEEND;
  if (mouseEvent && !IsEnabled()) return;
  if (editable_ && event.type == UIEVENT_KEYDOWN && event.key == VK_RETURN) {
    SendNotify(L"return");
    return;
  }
  if (editable_ && EditEvent(event) && event.type != UIEVENT_BUTTONDOWN) return;
  switch (event.type) {
    case UIEVENT_BUTTONDOWN:
      return;
    case UIEVENT_BUTTONUP:
      editor_.Release();
      if (Contains(rcItem_, event.mouse)) Activate();
      return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      hot_ = event.type == UIEVENT_MOUSEENTER;
      Invalidate();
      break;
    case UIEVENT_SCROLLWHEEL:
      // The wheel distance is the signed high word: positive, away from the user, goes to the
      // previous item. A step past the last item is refused by SelectItem.
      SelectItem(curSel_ + (static_cast<short>(HIWORD(event.wParam)) > 0 ? -1 : 1));
      return;
    case UIEVENT_KEYDOWN:
      if (event.key == VK_DOWN || event.key == VK_UP) {
        SelectItem(curSel_ + (event.key == VK_DOWN ? 1 : -1));
        return;
      }
      break;
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

void CComboUI::DoPaint(vexgfx::DrawContext& dc, const RECT& paint) {
  CControlUI::DoPaint(dc, paint);
  if (!manager_ || !Intersects(paint, rcItem_)) return;
  if (bkImage_.empty()) PaintStateLook(dc);
  vexgfx::Rect rc{rcItem_.left + textPadding_.left, rcItem_.top + textPadding_.top, rcItem_.right - textPadding_.right,
                  rcItem_.bottom - textPadding_.bottom};
  const DWORD color = !IsEnabled() ? manager_->GetDefaultDisabledColor()
                                   : (textColor_ ? textColor_ : manager_->GetDefaultTextColor());
  // With the focus in an editable box the editor paints text and caret itself, so the plain text
  // below must not be drawn as well.
  if (editable_ && IsFocused()) {
    TextEditor& editor = Editor();
    editor.KeepCaretInSight();
    editor.Paint(dc, color, rcItem_, true);
    return;
  }
  dc.Save();
  dc.IntersectClip(ToGfx(rcItem_));
  dc.DrawText(ToUtf8(GetText()), rc,
              vexgfx::DT_SINGLELINE | vexgfx::DT_VCENTER | vexgfx::DT_END_ELLIPSIS | vexgfx::DT_NOPREFIX,
              manager_->GetFont(font_), color);
  dc.Restore();
}

void CComboUI::PaintStateLook(vexgfx::DrawContext& dc) {
  const bool enabled = IsEnabled();
  dc.Save();
  dc.IntersectClip(ToGfx(rcItem_));
  // The disabled fill stays at least one pixel inside, so it does not cover the border.
  const int edge = std::max(1, borderSize_);
  if (!enabled) {
    dc.FillRect(ToGfx(RECT{rcItem_.left + edge, rcItem_.top + edge, rcItem_.right - edge, rcItem_.bottom - edge}),
                kMarkPale);
  } else if (hot_) {
    dc.SetPen(vexgfx::Pen::Solid(kMarkAccent, 1));
    dc.SetBrush(vexgfx::Brush::Hollow());
    dc.Rectangle(ToGfx(rcItem_));
  }
  // A chevron in the middle of the right padding.
  const int room = std::max<int>(textPadding_.right, kComboArrowWidth + 4);
  const double cx = rcItem_.right - room / 2.0, cy = (rcItem_.top + rcItem_.bottom) / 2.0;
  const double half = kComboArrowWidth / 2.0;
  dc.SetAntialias(true);
  dc.SetPen(vexgfx::Pen::Solid(!enabled ? kMarkDisabled : (hot_ ? kMarkAccent : kComboArrow), 1.5));
  dc.DrawLines({{cx - half, cy - half / 2}, {cx, cy + half / 2}, {cx + half, cy - half / 2}});
  dc.Restore();
}

CControlUI* CComboUI::FindControl(FindControlProc proc, void* data, UINT flags) {
  // The items live in the drop-down, not in the box.
  if (flags & UIFIND_HITTEST) return CControlUI::FindControl(proc, data, flags);
  return CContainerUI::FindControl(proc, data, flags);
}

void CComboUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  if (n == L"editable" || n == L"edit") {
    SetEditable(ParseBool(value));
  } else if (n == L"selectedid") {
    // An index beyond the present items is refused, so this takes effect only once the items have
    // been added.
    SelectItem(ParseInt(value), false, false);
  } else if (n == L"textcolor") {
    textColor_ = ParseColor(value);
  } else if (n == L"textpadding") {
    textPadding_ = ParseRect(value);
  } else if (n == L"itemselectedbkcolor") {
    info_.selectedBkColor = ParseColor(value);
  } else if (n == L"itemhotbkcolor") {
    info_.hotBkColor = ParseColor(value);
  } else if (n == L"itemtextcolor") {
    info_.textColor = ParseColor(value);
  } else {
    CContainerUI::SetAttribute(name, value);
  }
}

}  // namespace DirectUICore
