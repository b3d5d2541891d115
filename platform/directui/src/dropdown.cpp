#include "vexor/directui/dropdown.h"

#include <algorithm>
#include <vector>

#include "attributes.h"
#include "vexor/directui/label.h"
#include "vexor/directui/list.h"
#include "vexor/directui/popup_place.h"

namespace DirectUICore {

namespace {

constexpr int kRowHeight = 24;
constexpr int kMaxRows = 10;
// The month grid's pop-up: seven 32-px columns, eight 26-px rows.
constexpr int kCalendarPopupWidth = 7 * 32;
constexpr int kCalendarPopupHeight = 8 * 26;

CDropDownWnd*& Current() {
  static CDropDownWnd* current = nullptr;
  return current;
}

// A row of the combo's list: a label that reports a click.
class DropDownRow : public CLabelUI {
 public:
  explicit DropDownRow(std::function<void()> onClick) : onClick_(std::move(onClick)) {}
  void DoEvent(TEventUI& event) override {
    if (event.type == UIEVENT_BUTTONUP && detail::Contains(rcItem_, event.mouse)) {
      onClick_();
      return;
    }
    if (event.type == UIEVENT_MOUSEENTER || event.type == UIEVENT_MOUSELEAVE) {
      SetBkColor(event.type == UIEVENT_MOUSEENTER ? 0xFFE5F1FB : 0);
      return;
    }
    CLabelUI::DoEvent(event);
  }

 private:
  std::function<void()> onClick_;
};

const wchar_t kListMarkup[] =
    L"<Window><VerticalLayout name=\"dropdown_list\" bkcolor=\"#FFFFFFFF\" bordersize=\"1\" "
    L"bordercolor=\"#FF999999\" vscrollbar=\"true\"/></Window>";
const wchar_t kCalendarMarkup[] =
    L"<Window><VerticalLayout bkcolor=\"#FFFFFFFF\" bordersize=\"1\" bordercolor=\"#FF999999\" inset=\"1,1,1,1\">"
    L"<Calendar name=\"dropdown_calendar\"/></VerticalLayout></Window>";

CControlUI* SameControl(CControlUI* control, void* wanted) { return control == wanted ? control : nullptr; }

// Whether the control is still in the tree of a live manager (it may have
// been removed while its drop-down was open); compares pointers only.
bool StillInTree(CPaintManagerUI* pm, CControlUI* control) {
  if (!CPaintManagerUI::IsLive(pm) || !pm->GetRoot()) return false;
  return pm->GetRoot()->FindControl(&SameControl, control, UIFIND_ALL) == control;
}

}  // namespace

CDropDownWnd::CDropDownWnd(const UIString& markup, CControlUI* anchor)
    : CAppWindow(markup, 255, true), anchor_(anchor) {}

bool CDropDownWnd::Open(int width, int height) {
  if (!anchor_ || !anchor_->GetManager()) return false;
  HWND owner = anchor_->GetManager()->GetPaintWindow();
  if (!hwnd_ && !Create(owner, L"dropdown", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, 0, 0, 0)) return false;
  // Below the anchor, its left edges lined up; above it, or lined up on the
  // right, where that has no room.
  const RECT rc = anchor_->GetPos();
  POINT bottomLeft{rc.left, rc.bottom}, topRight{rc.right, rc.top};
  ClientToScreen(owner, &bottomLeft);
  ClientToScreen(owner, &topRight);
  const POINT at = PlacePopup(PopupAnchor{bottomLeft, topRight, false, false}, SIZE{width, height}, owner);
  SetWindowPos(hwnd_, nullptr, at.x, at.y, width, height, SWP_NOZORDER);
  // Laid out now, not at its first paint: keys typed right behind the click
  // that opened it are already queued and come first, and a calendar not
  // yet given its height takes them for a date field's and drops them.
  pm_.UpdateLayout();
  if (Current() && Current() != this) Current()->Close(2);
  Current() = this;
  if (!ownerPm_) {
    ownerPm_ = anchor_->GetManager();
    ownerPm_->AddMessageFilter(&ownerFilter_);
  }
  ShowWindow(true, true);
  ::SetFocus(hwnd_);
  return true;
}

LRESULT CDropDownWnd::OwnerFilter::MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  const bool press = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN || msg == WM_NCLBUTTONDOWN;
  const bool escape = msg == WM_KEYDOWN && wParam == VK_ESCAPE;
  if (!drop_.ownerPm_) return 0;
  if (msg == WM_CHAR) drop_.OwnerTyped();
  // Keys the owner kept while the drop-down is open are meant for it.
  if (!escape && (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR) && drop_.TakesOwnerKeys() && drop_.GetHWND()) {
    handled = true;
    return ::SendMessageW(drop_.GetHWND(), msg, wParam, lParam);
  }
  if (!press && !escape) return 0;
  // A press on the anchor itself only closes it (it would open it again);
  // a press elsewhere goes on to the control there.
  const POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  handled = escape || (msg != WM_NCLBUTTONDOWN && drop_.ownerPm_->FindControl(pt) == drop_.anchor_);
  drop_.StopWatchingOwner();
  drop_.Close(2);
  return 0;
}

