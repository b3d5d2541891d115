/*
 * Draws text in a padded box, plain or as HTML, and adds a variant with clickable links. Setters
 * store a value and ask for a repaint, or for a new layout of the parent where the size depends on
 * it. EstimateSize measures the text for that layout, and PaintText picks the colour and leaves
 * the drawing to DrawLabelText. Drawing also records where the links lie, and later pointer events
 * are tested against those rectangles, so a link answers only once it has been painted.
 */
#include "vexor/directui/label.h"

#include <algorithm>

#include "attributes.h"
#include "vexor/directui/dpi_manager.h"
#include "vexor/directui/paint_manager.h"
#include "vexor/gfx/html_text.h"
#include "vexor/gfx/text_format.h"

namespace DirectUICore {

using namespace detail;

namespace {
// The height a measured text may take: far more than any box shows.
constexpr int kMeasureUnbounded = 1 << 20;
}  // namespace

LPCWSTR CLabelUI::GetClass() const { return L"LabelUI"; }

void* CLabelUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"Label") ? this : CControlUI::GetInterface(name);
}

void CLabelUI::SetTextStyle(UINT style) {
  textStyle_ = style;
  Invalidate();
}

void CLabelUI::SetTextColor(DWORD color) {
  textColor_ = color;
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD color) {
  disabledTextColor_ = color;
  Invalidate();
}

void CLabelUI::SetTextPadding(RECT padding) {
  textPadding_ = padding;
  Invalidate();
}

void CLabelUI::SetShowHtml(bool on) {
  showHtml_ = on;
  Invalidate();
}

void CLabelUI::SetAutoCalcWidth(bool on) {
  autoCalcWidth_ = on;
  NeedParentUpdate();
}

void CLabelUI::SetAutoCalcHeight(bool on) {
  autoCalcHeight_ = on;
  NeedParentUpdate();
}

void CLabelUI::SetText(const UIString& text) {
  // Compares the stored text before and after, not the argument, so setting the same text again
  // causes no layout.
  const UIString before = text_;
  CControlUI::SetText(text);
  if (autoCalcHeight_ && text_ != before) NeedParentUpdate();
}

void CLabelUI::DoEvent(TEventUI& event) {
  // Once the captioned control has taken the event, the label does nothing more with it, not even
  // its own double-click notice.
  if (PassToCaptioned(event)) return;
  if (event.type == UIEVENT_DBLCLICK && IsEnabled()) SendNotify(L"dbclick");
  CControlUI::DoEvent(event);
}

// Lets a caption act for the control named in for_. Only pointer events are passed on; keys, focus
// and the rest stay with the label. Returns false when there is nobody to pass to, and the label
// then handles the event itself.
bool CLabelUI::PassToCaptioned(const TEventUI& event) {
  if (for_.empty() || !manager_) return false;
  switch (event.type) {
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_BUTTONUP:
    case UIEVENT_DBLCLICK:
      break;
    default:
      return false;
  }
  CControlUI* captioned = manager_->FindControl(for_);
  // A label that names itself would otherwise call its own DoEvent without end.
  if (!captioned || captioned == this) return false;
  // Works on a copy, so the caller's event keeps its sender and position.
  TEventUI passed = event;
  passed.sender = captioned;
  // Over the caption is over the control; a pointer dragged off both
  // keeps its own place, so a press taken away is no click.
  if (Contains(rcItem_, event.mouse)) {
    const RECT& at = captioned->GetPos();
    // The centre is a point surely inside the control: one spanning 100 to 200 across and 20 to 40
    // down gets (150, 30).
    passed.mouse = POINT{(at.left + at.right) / 2, (at.top + at.bottom) / 2};
  }
  captioned->DoEvent(passed);
  return true;
}

RECT CLabelUI::TextRect() const {
  return RECT{rcItem_.left + textPadding_.left, rcItem_.top + textPadding_.top, rcItem_.right - textPadding_.right,
              rcItem_.bottom - textPadding_.bottom};
}

