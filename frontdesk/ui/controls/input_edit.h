#pragma once
// The in-place text box of the picture-marking dialog: a multi-line edit
// child of the dialog (class "EditWnd") that the user drags inside its
// bounds (the picture area), that grows with the text typed into it, and
// that shows its text in red. The dialog moves, shows, hides, focuses it and
// reads its lines with the edit messages; it draws the box's dashed frame
// itself (2 pixels outside the box, on the dialog, which a child window
// cannot paint).
#include <vexor/directui/multiline_edit.h>

namespace DirectUICore {
class CPaintManagerUI;
}

class CInputEdit : public DirectUICore::CMultiLineEditWnd {
 public:
  // In the dialog's client coordinates.
  void SetBounds(const RECT& bounds) { bounds_ = bounds; }
  const RECT& bounds() const { return bounds_; }
  // The manager whose default font sizes the box as the text grows.
  void SetPaintManager(DirectUICore::CPaintManagerUI* manager) { manager_ = manager; }
  // The box in its parent's client coordinates.
  RECT BoxRect() const;
  bool dragging() const { return dragging_ != 0; }

 protected:
  LPCWSTR GetWindowClassName() const override { return L"EditWnd"; }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  POINT InParent(LPARAM lParam) const;
  void StartDrag(LPARAM lParam);
  void DragTo(LPARAM lParam);
  void FitText();
  void RedrawFrame();

  RECT bounds_{};
  int32_t dragging_ = 0;
  int32_t grabLeft_ = 0;
  int32_t grabTop_ = 0;
  int32_t grabRight_ = 0;
  int32_t grabBottom_ = 0;
  DirectUICore::CPaintManagerUI* manager_ = nullptr;
};
