#pragma once
// The live page's bottom bar ("LiveBar"): a horizontal row that, when its
// split chooser is open and the row is too narrow to hold it beside the
// other controls, lays the chooser on a line of its own above them and
// grows by that line's height; the other controls keep their places in one
// line, so none is pushed past the window's edge. Closed, or with room
// enough, it is the plain row.
#include <vexor/directui/container.h>

class CLiveBarUI : public DirectUICore::CHorizontalLayoutUI {
 public:
  void SetPos(RECT rc, bool needInvalidate = true) override;

 private:
  // The width its visible children ask for in one line (the chooser
  // counted in its place), insets and paddings included.
  int OneLineWidth() const;
  DirectUICore::CControlUI* Chooser() const;
  void PlaceChooserInline(DirectUICore::CControlUI* chooser);
  void PlaceChooserAbove(DirectUICore::CControlUI* chooser);

  int rowHeight_ = 0;  // the bar's own height, read from its layout
};