void CDropDownWnd::StopWatchingOwner() {
  if (!ownerPm_) return;
  if (CPaintManagerUI::IsLive(ownerPm_)) ownerPm_->RemoveMessageFilter(&ownerFilter_);
  ownerPm_ = nullptr;
}

CDropDownWnd* CDropDownWnd::GetCurrent() { return Current(); }

LRESULT CDropDownWnd::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KILLFOCUS && reinterpret_cast<HWND>(wParam) != hwnd_) Close(2);
  if (msg == WM_KEYDOWN && wParam == VK_ESCAPE) {
    Close(2);
    return 0;
  }
  // Keys reach the window under the pointer, which may be this one (the
  // list lies over the box the user just clicked into); a drop-down that
  // takes no keys of its own leaves them to its owner's focused control.
  const HWND owner = ::GetWindow(hwnd_, GW_OWNER);
  if ((msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR) && !TakesOwnerKeys() && owner && ::IsWindow(owner)) {
    return ::SendMessageW(owner, msg, wParam, lParam);
  }
  return CAppWindow::HandleMessage(msg, wParam, lParam);
}

void CDropDownWnd::OnFinalMessage(HWND hwnd) {
  StopWatchingOwner();
  if (Current() == this) Current() = nullptr;
  CAppWindow::OnFinalMessage(hwnd);
}

namespace {

// Posted to the combo's list after a character its owner took: by then the
// combo has the character and its "textchanged" has filtered the items.
constexpr UINT kRefreshRows = WM_APP + 0x0D0;

// The list offers the combo's visible items (a filtered editable combo
// hides the others); with none there is nothing to pick and no list shows,
// so no empty or stale list covers the controls below the combo (the
// password box under the login dialog's account box, for one).
class ComboListDropDown : public CDropDownWnd {
 public:
  explicit ComboListDropDown(CComboUI& combo)
      : CDropDownWnd(kListMarkup, &combo), combo_(combo), comboPm_(combo.GetManager()) {}

  // Opens (or resizes) the window with one row per shown item; false when
  // no item is shown.
  bool ShowRows() {
    std::vector<int> shown;
    for (int i = 0; i < combo_.GetCount(); ++i) {
      if (combo_.GetItemAt(i)->IsVisible()) shown.push_back(i);
    }
    typedSinceRows_ = false;
    if (shown.empty()) return false;
    const int height = std::min(static_cast<int>(shown.size()), kMaxRows) * kRowHeight + 2;
    if (!Open(std::max(combo_.GetWidth(), 40), height)) return false;
    auto* list = static_cast<CContainerUI*>(FindControl(L"dropdown_list"));
    list->RemoveAll();
    for (const int i : shown) {
      auto* row = new DropDownRow([this, i] {
        if (!StillInTree(comboPm_, &combo_)) {
          Close(2);
          return;
        }
        combo_.SelectItem(i, false, true);
        Close(1);
      });
      row->SetName(combo_.GetName() + L"_item" + std::to_wstring(i));
      row->SetText(combo_.GetItemAt(i)->GetText());
      row->SetFixedHeight(kRowHeight);
      row->SetTextPadding(RECT{4, 0, 4, 0});
      list->Add(row);
    }
    return true;
  }

  // The rows again after typing; false (and closing) when none is left.
  bool Refresh() {
    if (StillInTree(comboPm_, &combo_) && ShowRows()) return true;
    Close(2);
    return false;
  }

