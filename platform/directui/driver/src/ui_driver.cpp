/*
 * Turns control names into points in a window, injects mouse and key input there and pumps the
 * message queue, so that the effects of an action are in place when it returns. Named actions get
 * their window and point from Centre and then go through ClickAt, WheelAt or DragAt, which also
 * serve callers that have a point already. Modal windows take another path: the hook set by the
 * constructor hands each one to RunModal, which uses up the queued answers in order. Recorders
 * append what the watched windows receive to the driver's own vectors, so they live no longer than
 * the driver.
 */
#include "vexor/uidriver/ui_driver.h"

#include <algorithm>

#include "vexor/base/text.h"
#include "vexor/directui/app_window.h"
#include "vexor/directui/button.h"
#include "vexor/directui/control.h"
#include "vexor/directui/dropdown.h"
#include "vexor/directui/list.h"
#include "vexor/win32/headless.h"
#include "vexor/win32/pixel_buffer.h"

namespace vexuidriver {

namespace hl = vexwin32::headless;

namespace {

// Compares addresses only and never follows `pm`, so it may be asked about a manager that has
// already been destroyed.
bool IsLive(CPaintManagerUI* pm) {
  const std::vector<CPaintManagerUI*> all = CPaintManagerUI::Managers();
  return std::find(all.begin(), all.end(), pm) != all.end();
}

std::string NameOf(CControlUI* control) {
  return control ? vexbase::WideToUtf8(control->GetName()) : std::string();
}

}  // namespace

// Watches one window: a notifier and a message filter that never handle.
class UiDriver::Recorder : public DirectUICore::INotifyUI, public DirectUICore::IMessageFilterUI {
 public:
  Recorder(UiDriver& driver, CPaintManagerUI& pm) : driver_(driver), pm_(pm) {
    pm.AddNotifier(this);
    pm.AddMessageFilter(this);
  }
  ~Recorder() override {
    // A watched window may go before the driver does; its manager is then no longer listed and
    // must not be touched.
    if (!IsLive(&pm_)) return;
    pm_.RemoveNotifier(this);
    pm_.RemoveMessageFilter(this);
  }
  bool Notify(DirectUICore::TNotifyUI& msg) override {
    // Names and type are copied as text at once, because the sender may be gone by the time a test
    // reads the record. A null sender gives an empty name.
    driver_.notifications_.push_back(
        {pm_.GetPaintWindow(), vexbase::WideToUtf8(msg.type), NameOf(msg.sender), msg.wParam, msg.lParam});
    return false;
  }
  LRESULT MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, bool&) override {
    driver_.messages_.push_back({pm_.GetPaintWindow(), msg, wParam, lParam});
    return 0;
  }
  CPaintManagerUI& Manager() { return pm_; }

 private:
  UiDriver& driver_;
  CPaintManagerUI& pm_;
};

UiDriver::UiDriver(vexbase::ManualClock* clock) : clock_(clock) {
  CWindowWnd::SetModalHook([this](CWindowWnd& window) { RunModal(window); });
}

UiDriver::~UiDriver() {
  // The hook captured `this`, so it has to be cleared before the driver goes, or a later modal
  // loop would call into a dead object.
  CWindowWnd::SetModalHook(nullptr);
  for (Recorder* r : recorders_) delete r;
}

CControlUI* UiDriver::Find(CPaintManagerUI& pm, const UIString& name) const {
  // Brings positions up to date first, since callers go on to read the control's rectangle and
  // visibility.
  pm.UpdateLayout();
  return pm.FindControl(name);
}

// Walks the managers from the newest back. If an older main window and a newer dialog both have
// "ok", the dialog wins while it is visible; when it is hidden, the visible main window wins. Only
// when no match is visible does the newest hidden one come back, so state can still be read from
// it. Null means that no window has the name.
CPaintManagerUI* UiDriver::ManagerOf(const UIString& name) const {
  const std::vector<CPaintManagerUI*> all = CPaintManagerUI::Managers();
  CPaintManagerUI* hidden = nullptr;
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    CControlUI* control = (*it)->FindControl(name);
    if (!control) continue;
    if (control->IsVisible() && IsWindowVisible((*it)->GetPaintWindow())) return *it;
    if (!hidden) hidden = *it;
  }
  return hidden;
}

CControlUI* UiDriver::Find(const UIString& name) const {
  CPaintManagerUI* pm = ManagerOf(name);
  return pm ? Find(*pm, name) : nullptr;
}

