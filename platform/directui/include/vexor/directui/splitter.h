#pragma once
// A splitter between two children of a horizontal (or vertical) layout:
// dragging it changes the fixed width (height) of the control before it,
// within that control's minimum and maximum.
#include "vexor/directui/control.h"

namespace DirectUICore {

class DUI_API CSplitterUI : public CControlUI {
 public:
  CSplitterUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;
  UINT GetControlFlags() const override { return UIFLAG_SETCURSOR; }

  bool IsVertical() const { return vertical_; }
  void SetVertical(bool on);

  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;

 private:
  CControlUI* Previous() const;

  bool vertical_ = false;  // true: between stacked controls (drags up and down)
  bool dragging_ = false;
  POINT start_{};
  int startSize_ = 0;
};

}  // namespace DirectUICore
