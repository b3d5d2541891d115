#pragma once
// A date edit: an edit box for one day written "YYYY-MM-DD", with a
// calendar mark at its right. Typing works as in any edit; a click opens
// the month grid under it (`CCalendarDropDown`) on the day it writes (else
// today), where the user browses months and picks a day with the mouse,
// or types a date and Return; the picked day replaces the text and the
// edit sends "itemselect" (wParam the day). Escape closes the grid and
// leaves the text as it was.
#include <memory>

#include "vexor/directui/calendar.h"
#include "vexor/directui/edit.h"

namespace DirectUICore {

class DUI_API CDateEditUI : public CEditUI {
 public:
  CDateEditUI();
  LPCWSTR GetClass() const override;
  void* GetInterface(LPCWSTR name) override;

  // Opens the month grid under the edit; false when it cannot open.
  bool OpenPopup();

  void DoEvent(TEventUI& event) override;
  void DoPaint(vexgfx::DrawContext& dc, const RECT& paint) override;

 private:
  void PickDay(const UIDate& day);

  // Lets a pop-up still open when the edit goes know it is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace DirectUICore