bool UiDriver::Centre(const UIString& name, CPaintManagerUI** pm, POINT* pt) const {
  *pm = ManagerOf(name);
  if (!*pm) return false;
  CControlUI* control = Find(**pm, name);
  if (!control || !control->IsVisible()) return false;
  // The rectangle is in client coordinates of the window: left 10, right 110, top 20 and bottom 40
  // give the point (60, 30).
  const RECT rc = control->GetPos();
  *pt = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  return true;
}

void UiDriver::Activate(CPaintManagerUI& pm) {
  HWND hwnd = pm.GetPaintWindow();
  if (GetFocus() != hwnd) ::SetFocus(hwnd);
}

bool UiDriver::Mouse(CPaintManagerUI& pm, UINT msg, POINT pt, WPARAM keys) {
  return hl::InjectMouse(pm.GetPaintWindow(), msg, pt.x, pt.y, keys);
}

bool UiDriver::ClickAt(CPaintManagerUI& pm, POINT pt, UINT down, UINT up) {
  const WPARAM button = down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON;
  Activate(pm);
  // The move comes first so that the control under the point is hot before the press, as with a
  // real mouse. The release carries no button flag because the button is up by then.
  const bool ok = Mouse(pm, WM_MOUSEMOVE, pt, 0) && Mouse(pm, down, pt, button) && Mouse(pm, up, pt, 0);
  Pump();
  return ok;
}

namespace {
POINT CentreOf(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }
}  // namespace

bool UiDriver::PickDate(CCalendarUI& calendar, const UIDate& date) {
  CPaintManagerUI* pm = calendar.GetManager();
  if (!pm) return false;
  pm->UpdateLayout();
  CCalendarUI* grid = &calendar;
  if (calendar.IsField()) {
    if (!ClickAt(*pm, CentreOf(calendar.GetPos()))) return false;
    // ClickAt has pumped the queue, so the pop-up is open by now. The anchor check turns down a
    // pop-up that belongs to another control.
    auto* popup = dynamic_cast<DirectUICore::CCalendarDropDown*>(DirectUICore::CDropDownWnd::GetCurrent());
    if (!popup || popup->GetAnchor() != &calendar) return false;
    pm = &popup->GetPaintManager();
    grid = popup->GetCalendar();
    if (!grid) return false;
  }
  // The month has to be shown before the day's rectangle is asked for, because the same day number
  // sits in a different cell in another month.
  grid->ShowMonth(date.year, date.month);
  return ClickAt(*pm, CentreOf(grid->GetDayRect(date.day)));
}

bool UiDriver::PickDateRange(CCalendarExUI& field, const UIDate& first, const UIDate& last) {
  CPaintManagerUI* pm = field.GetManager();
  if (!pm) return false;
  pm->UpdateLayout();
  if (!ClickAt(*pm, CentreOf(field.GetPos()))) return false;
  auto* popup = dynamic_cast<DirectUICore::CCalendarRangeDropDown*>(DirectUICore::CDropDownWnd::GetCurrent());
  if (!popup || popup->GetAnchor() != &field || !popup->GetCalendar()) return false;
  // Both clicks use this manager and grid, so the pop-up has to stay open after the first day is
  // clicked.
  CPaintManagerUI& popupPm = popup->GetPaintManager();
  CCalendarUI* grid = popup->GetCalendar();
  grid->ShowMonth(first.year, first.month);
  if (!ClickAt(popupPm, CentreOf(grid->GetDayRect(first.day)))) return false;
  grid->ShowMonth(last.year, last.month);
  return ClickAt(popupPm, CentreOf(grid->GetDayRect(last.day)));
}

bool UiDriver::Click(const UIString& name) {
  CPaintManagerUI* pm = nullptr;
  POINT pt{};
  return Centre(name, &pm, &pt) && ClickAt(*pm, pt);
}

bool UiDriver::RightClick(const UIString& name) {
  CPaintManagerUI* pm = nullptr;
  POINT pt{};
  return Centre(name, &pm, &pt) && ClickAt(*pm, pt, WM_RBUTTONDOWN, WM_RBUTTONUP);
}

bool UiDriver::DoubleClick(const UIString& name) {
  CPaintManagerUI* pm = nullptr;
  POINT pt{};
  if (!Centre(name, &pm, &pt) || !ClickAt(*pm, pt)) return false;
  // Windows reports the second press of a double click as WM_LBUTTONDBLCLK in place of a button
  // down, so the whole sequence is down, up, double click, up.
  const bool ok = Mouse(*pm, WM_LBUTTONDBLCLK, pt, MK_LBUTTON) && Mouse(*pm, WM_LBUTTONUP, pt, 0);
  Pump();
  return ok;
}

