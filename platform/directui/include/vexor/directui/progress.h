#pragma once
// A progress bar (a range, a value and a fore part drawn in proportion) and
// the slider built on it: pressing and dragging the thumb or the track
// moves the value; "valuechanged" is sent when the user lets go (and for
// each wheel step). Values set by code send nothing.
#include "vexor/directui/label.h"

namespace DirectUICore {

class DUI_API CProgressUI : public CLabelUI {
 public:
  CProgressUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool on) { horizontal_ = on; Invalidate(); }
  int GetMinValue() const { return min_; }
  void SetMinValue(int value);
  int GetMaxValue() const { return max_; }
  void SetMaxValue(int value);
  int GetValue() const { return value_; }
  void SetValue(int value);
  void SetForeImage(const UIString& image) { foreImage_ = image; Invalidate(); }
  void SetForeColor(DWORD color) { foreColor_ = color; Invalidate(); }

  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  void PaintStatusImage(vexgfx::DrawContext& dc) override;

 protected:
  // The part of the control the value covers.
  RECT ForeRect() const;

  bool horizontal_ = true;
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
  UIString foreImage_;
  DWORD foreColor_ = 0xFF3C8CE6;
};

class DUI_API CSliderUI : public CProgressUI {
 public:
  CSliderUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override;

  int GetChangeStep() const { return step_; }
  void SetChangeStep(int step) { step_ = step > 0 ? step : 1; }
  SIZE GetThumbSize() const { return thumbSize_; }
  void SetThumbSize(SIZE size) { thumbSize_ = size; }
  RECT GetThumbRect() const;

  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;
  void PaintStatusImage(vexgfx::DrawContext& dc) override;

 private:
  int ValueAt(POINT pt) const;
  int ThumbTravel() const;
  int ThumbMiddle() const;
  void PaintGroove(vexgfx::DrawContext& dc);
  void PaintThumb(vexgfx::DrawContext& dc, const RECT& thumb);

  int step_ = 1;
  SIZE thumbSize_{12, 12};
  bool dragging_ = false;
  UIString thumbImage_;
  DWORD thumbColor_ = 0;  // 0: the toolkit's round thumb
};

}  // namespace DirectUICore
