#pragma once
// A scroll bar of a container: a track with a thumb whose length shows the
// visible share of the content. Dragging the thumb or clicking the track
// moves the owner's scroll position.
#include "vexor/directui/control.h"

namespace DirectUICore {

class CContainerUI;

class DUI_API CScrollBarUI : public CControlUI {
 public:
  CScrollBarUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  CContainerUI* GetOwner() const { return owner_; }
  void SetOwner(CContainerUI* owner) { owner_ = owner; }
  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool horizontal);
  int GetScrollRange() const { return range_; }
  void SetScrollRange(int range);
  int GetScrollPos() const { return pos_; }
  void SetScrollPos(int pos);
  int GetLineSize() const { return lineSize_; }
  void SetLineSize(int size) { lineSize_ = size; }
  RECT GetThumbRect() const;

  void DoEvent(TEventUI& event) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;
  void SetAttribute(LPCWSTR name, LPCWSTR value) override;

 private:
  void MoveOwnerTo(int pos);

  CContainerUI* owner_ = nullptr;
  bool horizontal_ = false;
  int range_ = 0;
  int pos_ = 0;
  int lineSize_ = 8;
  bool dragging_ = false;
  POINT dragStart_{};
  int dragStartPos_ = 0;
  DWORD thumbColor_ = 0xFFC0C0C0;
};

}  // namespace DirectUICore