 protected:
  void OwnerTyped() override {
    typedSinceRows_ = true;
    ::PostMessageW(GetHWND(), kRefreshRows, 0, 0);
  }
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == kRefreshRows) {
      Refresh();
      return 0;
    }
    // A press that came before the refresh its typing asked for: the rows
    // as they stand now decide, and a press where none is left belongs to
    // the owner's control below (the box the user clicked into).
    if (msg == WM_LBUTTONDOWN && !PressLandsOnRows(lParam)) {
      PassClickToOwner(lParam);
      ShowWindow(false, false);
      Close(2);
      return 0;
    }
    return CDropDownWnd::HandleMessage(msg, wParam, lParam);
  }

 private:
  // On a row or the list's scroll bar. The list's own margin below its
  // rows lies over the password box under the login dialog's account box,
  // where the user aims at that box: a press there took nothing, left the
  // list open and the keys typed next went, shown, into the account box.
  bool PressLandsOnRows(LPARAM lParam) {
    if (typedSinceRows_ && !Refresh()) return false;
    const CControlUI* hit = pm_.FindControl(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return hit && hit != FindControl(L"dropdown_list");
  }
  void PassClickToOwner(LPARAM lParam) {
    if (!StillInTree(comboPm_, &combo_)) return;
    const HWND owner = comboPm_->GetPaintWindow();
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(GetHWND(), &pt);
    ScreenToClient(owner, &pt);
    // At once: the keys typed after the click are queued already and
    // belong to the control it focuses.
    ::SendMessageW(owner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    ::SendMessageW(owner, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
  }

  CComboUI& combo_;
  CPaintManagerUI* comboPm_;
  bool typedSinceRows_ = false;
};

}  // namespace

void OpenComboDropDown(CComboUI& combo) {
  auto* window = new ComboListDropDown(combo);
  if (!window->ShowRows()) delete window;
}

namespace {
// Every combo of the process drops down this list unless a program
// installs another handler.
[[maybe_unused]] const bool kComboHandlerInstalled = (CComboUI::SetDropDownHandler(&OpenComboDropDown), true);
}  // namespace

CCalendarDropDown::CCalendarDropDown(CControlUI* anchor, std::function<void(const UIDate&)> onPick)
    : CDropDownWnd(kCalendarMarkup, anchor), onPick_(std::move(onPick)) {}

CCalendarUI* CCalendarDropDown::GetCalendar() const {
  return static_cast<CCalendarUI*>(pm_.FindControl(L"dropdown_calendar"));
}

bool CCalendarDropDown::OpenCalendar(const UIDate& selected, const UIDate& first, const UIDate& last) {
  if (!Open(kCalendarPopupWidth, kCalendarPopupHeight)) return false;
  if (CCalendarUI* calendar = GetCalendar()) {
    calendar->SetRange(first, last);
    const UIDate shown = selected.year ? selected : CCalendarUI::Today();
    if (!calendar->SetSelectedDate(shown)) calendar->ShowMonth(shown.year, shown.month);
    // Typed dates go to the grid.
    calendar->SetFocus();
  }
  return true;
}

bool CCalendarDropDown::Notify(TNotifyUI& msg) {
  if (msg.type == L"itemselect" && msg.sender == GetCalendar()) {
    const UIDate picked = GetCalendar()->GetSelectedDate();
    if (onPick_) onPick_(picked);
    Close(1);
    return true;
  }
  return CDropDownWnd::Notify(msg);
}

CCalendarRangeDropDown::CCalendarRangeDropDown(CControlUI* anchor, std::function<void(const UIDateRange&)> onPick)
    : CCalendarDropDown(anchor, nullptr), onRange_(std::move(onPick)) {}

bool CCalendarRangeDropDown::OpenRange(const UIDateRange& shown, const UIDate& first, const UIDate& last) {
  lastAllowed_ = last;
  if (!OpenCalendar(shown.first, first, last)) return false;
  if (CCalendarUI* calendar = GetCalendar()) {
    if (shown.first.year) calendar->SetMarkedSpan(shown.first, shown.last);
  }
  return true;
}

bool CCalendarRangeDropDown::Notify(TNotifyUI& msg) {
  CCalendarUI* calendar = GetCalendar();
  if (msg.type != L"itemselect" || !calendar || msg.sender != calendar) return CCalendarDropDown::Notify(msg);
  const UIDate picked = calendar->GetSelectedDate();
  if (!start_.year) {
    // Days before the start cannot end the range.
    start_ = picked;
    calendar->SetRange(start_, lastAllowed_);
    calendar->SetMarkedSpan(start_, start_);
    return true;
  }
  if (onRange_) onRange_(UIDateRange{start_, picked});
  Close(1);
  return true;
}

}  // namespace DirectUICore