SIZE CLabelUI::EstimateSize(SIZE available) {
  SIZE sz = fixed_;
  if (autoCalcWidth_ && manager_) {
    const vexgfx::Rect measured = vexgfx::MeasureTextLine(ToUtf8(text_), manager_->GetFont(font_));
    // Adds back the padding that TextRect takes off, so the text just fits. A measured width
    // replaces a fixed one.
    sz.cx = measured.Width() + textPadding_.left + textPadding_.right;
  }
  // Comes after the width, because the height of wrapped text depends on it. Without a width of
  // its own the label measures against the available one.
  if (autoCalcHeight_ && manager_) sz.cy = TextHeightIn(sz.cx > 0 ? sz.cx : available.cx);
  return sz;
}

// An empty text still takes a line, so the label never falls back to
// sharing the free height of its parent.
int CLabelUI::TextHeightIn(int width) const {
  // Keeps at least one pixel: a width of 6 with 4 of padding on both sides would give -2.
  const int textWidth = std::max(1, width - textPadding_.left - textPadding_.right);
  // Takes over only the style flags that decide how the text breaks into lines; alignment and
  // ellipsis play no part in measuring.
  const UINT flags = (textStyle_ & (vexgfx::DT_WORDBREAK | vexgfx::DT_SINGLELINE | vexgfx::DT_EXPANDTABS)) |
                     vexgfx::DT_NOPREFIX;
  const vexgfx::Rect measured = vexgfx::MeasureText(text_.empty() ? std::string(" ") : ToUtf8(text_),
                                                    vexgfx::Rect{0, 0, textWidth, kMeasureUnbounded}, flags,
                                                    manager_->GetFont(font_));
  return measured.Height() + textPadding_.top + textPadding_.bottom;
}

void CLabelUI::DrawLabelText(vexgfx::DrawContext& dc, const UIString& text, DWORD color,
                             std::vector<std::pair<UIString, std::vector<RECT>>>* links, int hoverLink) {
  if (text.empty() || !manager_) return;
  vexgfx::Rect rc = ToGfx(TextRect());
  const vexgfx::Font font = manager_->GetFont(font_);
  if (!showHtml_) {
    // DT_NOPREFIX draws an ampersand as it is instead of underlining the next character.
    dc.DrawText(ToUtf8(text), rc, textStyle_ | vexgfx::DT_NOPREFIX, font, color);
    return;
  }
  vexgfx::HtmlTextStyle style;
  style.font = font;
  // A local copy lets the lambda capture the manager and not the label.
  CPaintManagerUI* manager = manager_;
  style.fontAt = [manager](int id) { return manager->GetFont(id); };
  style.textColor = color;
  style.hoverLink = hoverLink;
  style.images = &CPaintManagerUI::Images();
  std::vector<vexgfx::HtmlLink> drawn;
  vexgfx::DrawHtmlText(dc, ToUtf8(text), rc, textStyle_, style, links ? &drawn : nullptr);
  if (!links) return;
  // Rebuilt from this draw, so a link's index matches what is on the screen.
  links->clear();
  for (const auto& link : drawn) {
    std::vector<RECT> rects;
    for (const auto& r : link.rects) rects.push_back(RECT{r.left, r.top, r.right, r.bottom});
    links->emplace_back(FromUtf8(link.target), std::move(rects));
  }
}

void CLabelUI::PaintText(vexgfx::DrawContext& dc) {
  if (!manager_) return;
  // A colour of 0 counts as not set and gives way to the manager's default.
  DWORD color = textColor_ ? textColor_ : manager_->GetDefaultTextColor();
  // While disabled, a text colour set on the label is not used.
  if (!IsEnabled()) color = disabledTextColor_ ? disabledTextColor_ : manager_->GetDefaultDisabledColor();
  DrawLabelText(dc, text_, color);
}

