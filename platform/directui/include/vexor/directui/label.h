#pragma once
// Labels and texts. A label draws its text with alignment, end ellipsis and
// optional line breaking, in a font of the window's font table; with
// "showhtml" the text is HTML-lite (<c #rrggbb>, <a x>, <u>, <f n>, <n>,
// <x n>, <i img n i> ...). A text control is a multi-line label whose links
// are live: a click on a link sends "link" with the link's index in wParam.
// A label "for" a control (the attribute names it) is that control's
// caption: the pointer hovers, presses and clicks the control over it too.
#include <vector>

#include "vexor/directui/control.h"

namespace DirectUICore {

class DUI_API CLabelUI : public CControlUI {
 public:
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  // DT_ flags of the text (alignment, line breaking, ellipsis).
  UINT GetTextStyle() const { return textStyle_; }
  void SetTextStyle(UINT style);
  DWORD GetTextColor() const { return textColor_; }
  void SetTextColor(DWORD color);
  DWORD GetDisabledTextColor() const { return disabledTextColor_; }
  void SetDisabledTextColor(DWORD color);
  RECT GetTextPadding() const { return textPadding_; }
  void SetTextPadding(RECT padding);
  bool IsShowHtml() const { return showHtml_; }
  void SetShowHtml(bool on = true);
  bool IsAutoCalcWidth() const { return autoCalcWidth_; }
  void SetAutoCalcWidth(bool on);
  // The label is as high as its text laid out in its width (lines broken
  // as its style asks), so a scrolling box around it scrolls exactly as
  // far as the text goes; a new text lays its parent out again.
  bool IsAutoCalcHeight() const { return autoCalcHeight_; }
  void SetAutoCalcHeight(bool on);
  const UIString& GetFor() const { return for_; }
  void SetFor(const UIString& name) { for_ = name; }

  void SetText(const UIString& text) override;
  SIZE EstimateSize(SIZE available) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  void PaintText(vexgfx::DrawContext& dc) override;
  // A double click on an enabled label sends "dbclick" (pages copy a
  // label's text on it); the event then goes on to the parent, so a row
  // that holds the label still sees its double click.
  void DoEvent(TEventUI& event) override;

 protected:
  // The text rectangle (item less text padding).
  RECT TextRect() const;
  // The height of the text laid out `width` pixels wide, padding included.
  int TextHeightIn(int width) const;
  // Hands a pointer event over the caption to the control it is for, as if
  // over that control's middle; false when it is for none.
  bool PassToCaptioned(const TEventUI& event);
  // Draws `text` in `color` into the text rectangle; fills `links` with
  // the HTML links drawn when asked.
  void DrawLabelText(vexgfx::DrawContext& dc, const UIString& text, DWORD color,
                     std::vector<std::pair<UIString, std::vector<RECT>>>* links = nullptr, int hoverLink = -1);

  UINT textStyle_ = 0x4 /*DT_VCENTER*/ | 0x20 /*DT_SINGLELINE*/;
  DWORD textColor_ = 0;
  DWORD disabledTextColor_ = 0;
  RECT textPadding_{};
  bool showHtml_ = false;
  bool autoCalcWidth_ = false;
  bool autoCalcHeight_ = false;
  UIString for_;
};

class DUI_API CTextUI : public CLabelUI {
 public:
  CTextUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override;

  int GetLinkCount() const { return static_cast<int>(links_.size()); }
  // The target of link `index` (the text after "a " in <a x>).
  UIString GetLinkContent(int index) const;

  void DoEvent(TEventUI& event) override;
  void PaintText(vexgfx::DrawContext& dc) override;

 private:
  int LinkAt(POINT pt) const;

  std::vector<std::pair<UIString, std::vector<RECT>>> links_;
  int hoverLink_ = -1;
};

}  // namespace DirectUICore