bool UiDriver::Wheel(const UIString& name, int delta) {
  CPaintManagerUI* pm = nullptr;
  POINT pt{};
  return Centre(name, &pm, &pt) && WheelAt(*pm, pt, delta);
}

bool UiDriver::WheelAt(CPaintManagerUI& pm, POINT client, int delta) {
  // The wheel distance is a signed 16-bit value in the high word, with the key flags in the low
  // word left at 0. For -120 the casts give 0xFF88 and the shift 0xFF880000; without the unsigned
  // step the sign would spill into the upper half of a 64-bit WPARAM.
  const WPARAM keys = static_cast<WPARAM>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
  const bool ok = Mouse(pm, WM_MOUSEMOVE, client, 0) && Mouse(pm, WM_MOUSEWHEEL, client, keys);
  Pump();
  return ok;
}

bool UiDriver::Drag(const UIString& from, const UIString& to, int steps) {
  CPaintManagerUI* source = nullptr;
  CPaintManagerUI* target = nullptr;
  POINT start{}, end{};
  if (!Centre(from, &source, &start) || !Centre(to, &target, &end)) return false;
  // The path is walked in the source window's client coordinates; the
  // window layer routes the moves to the captured source window.
  POINT screenEnd = end;
  // Goes through screen coordinates because the two windows may differ. With client areas starting
  // at (500, 100) for the target and (100, 100) for the source, the target point (20, 30) becomes
  // (520, 130) on screen and (420, 30) in the source.
  ClientToScreen(target->GetPaintWindow(), &screenEnd);
  ScreenToClient(source->GetPaintWindow(), &screenEnd);
  return DragAt(*source, start, screenEnd, steps);
}

bool UiDriver::DragAt(CPaintManagerUI& pm, POINT from, POINT to, int steps) {
  Activate(pm);
  // The press is pumped on its own, so that what it sets up, such as the mouse capture, is in
  // place before the moves arrive.
  bool ok = Mouse(pm, WM_MOUSEMOVE, from, 0) && Mouse(pm, WM_LBUTTONDOWN, from, MK_LBUTTON);
  Pump();
  // The rest is queued at once, as a fast hand would: a drag loop started
  // by one of the moves finds the others and the release waiting.
  steps = std::max(steps, 1);
  // Multiplying before dividing keeps the integer steps even and lands the last one exactly on
  // `to`: from x 10 to 50 in 4 steps gives 20, 30, 40, 50.
  for (int i = 1; ok && i <= steps; ++i) {
    const POINT p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    ok = Mouse(pm, WM_MOUSEMOVE, p, MK_LBUTTON);
  }
  ok = ok && Mouse(pm, WM_LBUTTONUP, to, 0);
  Pump();
  return ok;
}

bool UiDriver::Type(const UIString& name, const std::wstring& text) {
  CPaintManagerUI* pm = nullptr;
  POINT pt{};
  if (!Centre(name, &pm, &pt) || !ClickAt(*pm, pt)) return false;
  // The characters go to the window and not to a control, so the click above has to leave the
  // wanted control focused.
  const bool ok = hl::InjectText(pm->GetPaintWindow(), text);
  Pump();
  return ok;
}

bool UiDriver::Key(UINT virtualKey) {
  // Read once, so that key down, character and key up all go to the same window.
  HWND focus = GetFocus();
  if (!focus) return false;
  bool ok = hl::InjectKey(focus, virtualKey, true);
  // The window layer translates no keys; backspace brings its character
  // as on a real keyboard.
  if (ok && virtualKey == VK_BACK) ok = hl::InjectText(focus, L"\b");
  ok = ok && hl::InjectKey(focus, virtualKey, false);
  Pump();
  return ok;
}

UIString UiDriver::Text(const UIString& name) const {
  CControlUI* control = Find(name);
  return control ? control->GetText() : UIString();
}

bool UiDriver::Visible(const UIString& name) const {
  CControlUI* control = Find(name);
  return control && control->IsVisible();
}

bool UiDriver::Enabled(const UIString& name) const {
  CControlUI* control = Find(name);
  return control && control->IsEnabled();
}

bool UiDriver::Selected(const UIString& name) const {
  CControlUI* control = Find(name);
  if (!control) return false;
  // GetInterface returns a void pointer, so each cast relies on the control answering that name
  // with exactly this type. A control that is neither an option nor a list item counts as not
  // selected.
  if (auto* option = static_cast<DirectUICore::COptionUI*>(control->GetInterface(L"Option"))) {
    return option->IsSelected();
  }
  if (auto* item = static_cast<DirectUICore::IListItemUI*>(control->GetInterface(L"ListItem"))) {
    return item->IsSelected();
  }
  return false;
}