void CLabelUI::SetAttribute(LPCWSTR name, LPCWSTR value) {
  const std::wstring n = ToLower(name);
  const std::wstring v = value ? ToLower(value) : std::wstring();
  if (n == L"align") {
    // Both bits go first, so an earlier alignment cannot linger; a value other than center or
    // right leaves the text at the left.
    textStyle_ &= ~(vexgfx::DT_CENTER | vexgfx::DT_RIGHT);
    if (v == L"center") textStyle_ |= vexgfx::DT_CENTER;
    if (v == L"right") textStyle_ |= vexgfx::DT_RIGHT;
  } else if (n == L"valign") {
    // Works the same way, with the top as what remains.
    textStyle_ &= ~(vexgfx::DT_VCENTER | vexgfx::DT_BOTTOM);
    if (v == L"center" || v == L"vcenter") textStyle_ |= vexgfx::DT_VCENTER;
    if (v == L"bottom") textStyle_ |= vexgfx::DT_BOTTOM;
  } else if (n == L"endellipsis") {
    if (ParseBool(value)) {
      textStyle_ |= vexgfx::DT_END_ELLIPSIS;
    } else {
      textStyle_ &= ~vexgfx::DT_END_ELLIPSIS;
    }
  } else if (n == L"multiline" || n == L"wordbreak") {
    if (ParseBool(value)) {
      // Word break and single line exclude each other, so setting one clears the other.
      textStyle_ = (textStyle_ & ~vexgfx::DT_SINGLELINE) | vexgfx::DT_WORDBREAK;
    } else {
      textStyle_ = (textStyle_ & ~vexgfx::DT_WORDBREAK) | vexgfx::DT_SINGLELINE;
    }
  } else if (n == L"textcolor") {
    SetTextColor(ParseColor(value));
  } else if (n == L"disabledtextcolor") {
    SetDisabledTextColor(ParseColor(value));
  } else if (n == L"textpadding" || n == L"inset") {
    // A label has no children: its inset keeps its text off its edges.
    SetTextPadding(DpiManager::GetInstance()->ScaleRect(ParseRect(value)));
  } else if (n == L"showhtml") {
    SetShowHtml(ParseBool(value));
  } else if (n == L"autocalcwidth") {
    SetAutoCalcWidth(ParseBool(value));
  } else if (n == L"autocalcheight") {
    SetAutoCalcHeight(ParseBool(value));
  } else if (n == L"for") {
    SetFor(value ? value : L"");
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

CTextUI::CTextUI() { textStyle_ = vexgfx::DT_WORDBREAK; }

LPCWSTR CTextUI::GetClass() const { return L"TextUI"; }

void* CTextUI::GetInterface(LPCWSTR name) {
  return EqualsNoCase(name, L"Text") ? this : CLabelUI::GetInterface(name);
}

// Asks for cursor handling only while links are known, which takes a first paint.
UINT CTextUI::GetControlFlags() const { return links_.empty() ? 0 : UIFLAG_SETCURSOR; }

UIString CTextUI::GetLinkContent(int index) const {
  // An index out of range gives an empty string.
  return index >= 0 && index < GetLinkCount() ? links_[index].first : UIString();
}

int CTextUI::LinkAt(POINT pt) const {
  for (int i = 0; i < GetLinkCount(); ++i) {
    // A link can have several rectangles, for instance when it wraps onto a second line; a hit in
    // one of them counts.
    for (const RECT& r : links_[i].second) {
      if (Contains(r, pt)) return i;
    }
  }
  return -1;
}

void CTextUI::DoEvent(TEventUI& event) {
  if (event.type == UIEVENT_MOUSEMOVE || event.type == UIEVENT_MOUSELEAVE) {
    const int link = event.type == UIEVENT_MOUSELEAVE ? -1 : LinkAt(event.mouse);
    // Repaints only when the link under the pointer changes, not on each move.
    if (link != hoverLink_) {
      hoverLink_ = link;
      Invalidate();
    }
    // Plain moves end here, while a leave goes on to the label after the highlight is gone.
    if (event.type == UIEVENT_MOUSELEAVE) CLabelUI::DoEvent(event);
    return;
  }
  if (event.type == UIEVENT_BUTTONUP && IsEnabled()) {
    const int link = LinkAt(event.mouse);
    if (link >= 0) {
      // The index sent is the one GetLinkContent takes.
      SendNotify(L"link", static_cast<WPARAM>(link));
      return;
    }
  }
  // A press on a link is kept from the label, as the release is what reports it.
  if (event.type == UIEVENT_BUTTONDOWN && LinkAt(event.mouse) >= 0) return;
  CLabelUI::DoEvent(event);
}

void CTextUI::PaintText(vexgfx::DrawContext& dc) {
  if (!manager_) return;
  DWORD color = textColor_ ? textColor_ : manager_->GetDefaultTextColor();
  if (!IsEnabled()) color = disabledTextColor_ ? disabledTextColor_ : manager_->GetDefaultDisabledColor();
  // Hands over links_ to be refilled by this paint, and the hovered index so that link can be
  // drawn differently.
  DrawLabelText(dc, text_, color, &links_, hoverLink_);
}

}  // namespace DirectUICore