uint64_t UiDriver::Tag(const UIString& name, int index) const {
  CControlUI* control = Find(name);
  return control ? control->GetTagAt(index) : 0;
}

void UiDriver::Pump() { hl::PumpUntilIdle(); }

void UiDriver::Advance(uint64_t ms) {
  if (clock_) {
    hl::AdvanceClock(*clock_, ms);
  } else {
    // Without a manual clock no time passes; only the messages already pending are run.
    Pump();
  }
}

void UiDriver::AnswerModal(UINT result) {
  answers_.push_back([result](CWindowWnd& window) { window.Close(result); });
}

void UiDriver::AnswerModalByClick(const UIString& controlName) {
  // The name is captured by value because the answer runs later, when a modal loop starts. The
  // search covers the modal window alone, so a control of the same name elsewhere is not clicked.
  // A window without that control is closed, so that its loop does not wait for input that never
  // comes.
  answers_.push_back([this, controlName](CWindowWnd& window) {
    auto* app = dynamic_cast<DirectUICore::CAppWindow*>(&window);
    CControlUI* control = app ? Find(app->GetPaintManager(), controlName) : nullptr;
    if (!control) {
      window.Close(2);
      return;
    }
    const RECT rc = control->GetPos();
    const POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    CPaintManagerUI& pm = app->GetPaintManager();
    Activate(pm);
    // The modal loop runs the injected input itself.
    Mouse(pm, WM_MOUSEMOVE, pt, 0);
    Mouse(pm, WM_LBUTTONDOWN, pt, MK_LBUTTON);
    Mouse(pm, WM_LBUTTONUP, pt, 0);
  });
}

void UiDriver::AnswerModal(std::function<void(CWindowWnd&)> answer) { answers_.push_back(std::move(answer)); }

void UiDriver::RunModal(CWindowWnd& window) {
  ++modalCount_;
  if (answers_.empty()) {
    window.Close(2);
    return;
  }
  // The answer leaves the queue before it runs, because it may itself open another modal window,
  // and that nested call must find the next answer at the front.
  std::function<void(CWindowWnd&)> answer = std::move(answers_.front());
  answers_.pop_front();
  answer(window);
}

void UiDriver::Watch(CPaintManagerUI& pm) {
  for (Recorder* r : recorders_) {
    // A second recorder on the same window would enter each notification and message twice.
    if (&r->Manager() == &pm) return;
  }
  recorders_.push_back(new Recorder(*this, pm));
}

std::vector<std::string> UiDriver::NotifyLog() const {
  std::vector<std::string> log;
  for (const RecordedNotify& n : notifications_) log.push_back(n.type + ":" + n.sender);
  return log;
}

bool UiDriver::SawNotify(const std::string& type, const std::string& sender) const {
  return std::any_of(notifications_.begin(), notifications_.end(),
                     [&](const RecordedNotify& n) { return n.type == type && n.sender == sender; });
}

bool UiDriver::SawMessage(UINT msg) const {
  return std::any_of(messages_.begin(), messages_.end(), [&](const RecordedMessage& m) { return m.msg == msg; });
}

void UiDriver::ClearRecords() {
  // Empties the records but leaves the recorders attached, so watched windows go on being
  // recorded.
  notifications_.clear();
  messages_.clear();
}

bool UiDriver::SavePng(HWND hwnd, const std::string& path) {
  // Marks the whole client area as dirty, since UpdateWindow paints nothing when no part of the
  // window is invalid.
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  Pump();
  return hl::SaveWindowPng(hwnd, path);
}

uint32_t UiDriver::Pixel(HWND hwnd, int x, int y) {
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  Pump();
  VexPixelBuffer buffer{};
  // The buffer has to be filled before its width and height can bound x and y.
  if (!VexGetWindowPixels(hwnd, &buffer) || x < 0 || y < 0 || x >= buffer.width || y >= buffer.height) return 0;
  // Rows are stepped by the stride, which may exceed the width, at 4 bytes a pixel: a stride of
  // 1280 bytes is 320 pixels, so (5, 2) is index 645.
  return buffer.pixels[static_cast<size_t>(y) * static_cast<size_t>(buffer.strideBytes / 4) + static_cast<size_t>(x)];
}

}  // namespace vexuidriver
